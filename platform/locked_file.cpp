/*
 * Reads whole files and replaces them in one step. readWholeFile() returns the bytes with a stamp
 * of the file they came from, and fileStamp() takes the same kind of stamp without reading, so
 * comparing the two reveals a change. replaceFile() takes no lock itself: a caller that reads,
 * edits and writes back has to hold a FileWriteLock over the whole sequence, or another writer's
 * change may be lost.
 */
#include "platform/locked_file.h"

#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

FileStamp stampFrom(const struct stat &st)
{
    FileStamp s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    // The cast comes first so that the product is computed in 64 bits: 12 s and 5 ns give
    // 12000000005.
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Translates octal mode bits: 0640 gives read and write for the owner and read for the group, plus
// Qt's separate User flags for reading and writing.
QFileDevice::Permissions toQtPermissions(int mode)
{
    QFileDevice::Permissions p;
    const std::pair<int, QFileDevice::Permission> bits[] = {
        {0400, QFileDevice::ReadOwner}, {0200, QFileDevice::WriteOwner}, {0100, QFileDevice::ExeOwner},
        {0040, QFileDevice::ReadGroup}, {0020, QFileDevice::WriteGroup}, {0010, QFileDevice::ExeGroup},
        {0004, QFileDevice::ReadOther}, {0002, QFileDevice::WriteOther}, {0001, QFileDevice::ExeOther},
    };
    for (const auto &[bit, flag] : bits)
        if (mode & bit)
            p |= flag;
    if (p & QFileDevice::ReadOwner)
        p |= QFileDevice::ReadUser;
    if (p & QFileDevice::WriteOwner)
        p |= QFileDevice::WriteUser;
    return p;
}

} // namespace

FileStamp fileStamp(const QString &path)
{
    struct stat st;
    // Any failure of stat gives the default stamp, not just a missing file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return stampFrom(st);
}

FileContent readWholeFile(const QString &path)
{
    FileContent c;
    QFile file(path);
    // A missing file is no error: the content goes back in its default state, without a reason.
    if (!file.exists())
        return c;
    if (QFileInfo(path).isDir()) {
        c.state = FileContent::State::Unreadable;
        c.reason = QStringLiteral("%1 是文件夹, 不是文件").arg(path);
        return c;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        c.state = FileContent::State::Unreadable;
        c.reason = QStringLiteral("无法读取 %1: %2").arg(path, file.errorString());
        return c;
    }
    struct stat st;
    // Asks the open descriptor, not the path, so the stamp belongs to the file being read even if
    // the path is replaced meanwhile.
    if (::fstat(file.handle(), &st) != 0) {
        c.state = FileContent::State::Unreadable;
        c.reason = QStringLiteral("无法读取 %1: %2").arg(path, systemError(errno));
        return c;
    }
    c.stamp = stampFrom(st);
    c.bytes = file.readAll();
    // A size that differs from the stamp means the file changed during the read: 100 bytes stamped
    // but 80 read counts as unreadable.
    if (file.error() != QFileDevice::NoError || c.bytes.size() != st.st_size) {
        c.state = FileContent::State::Unreadable;
        c.reason = QStringLiteral("无法读取 %1: %2").arg(path, file.errorString());
        return c;
    }
    c.state = FileContent::State::Read;
    return c;
}

Status mayReplace(const QString &path)
{
    QString folder = QFileInfo(path).absolutePath();
    // Climbs to the nearest folder that exists, since missing ones would have to be created there.
    while (!QFileInfo(folder).isDir() && folder != QLatin1String("/"))
        folder = QFileInfo(folder).absolutePath();
    // The effective user decides, as it does for the write itself (pkexec, sudo).
    const auto refused = [](const QString &target, int mode) {
        // Only a lack of rights counts as refused; other errors are left for the write itself to
        // report.
        return ::faccessat(AT_FDCWD, QFile::encodeName(target).constData(), mode, AT_EACCESS) != 0
            && (errno == EACCES || errno == EPERM);
    };
    if (refused(folder, W_OK | X_OK) || (QFileInfo::exists(path) && refused(path, W_OK)))
        return Status::failure(QStringLiteral("需要管理员权限才能写入 %1. 请以管理员身份运行本程序 (从菜单启动时会询问管理员密码).")
                                   .arg(path));
    return {};
}

Status replaceFile(const QString &path, const QByteArray &bytes, std::optional<int> newFilePermissions)
{
    QSaveFile file(path);
    // Has to be known before the write, as the given permissions apply to new files only.
    const bool isNew = !QFileInfo::exists(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("无法写入 %1: %2").arg(path, file.errorString()));
    // Set before the rename, so a new file is never visible with wider rights.
    if (isNew && newFilePermissions)
        file.setPermissions(toQtPermissions(*newFilePermissions));
    // A short write skips commit(), and the QSaveFile then discards its temporary file, leaving
    // the old content in place.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Status::failure(QStringLiteral("无法写入 %1: %2").arg(path, file.errorString()));
    return {};
}

FileWriteLock::FileWriteLock(const QString &path)
    : m_path(path)
{
}

FileWriteLock::~FileWriteLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

Status FileWriteLock::acquire()
{
    // The lock sits on a file of its own because replaceFile() renames a new file over the path; a
    // lock on the old one would not stop whoever opens the new one.
    const QByteArray lockPath = QFile::encodeName(m_path + QStringLiteral(".lock"));
    // O_CLOEXEC keeps programs started meanwhile from inheriting the descriptor, which would hold
    // the lock after this object is gone.
    m_fd = ::open(lockPath.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return Status::failure(QStringLiteral("无法锁定 %1: %2").arg(m_path, systemError(errno)));
    QDeadlineTimer deadline(10000);
    // Tries without blocking, about every 5 ms for up to 10 s, so a stuck holder leads to a
    // message instead of a hang.
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Status::failure(QStringLiteral("无法锁定 %1: %2").arg(m_path, systemError(errno)));
        if (deadline.hasExpired())
            return Status::failure(QStringLiteral("%1 正由其他程序写入").arg(m_path));
        QThread::msleep(5);
    }
    return {};
}

} // namespace platform
