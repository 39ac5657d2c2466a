#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The bytes of a profile-format file ("[section]" lines followed by "key=value" lines) that can
// be read and changed without losing anything the program does not know: every other line keeps
// its bytes, its line ending and its place. Section and key names are ASCII and match regardless
// of case; the first occurrence wins, as with the platform's own profile functions.
//
// Files written on Windows usually hold Windows-1251, newer ones UTF-8: each value is read as
// UTF-8 when its bytes are valid UTF-8 and as Windows-1251 otherwise, so that no line's meaning
// depends on what other lines hold.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QByteArray &bytes);

    QByteArray bytes() const;

    std::optional<QString> value(QByteArrayView section, QByteArrayView key) const;
    // Decimal or "0x" hexadecimal; nothing when missing or not an integer.
    std::optional<int> intValue(QByteArrayView section, QByteArrayView key) const;
    // True when the integer is not 0.
    std::optional<bool> boolValue(QByteArrayView section, QByteArrayView key) const;

    // A value that already reads back the same leaves its line untouched. Otherwise the value is
    // replaced in place, in the file's encoding; a missing key is added after the last key of its
    // section, a missing section at the end of the file.
    void setValue(QByteArrayView section, QByteArrayView key, const QString &value);
    void setInt(QByteArrayView section, QByteArrayView key, int value);
    void setBool(QByteArrayView section, QByteArrayView key, bool value);

private:
    struct Line
    {
        QByteArray text;
        QByteArray end; // "\n", "\r\n", or empty on an unterminated last line
    };

    qsizetype sectionLine(QByteArrayView section) const;
    qsizetype keyLine(qsizetype header, QByteArrayView key) const;
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype appendSection(QByteArrayView section);
    void insertLine(qsizetype at, const QByteArray &text);
    void writeValue(QByteArrayView section, QByteArrayView key, const QByteArray &value);
    QByteArray encoded(const QString &value) const;

    QByteArray m_byteOrderMark;
    QList<Line> m_lines;
    // For added lines: what the file already uses.
    QByteArray m_lineEnd = "\n";
    // A file that is not valid UTF-8 as a whole gets its new values in Windows-1251.
    bool m_utf8 = true;
};
