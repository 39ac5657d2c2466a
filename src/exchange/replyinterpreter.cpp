/*
 * Judges each complete reply in the reply buffer. Update checks the CRC over the reply's own
 * length; a failing reply goes to the steps' bad-reply path and into the memo, and nothing of it
 * is decoded. A good reply is decoded into the exchange's reply values and shown. The same reply
 * then carries the multi-step operations forward in a fixed order: the year after the number, the
 * polled reading, the readings setup, discovery, the protocol switch, and last the device's status
 * byte. The readings setup ends the handling early once it has sent the first reading request of a
 * cycle.
 */
#include "replyinterpreter.h"

#include "cp1251.h"
#include "crc.h"
#include "exchangesteps.h"
#include "exchangetexts.h"
#include "floatcodec.h"
#include "requestpayload.h"
#include "units.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace {

// Values of the device's status byte: 2 is reported as no such parameter, 10 as the number being
// locked.
constexpr uint8_t kStatusNoSuchParameter = 2;
constexpr uint8_t kStatusNumberLocked = 10;
// Significant digits formatScale keeps; values from 10^8 up, and non-finite ones, stay in 'g'
// form.
constexpr int kScaleDigits = 8;

// The memo's lines, one per reply byte: made once, shared by every reply, so that a poll copies
// none of them.
const QString &byteText(uint8_t byte)
{
    // Filled once, on the first call, with the decimal text of each byte value 0..255.
    static const std::array<QString, 256> kTexts = [] {
        std::array<QString, 256> texts;
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i] = QString::number(i);
        return texts;
    }();
    return kTexts[byte];
}

// Parameter numbers index ParamFormat as param - 1; 0 and the past-last value of the rotation fall
// outside.
bool isParam(int param)
{
    return param >= 1 && param <= kParameterCount;
}

} // namespace

QString ReplyInterpreter::formatScale(double value, uint8_t decimalCode)
{
    // Decimal code 0 gives 3 decimals and code 1 gives 2; codes from 3 up give none.
    const int decimals = std::max(0, 3 - int(decimalCode));
    if (std::abs(value) >= std::pow(10.0, kScaleDigits) || !std::isfinite(value))
        return QLocale::c().toString(value, 'g', kScaleDigits);
    // Digits beyond the eighth significant one show as zeros.
    const double rounded = QLocale::c().toDouble(QLocale::c().toString(value, 'g', kScaleDigits));
    // Value 123456.789 with code 0: 'g' with 8 digits gives 123456.79, and 'f' with 3 decimals
    // shows it as "123456.790".
    return QLocale::c().toString(rounded, 'f', decimals);
}

uint16_t ReplyInterpreter::frameAddress() const
{
    // The address comes low byte first: buffer bytes 0x05, 0x01 give 261.
    return uint16_t(m_data.replyBuffer[0] | m_data.replyBuffer[1] << 8);
}

void ReplyInterpreter::Update()
{
    // Later steps may already have replaced the request; the reply keeps its own length.
    const int length = m_data.CurrentQuery.LengthIn;
    // The CRC runs over all length bytes of the reply, its check included; only a zero result is a
    // good reply.
    if (crc(m_data.replyBuffer.data(), uint16_t(length)) != 0) {
        m_steps.badReply();
        appendToMemo(length);
        return;
    }
    // Success is shown first; later steps (discovery, the device status) may replace the status
    // text.
    m_views.status.ShowStatus(ExchangeTexts::success());
    showValues();
    writeYearAfterNumber();
    showPolledReading();
    // Once the setup has sent the first reading request, discovery, protocol switch, status and
    // memo are skipped for this reply.
    if (continueReadingsSetup())
        return;
    takeDiscoveryResult();
    takeProtocolSwitch();
    reportDeviceStatus();
    appendToMemo(length);
}

void ReplyInterpreter::showValues()
{
    ReplyValues &values = m_data.replyValues;
    // Each case fills only the reply value its command asks for.
    switch (m_data.CurrentQuery.FName) {
    case TListComand::GetAdr:
        values.address = frameAddress();
        m_views.parameters.showAddress(QString::number(*values.address));
        break;
    case TListComand::GetBright:
        // Taken modulo 3 to stay within the track bar's 0..2: a byte of 4 shows as 1.
        values.brightness = dataByte(0) % 3;
        m_views.parameters.showBrightness(*values.brightness);
        break;
    case TListComand::GetPar:
        // While descriptions load, GetPar replies feed ParamFormat in continueReadingsSetup
        // instead of the parameters page.
        if (m_data.exchangeState != ExchangeState::LoadingDescriptions) {
            // The scale is the four bytes from data byte 0; data byte 4 is the unit code and data
            // byte 5 the decimal code.
            const ParameterSetting setting{decodeFloat(&m_data.replyBuffer[3]), dataByte(4),
                                           dataByte(5)};
            values.parameter = setting;
            // A unit code without a name selects nothing (-1); codes 1..21 select list entry code
            // - 1.
            const bool known = !unitName(setting.unitCode).isEmpty();
            m_views.parameters.showParameter(known ? setting.unitCode - 1 : -1,
                                             formatScale(setting.scale, dataByte(5)));
        }
        break;
    case TListComand::GetInfo: {
        const uint8_t *text = &m_data.replyBuffer[3];
        // The text ends at the first zero byte, or after kInfoTextLength bytes when none comes.
        const int shown = int(std::find(text, text + kInfoTextLength, 0) - text);
        values.info = decodeCp1251(text, shown);
        m_views.parameters.showInfo(*values.info);
        break;
    }
    case TListComand::GetYear:
        // Bytes 0x17, 0x01, 0x2C, 3 give serial 300, year 2023 and 3 parameters.
        values.identity = FactoryIdentity{dataByte(1) * 256 + dataByte(2),
                                          RequestPayload::kCentury + dataByte(0), dataByte(3)};
        showFactoryNumber();
        break;
    case TListComand::GetUst1:
    case TListComand::GetUst2:
        // The setpoint byte is signed: 0xF6 reads as -10.
        values.setpoint = int8_t(dataByte(0));
        m_views.parameters.showSetpoint(m_data.CurrentQuery.FName == TListComand::GetUst1 ? 1 : 2,
                                        QString::number(*values.setpoint));
        break;
    case TListComand::GetMode:
        values.analogLevel = dataByte(0);
        m_views.parameters.showAnalogLevel(*values.analogLevel);
        break;
    case TListComand::GetTypeProt:
        // Stored here and taken over in takeDiscoveryResult.
        values.found = discoveryAnswer(m_data.replyBuffer);
        break;
    default:
        break;
    }
}

void ReplyInterpreter::showFactoryNumber()
{
    // Year byte 7 and serial 42 give the number "070042" and the year "2007".
    const QString year = QStringLiteral("%1").arg(dataByte(0), 2, 10, QLatin1Char('0'));
    const QString serial =
        QStringLiteral("%1").arg(dataByte(1) * 256 + dataByte(2), 4, 10, QLatin1Char('0'));
    m_views.parameters.showFactoryNumber(year + serial, QStringLiteral("20") + year,
                                         QString::number(dataByte(3)));
}

void ReplyInterpreter::writeYearAfterNumber()
{
    if (m_data.exchangeState != ExchangeState::NumberThenYear)
        return;
    // Any good reply ends the sequence; a reply to another command drops the pending year.
    m_data.exchangeState = ExchangeState::Idle;
    // Only the good reply to the number itself lets the year follow.
    if (m_data.CurrentQuery.FName != TListComand::SetNumberOfProduce)
        return;
    const int year = m_data.yearAfterNumber;
    // The year request replaces CurrentQuery.
    sendRequest(m_data.CurrentQuery, TListComand::SetYearMB, RequestPayload::twoBytes(year));
}

void ReplyInterpreter::showPolledReading()
{
    if (m_data.exchangeState != ExchangeState::Polling ||
        m_data.CurrentQuery.FName != TListComand::GetVal)
        return;
    const int param = m_data.CurrentParam;
    // A parameter outside the range shows with decimal code 0.
    const uint8_t decimalCode = isParam(param) ? m_data.ParamFormat[param - 1].DecimalCode : 0;
    const Reading reading{param, decodeFloat(&m_data.replyBuffer[3])};
    m_data.replyValues.reading = reading;
    // The pause runs from the reply, not from the end of drawing.
    m_steps.armRepeatTimer();
    m_views.readings.ShowReading(param, decimalCode, reading.value);
}

bool ReplyInterpreter::continueReadingsSetup()
{
    // A GetPar reply whose data byte 6 says no such parameter is left to reportDeviceStatus, which
    // ends the load.
    if (m_data.exchangeState != ExchangeState::LoadingDescriptions || m_data.readingsHalted ||
        m_data.CurrentQuery.FName != TListComand::GetPar || dataByte(6) == kStatusNoSuchParameter)
        return false;
    const int param = m_data.CurrentParam;
    if (isParam(param)) {
        // Data byte 5 is the decimal code and data byte 4 the unit code, as in showValues.
        m_data.ParamFormat[param - 1] = {dataByte(5), dataByte(4)};
        m_views.readings.showUnit(param, unitName(dataByte(4)));
    }
    // True when the rotation passed the last enabled parameter: every description is in, so
    // polling starts, and from 0 one advance lands on the first enabled parameter.
    if (NextParameter(m_data)) {
        m_data.exchangeState = ExchangeState::Polling;
        m_data.CurrentParam = 0;
        NextParameter(m_data);
        sendRequest(m_data.CurrentQuery, TListComand::GetVal, {m_data.CurrentParam});
        return true;
    }
    // Asks for the next enabled parameter's description; returning false lets Update go on.
    sendRequest(m_data.CurrentQuery, TListComand::GetPar, {m_data.CurrentParam});
    return false;
}

void ReplyInterpreter::takeDiscoveryResult()
{
    // A discovery that was halted or interrupted no longer takes its late reply.
    if (m_data.CurrentQuery.FName != TListComand::GetTypeProt || !m_data.isDiscovering())
        return;
    // showValues set this value for the same GetTypeProt reply, so it is present here.
    const auto [address, modbus] = *m_data.replyValues.found;
    m_views.status.ShowStatus(ExchangeTexts::foundDevice(address, modbus));
    m_data.ProtocolMode = modbus ? kProtocolModbus : kProtocolNative;
    m_views.protocol.UpdateTitle();
    m_views.protocol.showFoundAddress(QString::number(address));
    // Later requests go to the unit that answered.
    m_data.CurrentQuery.Adr = address;
    m_data.exchangeState = ExchangeState::Idle;
    m_views.protocol.enableProtocolSwitch(true);
}

void ReplyInterpreter::takeProtocolSwitch()
{
    if (m_data.CurrentQuery.FName != TListComand::SetTypeProt)
        return;
    // The mode flips on each good SetTypeProt reply, and the switch stays off until the next
    // discovery enables it.
    m_data.ProtocolMode = m_data.isModbus() ? kProtocolNative : kProtocolModbus;
    m_views.protocol.UpdateTitle();
    m_views.protocol.enableProtocolSwitch(false);
}

void ReplyInterpreter::reportDeviceStatus()
{
    // Modbus replies carry no status byte; the device answers with an exception instead.
    if (m_data.isModbus())
        return;
    // The status byte's place depends on the command: data byte 0 for SetYear, 6 for GetPar, 4 for
    // GetVal.
    switch (m_data.CurrentQuery.FName) {
    case TListComand::SetYear:
        if (dataByte(0) == kStatusNumberLocked)
            showBoth(ExchangeTexts::numberLocked());
        break;
    case TListComand::GetPar:
        if (dataByte(6) == kStatusNoSuchParameter) {
            showBoth(ExchangeTexts::noSuchParameter());
            // Ends a descriptions load, whatever the state, since continueReadingsSetup declined
            // this reply.
            m_data.exchangeState = ExchangeState::Idle;
        }
        break;
    case TListComand::GetVal:
        if (dataByte(4) == kStatusNoSuchParameter)
            showBoth(ExchangeTexts::noSuchParameter());
        break;
    default:
        break;
    }
}

void ReplyInterpreter::appendToMemo(int length)
{
    QStringList lines;
    lines.reserve(length + 1);
    for (int i = 0; i < length; ++i)
        lines << byteText(m_data.replyBuffer[i]);
    // A blank line separates one reply's bytes from the next.
    lines << QStringLiteral("  ");
    m_views.parameters.appendMemo(lines);
}

void ReplyInterpreter::showBoth(const QString &text)
{
    m_views.status.ShowStatus(text);
    m_views.status.ShowError(text);
}
