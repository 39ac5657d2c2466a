/*
 * Holds a profile file as its list of lines and serves reads and writes by scanning them, so lines
 * it does not know survive a round trip. The constructor drops a leading byte order mark,
 * remembers CRLF if any line ends so, and splits on newlines without a trailing empty entry;
 * toUtf8 joins the lines with that ending and adds one final ending. Lookups find the first header
 * of a matching name, then the first key line before the next header; setValue uses the same
 * search and adds what is missing.
 */
#include "profilefile.h"

namespace {

// The name inside "[...]", or nothing when the line is not a section header.
std::optional<QStringView> sectionName(QStringView line)
{
    line = line.trimmed();
    const qsizetype close = line.indexOf(u']');
    // "[a" without a closing bracket is no header, while "[a]b" is a header named "a".
    if (!line.startsWith(u'[') || close < 0)
        return std::nullopt;
    return line.sliced(1, close - 1).trimmed();
}

// Comment lines may hold an equals sign too; they are never keys.
bool isKeyLine(QStringView line)
{
    line = line.trimmed();
    // "; a=b" and "# a=b" are comments; "a=b" and " a = b " are keys.
    return line.contains(u'=') && !line.startsWith(u';') && !line.startsWith(u'#');
}

QStringView keyOf(QStringView line)
{
    return line.first(line.indexOf(u'=')).trimmed();
}

QStringView valueOf(QStringView line)
{
    return line.sliced(line.indexOf(u'=') + 1).trimmed();
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<int> parseInt(QStringView text)
{
    bool ok = false;
    // Hexadecimal is read as 32 bits, so "0xFFFFFFFF" is -1 like its decimal counterpart.
    const int value = text.startsWith(u"0x", Qt::CaseInsensitive)
                          ? static_cast<int>(text.sliced(2).toUInt(&ok, 16))
                          : text.toInt(&ok, 10);
    // A text with trailing characters, or hexadecimal beyond 32 bits, gives nothing.
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

ProfileFile::ProfileFile(const QByteArray &utf8Text)
{
    QString text = QString::fromUtf8(utf8Text);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    // A single CRLF makes the whole file CRLF on writing, so lines that ended in a bare LF change.
    if (text.contains(u"\r\n"))
        m_lineEnd = QStringLiteral("\r\n");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    // An empty or newline-only text leaves no lines, so toUtf8 gives it back empty rather than as
    // a lone line end.
    if (!text.isEmpty())
        m_lines = text.split(u'\n');
}

QByteArray ProfileFile::toUtf8() const
{
    if (m_lines.isEmpty())
        return {};
    return (m_lines.join(m_lineEnd) + m_lineEnd).toUtf8();
}

std::optional<QString> ProfileFile::value(QStringView section, QStringView key) const
{
    // keyLine answers -1 for a missing header, so a missing section and a missing key both give
    // nothing.
    const qsizetype line = keyLine(sectionLine(section), key);
    if (line < 0)
        return std::nullopt;
    return valueOf(m_lines.at(line)).toString();
}

std::optional<int> ProfileFile::intValue(QStringView section, QStringView key) const
{
    const std::optional<QString> text = value(section, key);
    return text ? parseInt(*text) : std::nullopt;
}

std::optional<bool> ProfileFile::boolValue(QStringView section, QStringView key) const
{
    const std::optional<int> number = intValue(section, key);
    return number ? std::optional(*number != 0) : std::nullopt;
}

void ProfileFile::setValue(QStringView section, QStringView key, const QString &value)
{
    qsizetype header = sectionLine(section);
    if (header < 0)
        header = appendSection(section);
    const qsizetype line = keyLine(header, key);
    if (line >= 0) {
        // The key keeps the spelling it has in the file.
        m_lines[line] = keyOf(m_lines.at(line)).toString() + u'=' + value;
        return;
    }
    // With no key in the section, the new line goes right after the header; blank and comment
    // lines after the last key stay after the new one. Example: "[s]", "a=1", "", "; c" gets the
    // new key at index 2, before the blank line.
    qsizetype insertAt = header + 1;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (isKeyLine(m_lines.at(i)))
            insertAt = i + 1;
    }
    m_lines.insert(insertAt, key.toString() + u'=' + value);
}

void ProfileFile::setInt(QStringView section, QStringView key, int value)
{
    setValue(section, key, QString::number(value));
}

void ProfileFile::setBool(QStringView section, QStringView key, bool value)
{
    setInt(section, key, value ? 1 : 0);
}

qsizetype ProfileFile::sectionLine(QStringView section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const std::optional<QStringView> name = sectionName(m_lines.at(i));
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

qsizetype ProfileFile::keyLine(qsizetype header, QStringView key) const
{
    if (header < 0)
        return -1;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const QString &line = m_lines.at(i);
        if (isKeyLine(line) && sameName(keyOf(line), key))
            return i;
    }
    return -1;
}

qsizetype ProfileFile::sectionEnd(qsizetype header) const
{
    // A section runs up to the next header line, or to the end of the file.
    for (qsizetype i = header + 1; i < m_lines.size(); ++i) {
        if (sectionName(m_lines.at(i)))
            return i;
    }
    return m_lines.size();
}

qsizetype ProfileFile::appendSection(QStringView section)
{
    // A blank line goes before the new header, unless the file is empty or already ends with a
    // blank line.
    if (!m_lines.isEmpty() && !m_lines.constLast().trimmed().isEmpty())
        m_lines.append(QString());
    m_lines.append(u'[' + section.toString() + u']');
    return m_lines.size() - 1;
}
