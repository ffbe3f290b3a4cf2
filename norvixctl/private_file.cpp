/*
 * Writes and compares files that hold passwords. A write goes to a temporary file in the same
 * directory, is synced, and is then renamed over the target, so a reader finds the old contents or
 * the new, not a part.
 */
#include "norvixctl/private_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace norvixctl {
namespace {

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped; a
    // signal's interruption is retried.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    // Synced before the rename, so that a crash does not leave the name on a file without its
    // bytes.
    return ::fsync(fd) == 0;
}

} // namespace

QString writePrivateFile(const QString &path, const QByteArray &bytes)
{
    QByteArray temporary = QFile::encodeName(path + u".XXXXXX"_s);
    // mkstemp makes the file with mode 0600 and O_EXCL: no one else can have it open.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return errnoText();
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes);
    // Kept now, since close() may change errno.
    const QString reason = written ? QString() : errnoText();
    if (::close(fd) != 0 || !written || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const QString why = reason.isEmpty() ? errnoText() : reason;
        ::unlink(temporary.constData());
        return why;
    }
    return QString();
}

bool holdsPrivately(const QString &path, const QByteArray &bytes)
{
    // lstat, so a symbolic link does not pass for the file itself.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)
        || (st.st_mode & 07777) != (S_IRUSR | S_IWUSR))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

} // namespace norvixctl
