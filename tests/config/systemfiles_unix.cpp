/*
 * Unix side of the configuration tests' file helpers: permissions always bind, and named pipes
 * come from mkfifo. FileSizeLimit and AsOrdinaryUser save the process state in their constructors
 * and restore it in their destructors, so each object's scope bounds the change.
 */
#include "systemfiles.h"

#include <QFile>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr uid_t kNobody = 65534;
} // namespace

bool filePermissionsExist()
{
    return true;
}

bool makeNamedPipe(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

QString folderEveryoneCanEnter()
{
    return QStringLiteral("/tmp");
}

QString documentsFolder(const QString &home)
{
    return home + QStringLiteral("/Documents");
}

struct FileSizeLimit::Saved
{
    rlimit limit{};
    void (*handler)(int) = nullptr;
};

bool FileSizeLimit::exists()
{
    return true;
}

FileSizeLimit::FileSizeLimit(std::optional<qint64> bytes)
{
    if (!bytes)
        return;
    m_saved = std::make_unique<Saved>();
    getrlimit(RLIMIT_FSIZE, &m_saved->limit);
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
    // test process; the old handler is kept for the destructor.
    m_saved->handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved->limit;
    limit.rlim_cur = rlim_t(*bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    if (!m_saved)
        return;
    setrlimit(RLIMIT_FSIZE, &m_saved->limit);
    std::signal(SIGXFSZ, m_saved->handler);
}

AsOrdinaryUser::AsOrdinaryUser()
    : m_wasRoot(geteuid() == 0)
{
    if (m_wasRoot && seteuid(kNobody) != 0)
        qFatal("cannot act as nobody");
}

AsOrdinaryUser::~AsOrdinaryUser()
{
    if (m_wasRoot && seteuid(0) != 0)
        qFatal("cannot act as root again");
}
