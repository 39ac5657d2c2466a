#pragma once

#include "commands.h"
#include "frames.h"

#include <array>
#include <cstdint>
#include <vector>

class TQuery;

// Puts a built request on the line: the exchange engine implements it.
class QuerySender
{
public:
    virtual ~QuerySender() = default;
    virtual void sendQuery(TQuery &query) = 0;
};

// The one request record: every sender fills it with SetName and Push, then calls Query.
class TQuery
{
public:
    static constexpr int kDataCapacity = 127; // Data positions 1..127; position 0 is never used

    uint16_t Adr = 0;
    uint8_t Code = 0;
    TListComand FName = TListComand::SetPar;
    uint8_t LengthOut = 0;
    uint8_t LengthIn = 0;
    uint8_t Mode = 0;
    std::array<uint8_t, kDataCapacity + 1> Data{};
    uint8_t IndexData = 0;

    TListComand Name() const { return FName; }
    void SetName(TListComand command);
    void Reset();
    // Refuses (returns false, stores nothing) once the record holds kDataCapacity bytes.
    bool Push(uint8_t byte);
    // Builds and sends the request through the sender; does nothing without one.
    void Query();

    void setSender(QuerySender *sender) { m_sender = sender; }

private:
    QuerySender *m_sender = nullptr;
};

// How every request goes out: SetName, one Push per data byte, Query.
void sendRequest(TQuery &query, TListComand command, const std::vector<uint8_t> &bytes = {});

// Builds the native frame of `query` in `buffer`: address low and high byte, code, the pushed data
// bytes, CRC over LengthOut - 2 bytes. Pushed bytes that reach the CRC positions are overwritten,
// and none is written past the buffer.
void buildNativeFrame(const TQuery &query, RequestBuffer &buffer);

// Builds the request for the given protocol: the native frame, rewritten into the Modbus request
// (with the query's lengths replaced by the Modbus ones) when protocolMode is Modbus.
void buildRequest(TQuery &query, RequestBuffer &buffer, uint8_t protocolMode);
