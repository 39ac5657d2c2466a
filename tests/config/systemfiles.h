#pragma once

#include <QString>

#include <memory>
#include <optional>

// What the configuration tests do to files through the system's own calls, where it has them.

// Whether permissions bind the test: Unix modes do, for anyone but root acting as itself.
bool filePermissionsExist();

// Makes a named pipe at `path`; false where the file system has none.
bool makeNamedPipe(const QString &path);

// A folder every user may enter, to make a test's own folder in: one that drops root's rights
// must still reach it, wherever the checkout lies.
QString folderEveryoneCanEnter();

// The user's Documents folder as the system names it, for a user whose home is `home`: under it
// on Unix, wherever the system keeps it on Windows.
QString documentsFolder(const QString &home);

// Makes the next writes to regular files fail past `bytes`, as a full disk would; without
// `bytes`, or where the system has no such limit, nothing changes.
class FileSizeLimit
{
public:
    static bool exists();
    explicit FileSizeLimit(std::optional<qint64> bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};

// File permissions bind an ordinary user only; a test running as root acts as "nobody" meanwhile.
class AsOrdinaryUser
{
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

private:
    bool m_wasRoot = false;
};
