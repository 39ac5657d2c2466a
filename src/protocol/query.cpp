/*
 * Keeps the request record and builds its native frame, which buildRequest then rewrites in place
 * for Modbus. SetName comes before Push, since it clears the pushed data and loads the command's
 * code and table lengths.
 */
#include "query.h"

#include "crc.h"
#include "modbus.h"

void TQuery::SetName(TListComand command)
{
    FName = command;
    Reset();
    const CommandRow &row = commandRow(command);
    Code = row.code;
    LengthOut = row.lengthOut;
    LengthIn = row.lengthIn;
}

void TQuery::Reset()
{
    IndexData = 0;
}

bool TQuery::Push(uint8_t byte)
{
    if (IndexData >= kDataCapacity)
        return false;
    // Data is counted from 1: the index is raised before the store, so the first byte lands in
    // Data[1] and IndexData equals the number of bytes pushed.
    ++IndexData;
    Data[IndexData] = byte;
    return true;
}

void TQuery::Query()
{
    if (m_sender)
        m_sender->sendQuery(*this);
}

void sendRequest(TQuery &query, TListComand command, const std::vector<uint8_t> &bytes)
{
    query.SetName(command);
    for (uint8_t byte : bytes)
        query.Push(byte);
    query.Query();
}

void buildNativeFrame(const TQuery &query, RequestBuffer &buffer)
{
    buffer[0] = static_cast<uint8_t>(query.Adr & 0xFF);
    buffer[1] = static_cast<uint8_t>(query.Adr >> 8);
    buffer[2] = query.Code;
    // The loop stops at the buffer's end, whatever IndexData says.
    for (int i = 1; i <= query.IndexData && 2 + i < int(buffer.size()); ++i)
        buffer[2 + i] = query.Data[i];
    // The zero table rows have no frame, and no length may take the CRC past the buffer.
    if (query.LengthOut >= 2 && query.LengthOut <= buffer.size())
        appendCrc(buffer.data(), query.LengthOut - 2);
}

void buildRequest(TQuery &query, RequestBuffer &buffer, uint8_t protocolMode)
{
    buildNativeFrame(query, buffer);
    // The Modbus mapping replaces LengthOut and LengthIn, so lengths are to be read only after
    // this call.
    if (protocolMode == kProtocolModbus)
        mapModbusRequest(query, buffer);
}
