// Feeds arbitrary pages (UTF-8) to the update check's version scan. A version is offered only as
// decimal digits and "." and never longer than the limit; put on a page of its own behind the
// product name and a blank, it is read back the same.

#include "fuzzsupport.h"
#include "versionscan.h"

#include <algorithm>

namespace {

const QString kProductName = QStringLiteral("Pultimo-485");

bool isVersionText(const QString &version)
{
    return std::all_of(version.begin(), version.end(),
                       [](QChar c) { return c.isDigit() || c == u'.'; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> version = scanVersion(kProductName, page);
    require(version.has_value() || !page.contains(kProductName) || page.size() > kMaxVersionLength,
            "a page with the name, too short for an overlong version, offers none");
    if (!version)
        return 0;
    require(page.contains(kProductName), "a version without the name");
    require(version->size() <= kMaxVersionLength, "a version longer than the limit");
    require(isVersionText(*version), "a version of other characters than digits and dots");
    if (!version->isEmpty()) {
        const QString offered = QStringLiteral("<p>%1 %2</p>").arg(kProductName, *version);
        require(scanVersion(kProductName, offered) == version,
                "an offered version reads otherwise");
    }
    return 0;
}
