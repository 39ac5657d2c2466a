#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The text of a profile-format file ("[section]" lines followed by "key=value" lines) that can be
// read and changed without losing anything the program does not know: every other line, section
// and key stays as it was and where it was. Section and key names match regardless of case; the
// first occurrence wins, as with the platform's own profile functions.
class ProfileFile
{
public:
    ProfileFile() = default;
    explicit ProfileFile(const QByteArray &utf8Text);

    QByteArray toUtf8() const;

    std::optional<QString> value(QStringView section, QStringView key) const;
    // Decimal or "0x" hexadecimal; nothing when missing or not an integer.
    std::optional<int> intValue(QStringView section, QStringView key) const;
    // True when the integer is not 0.
    std::optional<bool> boolValue(QStringView section, QStringView key) const;

    // Replaces the value in place; a missing key is added after the last key of its section, a
    // missing section at the end of the file.
    void setValue(QStringView section, QStringView key, const QString &value);
    void setInt(QStringView section, QStringView key, int value);
    void setBool(QStringView section, QStringView key, bool value);

private:
    qsizetype sectionLine(QStringView section) const;
    qsizetype keyLine(qsizetype header, QStringView key) const;
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype appendSection(QStringView section);

    QStringList m_lines;
    // Kept as found so that a file edited on another system does not change its line endings.
    QString m_lineEnd = QStringLiteral("\n");
};
