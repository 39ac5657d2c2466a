// Feeds arbitrary bytes as what a serial server sends. The filter must yield the same data and
// commands however the stream is cut into reads, keep no more of a subnegotiation than it
// promises, and give back escaped data exactly as it went in. The client's negotiation must
// answer a request once: the same request again, or the server's consent to an answer, gets no
// answer, and the line settings go out at most once.

#include "comportnegotiation.h"
#include "fuzzsupport.h"
#include "telnetfilter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

TelnetFilter::Output filtered(const Bytes &stream, const std::vector<size_t> &pieces)
{
    TelnetFilter filter;
    TelnetFilter::Output output;
    size_t start = 0;
    for (const size_t piece : pieces) {
        const size_t count = std::min(piece, stream.size() - start);
        filter.feed(stream.data() + start, count, output);
        start += count;
    }
    filter.feed(stream.data() + start, stream.size() - start, output);
    return output;
}

bool sameOutput(const TelnetFilter::Output &a, const TelnetFilter::Output &b)
{
    return a.data == b.data && a.events == b.events;
}

// What a server that agrees sends back for an announcement of ours.
TelnetEvent consent(const TelnetEvent &announcement)
{
    using Kind = TelnetEvent::Kind;
    static const std::map<Kind, Kind> kMirror = {{Kind::Will, Kind::Do},
                                                 {Kind::Wont, Kind::Dont},
                                                 {Kind::Do, Kind::Will},
                                                 {Kind::Dont, Kind::Wont}};
    return {kMirror.at(announcement.kind), announcement.option, {}};
}

bool isLineSpeed(const TelnetEvent &event)
{
    return event.kind == TelnetEvent::Kind::Subnegotiation &&
           event.option == Telnet::kComPortOption && !event.payload.empty() &&
           event.payload.front() == 1;
}

class NegotiationCheck
{
public:
    explicit NegotiationCheck(uint32_t baudRate)
        : m_negotiation(baudRate)
    {
        sent(m_negotiation.opening());
    }

    void serverSays(const TelnetEvent &event)
    {
        const Bytes answer = m_negotiation.answer(event);
        const std::vector<TelnetEvent> announced = sent(answer);
        if (event.kind != TelnetEvent::Kind::Subnegotiation)
            require(m_negotiation.answer(event).empty(), "a request repeated is answered again");
        for (const TelnetEvent &announcement : announced) {
            if (announcement.kind != TelnetEvent::Kind::Subnegotiation)
                require(m_negotiation.answer(consent(announcement)).empty(),
                        "the server's consent is answered: a loop");
        }
        if (m_negotiation.progress() == ComPortNegotiation::Progress::Ready)
            require(m_lineSpeedsSent == 1, "ready without the line speed sent");
    }

private:
    // The commands in what the client sends; it sends no data.
    std::vector<TelnetEvent> sent(const Bytes &bytes)
    {
        TelnetFilter filter;
        TelnetFilter::Output output;
        filter.feed(bytes.data(), bytes.size(), output);
        require(output.data.empty(), "the negotiation sends data");
        for (const TelnetEvent &event : output.events)
            m_lineSpeedsSent += isLineSpeed(event);
        require(m_lineSpeedsSent <= 1, "the line settings are sent twice");
        return output.events;
    }

    ComPortNegotiation m_negotiation;
    int m_lineSpeedsSent = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider bytes(data, size);
    const uint32_t baudRate = bytes.ConsumeIntegral<uint32_t>();
    const std::string text = bytes.ConsumeRandomLengthString(size);
    const Bytes stream(text.begin(), text.end());
    // The reads the stream arrives in: what is left of the input, a length a byte.
    std::vector<size_t> pieces;
    while (bytes.remaining_bytes() > 0)
        pieces.push_back(bytes.ConsumeIntegralInRange<size_t>(0, 16));

    const TelnetFilter::Output whole = filtered(stream, {});
    require(sameOutput(filtered(stream, pieces), whole), "the reads' cuts change the output");
    require(whole.data.size() <= stream.size(), "more data out than bytes in");
    for (const TelnetEvent &event : whole.events)
        require(event.payload.size() <= TelnetFilter::kMaxPayload, "a payload beyond its bound");

    const Bytes escaped = Telnet::escaped(stream.data(), stream.size());
    const TelnetFilter::Output plain = filtered(escaped, pieces);
    require(plain.data == stream && plain.events.empty(), "escaped data comes out otherwise");

    NegotiationCheck negotiation(baudRate);
    for (const TelnetEvent &event : whole.events)
        negotiation.serverSays(event);
    return 0;
}
