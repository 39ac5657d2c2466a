/*
 * Holds an INI text as a list of lines, each with its own ending, so bytes() gives back the input
 * byte for byte until a value changes. A lookup finds the first header with the section's name,
 * then a key line before the next header; names compare case-insensitively in ASCII. Setters
 * compare the parsed value first and rewrite only a line whose value differs; a missing key goes
 * after the section's last key line, a missing section at the end. Values read as UTF-8 when
 * valid, otherwise as Windows-1251.
 */
#include "inifile.h"

#include "cp1251.h"

namespace {

const QByteArray kByteOrderMark = "\xEF\xBB\xBF";

bool sameName(QByteArrayView a, QByteArrayView b)
{
    // Only ASCII letters are lowered; other bytes must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The name inside "[...]", or nothing when the line is not a section header.
std::optional<QByteArrayView> sectionName(QByteArrayView line)
{
    line = line.trimmed();
    const qsizetype close = line.indexOf(']');
    if (!line.startsWith('[') || close < 0)
        return std::nullopt;
    // Anything after the first ']' is ignored: for "[Port] ; x", close is 5 and the name is
    // "Port".
    return line.sliced(1, close - 1).trimmed();
}

// Comment lines may hold an equals sign too; they are never keys.
bool isKeyLine(QByteArrayView line)
{
    line = line.trimmed();
    return line.contains('=') && !line.startsWith(';') && !line.startsWith('#');
}

QByteArrayView keyOf(QByteArrayView line)
{
    // Callers check with isKeyLine that the line holds '='; the split is at the first one, so
    // "a=b=c" gives key "a" and value "b=c".
    return line.first(line.indexOf('=')).trimmed();
}

QByteArrayView valueOf(QByteArrayView line)
{
    return line.sliced(line.indexOf('=') + 1).trimmed();
}

QString decoded(QByteArrayView bytes)
{
    // Judged per value, so one value that is not valid UTF-8 reads as Windows-1251 even inside an
    // otherwise UTF-8 file.
    return bytes.isValidUtf8()
               ? QString::fromUtf8(bytes)
               : decodeCp1251(reinterpret_cast<const uint8_t *>(bytes.data()), int(bytes.size()));
}

std::optional<int> parseInt(QByteArrayView text)
{
    // Decimal text outside int's range fails, and so does "-0x1", which is neither hexadecimal nor
    // decimal.
    bool ok = false;
    // Hexadecimal is read as 32 bits, so "0xFFFFFFFF" is -1 like its decimal counterpart.
    const int value = text.startsWith("0x") || text.startsWith("0X")
                          ? static_cast<int>(text.sliced(2).toUInt(&ok, 16))
                          : text.toInt(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

IniFile::IniFile(const QByteArray &bytes)
{
    // Judged on the whole text; it decides how encoded() writes new values.
    m_utf8 = bytes.isValidUtf8();
    QByteArrayView rest = bytes;
    if (rest.startsWith(kByteOrderMark)) {
        m_byteOrderMark = kByteOrderMark;
        rest = rest.sliced(kByteOrderMark.size());
    }
    // One CRLF anywhere makes every added line end in CRLF.
    if (rest.contains("\r\n"))
        m_lineEnd = "\r\n";
    while (!rest.isEmpty()) {
        const qsizetype newline = rest.indexOf('\n');
        if (newline < 0) {
            // A last line without a newline keeps an empty end, so bytes() adds none.
            m_lines.append({rest.toByteArray(), {}});
            break;
        }
        QByteArrayView text = rest.first(newline);
        // "a\r\n" gives text "a" with end "\r\n"; a carriage return elsewhere stays in the text.
        const bool crlf = text.endsWith('\r');
        if (crlf)
            text.chop(1);
        m_lines.append({text.toByteArray(), crlf ? "\r\n" : "\n"});
        rest = rest.sliced(newline + 1);
    }
}

QByteArray IniFile::bytes() const
{
    QByteArray bytes = m_byteOrderMark;
    for (const Line &line : m_lines)
        bytes += line.text + line.end;
    return bytes;
}

std::optional<QString> IniFile::value(QByteArrayView section, QByteArrayView key) const
{
    // No section gives -1, which keyLine passes on, so the result is empty.
    const qsizetype line = keyLine(sectionLine(section), key);
    if (line < 0)
        return std::nullopt;
    return decoded(valueOf(m_lines.at(line).text));
}

std::optional<int> IniFile::intValue(QByteArrayView section, QByteArrayView key) const
{
    const qsizetype line = keyLine(sectionLine(section), key);
    return line < 0 ? std::nullopt : parseInt(valueOf(m_lines.at(line).text));
}

std::optional<bool> IniFile::boolValue(QByteArrayView section, QByteArrayView key) const
{
    const std::optional<int> number = intValue(section, key);
    return number ? std::optional(*number != 0) : std::nullopt;
}

void IniFile::setValue(QByteArrayView section, QByteArrayView key, const QString &value)
{
    // An unchanged value leaves the bytes as they are, so saveWith in appconfig.cpp finds nothing
    // to write.
    if (this->value(section, key) != value)
        writeValue(section, key, encoded(value));
}

void IniFile::setInt(QByteArrayView section, QByteArrayView key, int value)
{
    // A value read back equal keeps its spelling: "0x10" stays when 16 is set.
    if (intValue(section, key) != value)
        writeValue(section, key, QByteArray::number(value));
}

void IniFile::setBool(QByteArrayView section, QByteArrayView key, bool value)
{
    // Any nonzero number already counts as true, so "5" stays when true is set.
    if (boolValue(section, key) != value)
        writeValue(section, key, value ? "1" : "0");
}

void IniFile::writeValue(QByteArrayView section, QByteArrayView key, const QByteArray &value)
{
    qsizetype header = sectionLine(section);
    if (header < 0)
        header = appendSection(section);
    const qsizetype line = keyLine(header, key);
    if (line >= 0) {
        // The key keeps the spelling it has in the file.
        QByteArray &text = m_lines[line].text;
        // Spaces and indentation around the key and '=' are dropped: "Baud = 3" becomes "Baud=4".
        text = keyOf(text).toByteArray() + '=' + value;
        return;
    }
    qsizetype insertAt = header + 1;
    const qsizetype end = sectionEnd(header);
    // After the last key line, so comments and blank lines that close the section stay behind the
    // new key; with no keys, right below the header.
    for (qsizetype i = header + 1; i < end; ++i) {
        if (isKeyLine(m_lines.at(i).text))
            insertAt = i + 1;
    }
    insertLine(insertAt, key.toByteArray() + '=' + value);
}

QByteArray IniFile::encoded(const QString &value) const
{
    if (m_utf8)
        return value.toUtf8();
    // Windows-1251 bytes that happen to be valid UTF-8 would read back as something else.
    const QByteArray bytes = encodeCp1251(value);
    // Falls back to UTF-8 when the Windows-1251 bytes do not decode back to the value.
    return decoded(bytes) == value ? bytes : value.toUtf8();
}

qsizetype IniFile::sectionLine(QByteArrayView section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const std::optional<QByteArrayView> name = sectionName(m_lines.at(i).text);
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

qsizetype IniFile::keyLine(qsizetype header, QByteArrayView key) const
{
    if (header < 0)
        return -1;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const QByteArray &line = m_lines.at(i).text;
        if (isKeyLine(line) && sameName(keyOf(line), key))
            return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const
{
    for (qsizetype i = header + 1; i < m_lines.size(); ++i) {
        if (sectionName(m_lines.at(i).text))
            return i;
    }
    return m_lines.size();
}

qsizetype IniFile::appendSection(QByteArrayView section)
{
    // A blank line separates the new section from a non-blank last line.
    if (!m_lines.isEmpty() && !m_lines.constLast().text.trimmed().isEmpty())
        insertLine(m_lines.size(), {});
    insertLine(m_lines.size(), '[' + section.toByteArray() + ']');
    return m_lines.size() - 1;
}

void IniFile::insertLine(qsizetype at, const QByteArray &text)
{
    // A line added behind an unterminated last line must not run on from it, and a carriage
    // return that line ends with must stay its own, not become part of a line end.
    if (at > 0 && m_lines.at(at - 1).end.isEmpty()) {
        Line &last = m_lines[at - 1];
        last.end = last.text.endsWith('\r') ? QByteArray("\r\n") : m_lineEnd;
    }
    // Every added line ends with the file's own line end.
    m_lines.insert(at, {text, m_lineEnd});
}
