// Feeds arbitrary bytes "on the line" through the worker's reply path: the length test, the origin
// check, the Modbus CRC and conversion, the exception test and the reply interpreter, with every
// follow-up request framed as it would be for the port. After each input the next request must
// still work.
//
// Input: byte 0 the command, byte 1 the protocol (bit 0) and the exchange state, byte 2 the
// readings setup (bits 0-1 CurrentParam, bits 2-4 ParamEnabled, bit 5 the year a two-step
// factory-number write sends: 17 or 99), byte 3 the request's data bytes, byte 4 where the line is
// split; the rest is the line.

#include "crc.h"
#include "exchangedata.h"
#include "exchangesteps.h"
#include "exchangeview.h"
#include "fuzzsupport.h"
#include "query.h"
#include "replyinterpreter.h"
#include "replypass.h"

#include <algorithm>
#include <array>
#include <deque>
#include <iterator>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 5;

constexpr ExchangeState kStates[] = {
    ExchangeState::Idle,           ExchangeState::LoadingDescriptions,
    ExchangeState::Polling,        ExchangeState::DiscoverNative,
    ExchangeState::DiscoverModbus, ExchangeState::NumberThenYear,
};

// The commands the tool sends: every table row that has a frame.
std::vector<TListComand> sentCommands()
{
    std::vector<TListComand> commands;
    for (int i = 0; i < kCommandCount; ++i) {
        const auto command = TListComand(i);
        if (commandRow(command).lengthOut > 0)
            commands.push_back(command);
    }
    return commands;
}

// The port's receive queue, filled by the fuzzer instead of the line.
class LineQueue : public ReceiveQueue
{
public:
    void append(const uint8_t *bytes, std::size_t count)
    {
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
    }
    void purge() { m_bytes.clear(); }

    int InBufCount() const override { return int(m_bytes.size()); }
    int Read(uint8_t *buffer, int count) override
    {
        const int taken = std::min(std::max(count, 0), InBufCount());
        std::copy_n(m_bytes.begin(), taken, buffer);
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + taken);
        return taken;
    }
    QByteArray peek(int count) const override
    {
        QByteArray bytes;
        for (auto byte = m_bytes.begin(); byte != m_bytes.end() && bytes.size() < count; ++byte)
            bytes.append(char(*byte));
        return bytes;
    }

private:
    std::deque<uint8_t> m_bytes;
};

// Frames each request as the engine would and purges the line, but writes nothing.
class FramingSender : public QuerySender
{
public:
    FramingSender(ExchangeData &data, LineQueue &line)
        : m_data(data)
        , m_line(line)
    {}

    void sendQuery(TQuery &query) override
    {
        buildRequest(query, m_data.requestBuffer, m_data.ProtocolMode);
        m_line.purge();
        m_data.AwaitingReply = true;
        ++m_data.RequestCount;
    }

private:
    ExchangeData &m_data;
    LineQueue &m_line;
};

// The window: shows nothing, remembers only the brightness, which the last check reads.
class SilentWindow : public PagelessViews
{
public:
    void ShowStatus(const QString &) override {}
    void ShowError(const QString &) override {}
    void ClearReading(int) override {}
    int pollingInterval() const override { return 300; }
    void ShowReading(int, uint8_t, double) override {}
    void showUnit(int, const QString &) override {}
    void showBrightness(int position) override { brightness = position; }

    int brightness = -1;
};

// One main window's exchange without threads or port: a pass runs its steps directly.
class Exchange
{
public:
    Exchange()
    {
        m_steps.setReplyHandler(&m_interpreter);
        data.CurrentQuery.setSender(&m_sender);
    }

    void send(TListComand command, int dataBytes, uint8_t value)
    {
        data.CurrentQuery.SetName(command);
        for (int i = 0; i < dataBytes; ++i)
            data.CurrentQuery.Push(value);
        data.CurrentQuery.Query();
    }

    // Bytes arrive, then the worker is woken for the request now outstanding.
    void receiveAndPass(const uint8_t *bytes, std::size_t count)
    {
        line.append(bytes, count);
        checkInvariants();
        const QByteArray request(reinterpret_cast<const char *>(data.requestBuffer.data()),
                                 data.CurrentQuery.LengthOut);
        m_pass.run({data.CurrentQuery.LengthIn,
                    ReplyOrigin::of(data.requestBuffer, data.CurrentQuery.FName, data.isModbus()),
                    request});
        checkInvariants();
    }

    void checkInvariants() const
    {
        require(std::find(std::begin(kStates), std::end(kStates), data.exchangeState) !=
                    std::end(kStates),
                "ExchangeState is one of the six codes");
        require(data.ProtocolMode == kProtocolNative || data.ProtocolMode == kProtocolModbus,
                "ProtocolMode is 0 or 1");
        require(data.CurrentParam <= kParameterCount, "CurrentParam is 0..3");
        require(data.CurrentQuery.IndexData <= TQuery::kDataCapacity, "IndexData fits Data");
        require(data.CurrentQuery.LengthIn <= kFrameBufferSize, "LengthIn fits the reply buffer");
    }

    ExchangeData data;
    SilentWindow window;
    LineQueue line;

private:
    FramingSender m_sender{data, line};
    ExchangeSteps m_steps{data, window, window, [] {}};
    ReplyInterpreter m_interpreter{data, m_steps, window.views()};
    ReplyPass m_pass{line, data.replyBuffer, [this](const PassStep &step) {
                         (m_steps.*step.run)();
                         return true;
                     }};
};

struct Scenario
{
    TListComand command;
    uint8_t protocol;
    ExchangeState state;
    uint8_t currentParam;
    std::array<bool, kParameterCount> enabled;
    bool lateYear;
    uint8_t requestData;
    std::size_t split; // bytes of the line that arrive before the first pass
    const uint8_t *line;
    std::size_t lineSize;
};

Scenario decode(const uint8_t *input, std::size_t size)
{
    static const std::vector<TListComand> commands = sentCommands();
    Scenario s{};
    s.command = commands[input[0] % commands.size()];
    s.protocol = input[1] & 1;
    s.state = kStates[(input[1] >> 1) % std::size(kStates)];
    s.currentParam = input[2] & 3;
    for (int i = 0; i < kParameterCount; ++i)
        s.enabled[i] = input[2] >> (2 + i) & 1;
    s.lateYear = input[2] >> 5 & 1;
    s.requestData = input[3];
    s.line = input + kHeaderSize;
    s.lineSize = size - kHeaderSize;
    s.split = input[4] % (s.lineSize + 1);
    return s;
}

void prepare(Exchange &exchange, const Scenario &s)
{
    ExchangeData &data = exchange.data;
    data.ProtocolMode = s.protocol;
    data.SavedProtocol = s.protocol;
    data.CurrentParam = s.currentParam;
    data.ParamEnabled = s.enabled;
    data.yearAfterNumber = s.lateYear ? 99 : 17;
    data.CurrentQuery.Adr = 1;
    exchange.send(s.command, commandRow(s.command).lengthOut - 5, s.requestData);
    // The state is set after the request, as the window does when it starts an operation.
    data.exchangeState = s.state;
}

// A well-formed reply to GetBright in the protocol now in force, carrying `level`.
std::vector<uint8_t> brightnessReply(const ExchangeData &data, uint8_t level)
{
    const RequestBuffer &request = data.requestBuffer;
    std::vector<uint8_t> frame;
    if (data.isModbus())
        frame = {request[0], kModbusReadHolding, 2, 0, level, 0, 0};
    else
        frame = {request[0], request[1], commandRow(TListComand::GetBright).code, level, 0, 0};
    appendCrc(frame.data(), uint16_t(frame.size() - 2));
    return frame;
}

// Whatever came before, a fresh request gets its reply decoded.
void checkNextRequestWorks(Exchange &exchange, uint8_t level)
{
    exchange.send(TListComand::GetBright, 0, 0);
    const std::vector<uint8_t> reply = brightnessReply(exchange.data, level);
    exchange.window.brightness = -1;
    exchange.receiveAndPass(reply.data(), reply.size());
    require(exchange.window.brightness == level % 3, "the next GetBright reply is decoded");
}

void run(const Scenario &s, std::size_t firstPart)
{
    Exchange exchange;
    prepare(exchange, s);
    exchange.receiveAndPass(s.line, firstPart);
    if (firstPart < s.lineSize)
        exchange.receiveAndPass(s.line + firstPart, s.lineSize - firstPart);
    checkNextRequestWorks(exchange, s.requestData);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startQtApplication("fuzz_replypath");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, std::size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const Scenario s = decode(input, size);
    // The whole line at once, then the same bytes in two pieces, as when a time-out cut them.
    run(s, s.lineSize);
    if (s.split < s.lineSize)
        run(s, s.split);
    return 0;
}
