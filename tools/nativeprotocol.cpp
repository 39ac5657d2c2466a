// The device's side of the native protocol.

#include "indicatordevice.h"

#include "commands.h"
#include "deviceframes.h"
#include "floatcodec.h"

namespace {

// Values of the status byte that ends many replies; 0 means the request was carried out.
constexpr uint8_t kStatusOk = 0;
constexpr uint8_t kStatusNoParameter = 2;
constexpr uint8_t kStatusNumberLocked = 10;

// Puts the address low byte first, so 0x0102 becomes 0x02 0x01, then the command code and the
// data, and seals the whole.
QByteArray reply(uint16_t address, uint8_t code, const QByteArray &data)
{
    QByteArray body;
    body.append(char(address & 0xFF)).append(char(address >> 8)).append(char(code));
    return sealed(body + data);
}

QByteArray floatBytes(float value)
{
    QByteArray bytes(4, 0);
    encodeFloat(value, reinterpret_cast<uint8_t *>(bytes.data()));
    return bytes;
}

// Executes one request addressed to the device and returns its reply data.
class NativeRequest
{
public:
    // Keeps references to the state and the frame, so it lives only as long as the one call in
    // handleNative.
    NativeRequest(DeviceState &state, const QByteArray &frame)
        : m_state(state)
        , m_frame(frame)
    {}

    // Data byte k, counted from 1.
    uint8_t d(int k) const { return byteAt(m_frame, 2 + k); }
    // Little-endian: with d(1) = 0x34 and d(2) = 0x12, word(1) is 0x1234.
    uint16_t word(int lowByte) const { return uint16_t(d(lowByte) | d(lowByte + 1) << 8); }

    QByteArray execute(TListComand command, float reading);

private:
    static QByteArray status(uint8_t value) { return QByteArray(1, char(value)); }
    QByteArray setParameter();
    QByteArray parameter() const;
    QByteArray value(float reading) const;
    QByteArray factoryNumber(uint16_t serial, uint16_t year);

    DeviceState &m_state;
    const QByteArray &m_frame;
};

// Queries return their data, while simple setters fall through to a plain OK status even when a
// value is out of range and left unchanged.
QByteArray NativeRequest::execute(TListComand command, float reading)
{
    using C = TListComand;
    DeviceState &s = m_state;
    switch (command) {
    case C::SetPar:
        return setParameter();
    case C::GetPar:
        return parameter();
    case C::GetVal:
        return value(reading);
    case C::SetMode:
        if (d(1) <= 1)
            s.analogOutput = d(1);
        break;
    case C::GetMode:
        return status(s.analogOutput);
    case C::SetBright:
        if (d(1) <= 2)
            s.brightness = d(1);
        break;
    case C::GetBright:
        return status(s.brightness);
    case C::SetAdr:
        if (word(1) >= kFirstDeviceAddress && word(1) <= kLastDeviceAddress &&
            word(1) != kDiscoveryAddress)
            s.address = word(1);
        break;
    case C::GetAdr:
        return {};
    case C::SetInfo:
        // Copies up to kInfoSize bytes starting at data byte 1, which is frame index 3.
        s.info = m_frame.mid(3, DeviceState::kInfoSize);
        break;
    case C::GetInfo:
        return s.info;
    case C::SetUst1:
        s.setpoint1 = static_cast<int8_t>(d(1));
        break;
    case C::GetUst1:
        return status(uint8_t(s.setpoint1));
    case C::SetUst2:
        s.setpoint2 = static_cast<int8_t>(d(1));
        break;
    case C::GetUst2:
        return status(uint8_t(s.setpoint2));
    case C::GetYear: {
        // The serial number goes high byte first here, unlike the little-endian words of requests.
        const char data[] = {char(s.year), char(s.serialNumber >> 8), char(s.serialNumber & 0xFF),
                             char(s.parameterCount)};
        return QByteArray(data, sizeof data);
    }
    case C::SetYear:
        // d(1) is the year and d(2), d(3) the serial high byte first: 23, 0x01, 0x02 gives year 23
        // and serial 0x0102.
        return factoryNumber(uint16_t(d(2) << 8 | d(3)), d(1));
    case C::SetNumberOfProduce:
        return factoryNumber(word(1), s.year);
    case C::SetYearMB:
        return factoryNumber(s.serialNumber, word(1));
    case C::SetSpeed:
    case C::SetSpeed2: {
        uint8_t &code = command == C::SetSpeed ? s.speedCode1 : s.speedCode2;
        if (d(1) >= 1 && d(1) <= 8)
            code = d(1);
        break;
    }
    default:
        break;
    }
    return status(kStatusOk);
}

QByteArray NativeRequest::setParameter()
{
    if (!m_state.hasParameter(d(1)))
        return status(kStatusNoParameter);
    // Parameter number d(1) counts from 1; the scale float is frame bytes 4 to 7 (d(2) to d(5)),
    // then unit d(6) and decimals d(7).
    const auto *scale = reinterpret_cast<const uint8_t *>(m_frame.constData()) + 4;
    m_state.parameters[d(1) - 1] = {decodeFloat(scale), d(6), d(7)};
    return status(kStatusOk);
}

QByteArray NativeRequest::parameter() const
{
    if (!m_state.hasParameter(d(1)))
        return QByteArray(6, 0) + status(kStatusNoParameter);
    const ParameterDescription &p = m_state.parameters[d(1) - 1];
    return floatBytes(p.scale) + char(p.unitCode) + char(p.decimalCode) + char(kStatusOk);
}

QByteArray NativeRequest::value(float reading) const
{
    if (!m_state.hasParameter(d(1)))
        return QByteArray(4, 0) + status(kStatusNoParameter);
    return floatBytes(reading) + status(kStatusOk);
}

QByteArray NativeRequest::factoryNumber(uint16_t serial, uint16_t year)
{
    // A locked factory number refuses every change with kStatusNumberLocked; otherwise a year
    // above 99 is skipped while the serial is still written and OK returned.
    if (m_state.factoryNumberLocked)
        return status(kStatusNumberLocked);
    if (year <= 99)
        m_state.year = uint8_t(year);
    m_state.serialNumber = serial;
    return status(kStatusOk);
}

} // namespace

IndicatorDevice::ScanResult IndicatorDevice::scanNative(const QByteArray &buffer) const
{
    // The length is known only after two address bytes and the command code; with fewer, the empty
    // result lets the caller wait for more.
    if (buffer.size() < 3)
        return {};
    const auto command = commandOfCode(byteAt(buffer, 2));
    if (!command)
        return {Scan::NotAFrame};
    const int length = commandRow(*command).lengthOut;
    if (buffer.size() < length)
        return {};
    return {hasGoodCrc(buffer, length) ? Scan::Frame : Scan::NotAFrame, length};
}

IndicatorDevice::Outcome IndicatorDevice::handleNative(const QByteArray &frame)
{
    const uint16_t address = uint16_t(byteAt(frame, 0) | byteAt(frame, 1) << 8);
    const uint8_t code = byteAt(frame, 2);
    const uint8_t d1 = byteAt(frame, 3);
    // Dereferenced without a check: handleNative expects only frames scanNative has accepted, and
    // that needs a known code.
    const auto command = *commandOfCode(code);
    const uint8_t ownLow = m_state.address & 0xFF;

    // Whatever its data bytes: the Modbus discovery frame, too, is a valid native GetTypeProt to
    // the discovery address, and a unit has no reason to tell the two apart.
    if ((address == kDiscoveryAddress || address == m_state.address) &&
        command == TListComand::GetTypeProt)
        return {reply(m_state.address, code, QByteArray(1, 0) + char(kProtocolNative))};
    // The switch answers from the switch address and names the unit by its address low byte in d1;
    // Modbus takes effect only once this reply is out.
    if (address == kSwitchAddress && command == TListComand::SetTypeProt && d1 == ownLow)
        return {reply(kSwitchAddress, code, QByteArray(1, 0)), kProtocolModbus};
    if (address != m_state.address || command == TListComand::SetTypeProt)
        return {};

    // Replies come from the address the request went to, even when it changes the address.
    const QByteArray data = NativeRequest(m_state, frame).execute(command, reading(d1));
    const QByteArray answer = reply(address, code, data);
    // Each reply must have the length the command table gives, which is why the failure paths pad
    // with zeros.
    Q_ASSERT(answer.size() == commandRow(command).lengthIn);
    return {answer};
}
