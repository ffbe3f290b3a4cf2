#pragma once

#include "platform/registry/status.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Identity of a file's content as the file system reports it; a file whose stamp
// is unchanged has not been written since it was read.
struct FileStamp
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp &) const = default;
};

FileStamp fileStamp(const QString &path);

// Configuration files are small; anything larger is not one of ours.
constexpr qint64 maxStoredFileBytes = 64 * 1024 * 1024;

struct FileContent
{
    enum class State { Missing, Read, Unreadable };
    State state = State::Missing;
    QByteArray bytes;
    FileStamp stamp; // of the bytes read
    QString reason; // when unreadable
};

// Reads a regular file of at most maxStoredFileBytes; a FIFO, a device or a
// folder behind the name is unreadable, and never waited on.
FileContent readWholeFile(const QString &path);

// Whether this process may replace the file: write it and make files in its
// folder (or, while that folder is missing, in the nearest folder that
// exists). A refusal for lack of rights says that administrator rights are
// needed, naming the file; nothing has been touched then.
Status mayReplace(const QString &path);

// Replaces the file in one step: readers see the old or the new content, never
// a mix, even if the process dies half-way. An existing file keeps its owner,
// group and mode, and a symbolic link stays a link to the replaced file; as
// root, a link or a file of another user is refused instead. A file
// that does not exist yet is created with newFilePermissions (octal mode) when
// given. The new content is written to "<file>.new" first; only the holder of
// the file's lock writes, so a killed writer's leftover is simply replaced.
Status replaceFile(const QString &path, const QByteArray &bytes,
                   std::optional<int> newFilePermissions = std::nullopt);

// Cross-process lock for writing one file, taken on "<file>.lock" beside it.
// The kernel drops it when its holder dies, so a killed writer never leaves
// the file locked for the next one. The lock file has the owner and write
// rights of the file it guards, so only someone who may write the file can open
// it, and so hold it.
class FileWriteLock
{
public:
    explicit FileWriteLock(const QString &path);
    ~FileWriteLock();
    FileWriteLock(const FileWriteLock &) = delete;
    FileWriteLock &operator=(const FileWriteLock &) = delete;
    Status acquire();

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace platform
