// Feeds arbitrary bytes as setup.cfg through the reader and the writer. A save must never change
// what the file means: the values read after it are those read before, a second save changes
// nothing, and every line that is not one of the program's keys survives in its order. Values
// the program itself sets must read back as set, whatever the file held before.

#include "appconfig.h"
#include "fuzzsupport.h"

#include <QByteArrayList>

namespace {

const QByteArrayList kOwnKeys = {"left",       "top",           "port",     "baud",
                                 "pause",      "prot",          "sp",       "update",
                                 "vendorhost", "vendorwebhost", "publickey"};
// What a save may add besides key lines.
const QByteArrayList kAddedLines = {"", "[form]", "[Port]", "[Update]"};

bool isOwnKeyLine(const QByteArray &line)
{
    const qsizetype equals = line.indexOf('=');
    return equals >= 0 && kOwnKeys.contains(line.first(equals).trimmed().toLower());
}

const QByteArray kByteOrderMark = "\xEF\xBB\xBF";

// The lines without their ends, leaving out every line that sets one of the program's keys. An
// unterminated last line keeps a carriage return it ends with. A byte order mark is no part of the
// first line: a save keeps it in front of whatever comes first, an added section included.
QByteArrayList otherLines(QByteArray text)
{
    if (text.startsWith(kByteOrderMark))
        text.remove(0, kByteOrderMark.size());
    QByteArrayList lines = text.split('\n');
    const QByteArray last = lines.takeLast(); // empty behind a final line end
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (!last.isEmpty())
        lines.append(last);
    lines.removeIf(isOwnKeyLine);
    return lines;
}

// Every line of before is in after, in order; after holds nothing else but added sections.
bool keepsOtherLines(const QByteArray &before, const QByteArray &after)
{
    const QByteArrayList kept = otherLines(before);
    qsizetype next = 0;
    for (const QByteArray &line : otherLines(after)) {
        if (next < kept.size() && line == kept.at(next))
            ++next;
        else if (!kAddedLines.contains(line))
            return false;
    }
    return next == kept.size();
}

AppConfig everyValueSet(const AppConfig &loaded)
{
    AppConfig config = loaded;
    config.left = -1280;
    config.top = 0x7fffffff;
    config.portName = QStringLiteral("Порт-1");
    config.baudIndex = 7;
    config.pollPause = 0;
    config.protocolMode = 0;
    config.spFlag = !loaded.spFlag;
    config.checkUpdatesAtStart = !loaded.checkUpdatesAtStart;
    return config;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const AppConfig loaded = configFromText(file);

    const QByteArray saved = configText(loaded, file);
    require(configFromText(saved) == loaded, "a save changed a value");
    require(configText(loaded, saved) == saved, "a second save changed the file");
    require(keepsOtherLines(file, saved), "a save changed a line that is not ours");
    require(saved.startsWith(kByteOrderMark) == file.startsWith(kByteOrderMark),
            "a save added or dropped the byte order mark");

    const AppConfig set = everyValueSet(loaded);
    const QByteArray changed = configText(set, file);
    require(configFromText(changed) == set, "a value set by the program read back otherwise");
    require(keepsOtherLines(file, changed), "a change touched a line that is not ours");
    return 0;
}
