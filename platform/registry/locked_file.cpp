#include "platform/registry/locked_file.h"

#include "platform/registry/descriptor.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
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
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// 0 or errno.
int writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        done += n;
    }
    return 0;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Gives the new content the identity of the file it replaces; 0 or errno.
int takeIdentity(int fd, const struct stat *replaced, std::optional<int> newFilePermissions)
{
    if (!replaced) {
        const mode_t mode = newFilePermissions ? mode_t(*newFilePermissions) : (0666 & ~currentUmask());
        return ::fchmod(fd, mode) == 0 ? 0 : errno;
    }
    struct stat mine;
    if (::fstat(fd, &mine) != 0)
        return errno;
    if ((mine.st_uid != replaced->st_uid || mine.st_gid != replaced->st_gid)
        && ::fchown(fd, replaced->st_uid, replaced->st_gid) != 0)
        return errno;
    // After the owner: changing it clears set-id bits.
    return ::fchmod(fd, replaced->st_mode & 07777) == 0 ? 0 : errno;
}

// Read and write for each class of user that may write the guarded file.
mode_t lockModeFor(mode_t guarded)
{
    const mode_t mode = ((guarded & S_IWUSR) ? 0600 : 0) | ((guarded & S_IWGRP) ? 0060 : 0)
        | ((guarded & S_IWOTH) ? 0006 : 0);
    return mode ? mode : 0600;
}

// The system's reason for errno err, in Chinese where we know it, with the
// system's own text after it.
QString systemErrorText(int err)
{
    static const std::pair<int, const char16_t *> known[] = {
        {ENOSPC, u"磁盘空间不足"},
        {EDQUOT, u"超出磁盘配额"},
        {EACCES, u"没有权限"},
        {EPERM, u"不允许的操作"},
        {EROFS, u"文件系统是只读的"},
        {ENOENT, u"文件或文件夹不存在"},
        {ENOTDIR, u"路径中有一部分不是文件夹"},
        {EIO, u"输入输出错误"},
        {EFBIG, u"文件过大"},
        {ELOOP, u"符号链接层数过多"},
    };
    const QString system = QString::fromLocal8Bit(std::strerror(err));
    for (const auto &[code, text] : known)
        if (code == err)
            return QString::fromUtf16(text) + QStringLiteral(" (") + system + QLatin1Char(')');
    return system;
}

} // namespace

FileStamp fileStamp(const QString &path)
{
    struct stat st;
    if (::stat(native(path).constData(), &st) != 0)
        return {};
    return stampFrom(st);
}

FileContent readWholeFile(const QString &path)
{
    FileContent c;
    const auto unreadable = [&](const QString &reason) {
        c.state = FileContent::State::Unreadable;
        c.reason = reason;
        return c;
    };
    const auto systemFailure = [&](int err) {
        return unreadable(QStringLiteral("无法读取 %1: %2").arg(path, systemErrorText(err)));
    };
    // Non-blocking, so that a FIFO behind the name cannot make us wait.
    Descriptor fd(::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return errno == ENOENT ? c : systemFailure(errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return systemFailure(errno);
    if (S_ISDIR(st.st_mode))
        return unreadable(QStringLiteral("%1 是文件夹, 不是文件").arg(path));
    if (!S_ISREG(st.st_mode))
        return unreadable(QStringLiteral("%1 不是普通文件").arg(path));
    if (st.st_size > maxStoredFileBytes)
        return unreadable(QStringLiteral("%1 有 %2 字节, 超过配置文件允许的 %3 字节")
                              .arg(path, QString::number(st.st_size), QString::number(maxStoredFileBytes)));
    c.bytes.resize(st.st_size);
    qsizetype done = 0;
    while (done < c.bytes.size()) {
        const ssize_t n = ::read(fd.get(), c.bytes.data() + done, size_t(c.bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return systemFailure(errno);
        if (n == 0)
            break;
        done += n;
    }
    if (done != st.st_size)
        return unreadable(QStringLiteral("无法读取 %1: 读取时文件被改动").arg(path));
    c.stamp = stampFrom(st);
    c.state = FileContent::State::Read;
    return c;
}

Status mayReplace(const QString &path)
{
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir() && folder != QLatin1String("/"))
        folder = QFileInfo(folder).absolutePath();
    // The effective user decides, as it does for the write itself (pkexec, sudo).
    const auto refused = [](const QString &target, int mode) {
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
    QString target = path;
    struct stat st;
    bool exists = ::lstat(native(path).constData(), &st) == 0;
    // Root follows no link and takes no one else's file for its own: either
    // would let the one who made it choose what root replaces, or who may
    // read what root writes.
    if (exists && ::geteuid() == 0 && (S_ISLNK(st.st_mode) || st.st_uid != 0))
        return Status::failure(QStringLiteral("%1 是符号链接或不属于 root, 以管理员身份不会写入").arg(path));
    if (exists && S_ISLNK(st.st_mode)) {
        target = QFileInfo(path).canonicalFilePath();
        if (target.isEmpty() || ::stat(native(target).constData(), &st) != 0)
            return Status::failure(QStringLiteral("%1 是指向不存在的文件的符号链接, 不会写入").arg(path));
    }
    if (exists && !S_ISREG(st.st_mode))
        return Status::failure(QStringLiteral("%1 不是普通文件, 不会写入").arg(path));
    const auto failure = [&](int err) {
        return Status::failure(QStringLiteral("无法写入 %1: %2").arg(path, systemErrorText(err)));
    };
    const QByteArray temp = native(target) + ".new";
    ::unlink(temp.constData()); // what a killed writer left
    Descriptor fd(::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return failure(errno);
    int err = writeAll(fd.get(), bytes);
    if (!err)
        err = takeIdentity(fd.get(), exists ? &st : nullptr, newFilePermissions);
    if (!err && ::fsync(fd.get()) != 0)
        err = errno;
    if (const int closed = fd.close(); !err)
        err = closed;
    if (!err && ::rename(temp.constData(), native(target).constData()) != 0)
        err = errno;
    if (err) {
        ::unlink(temp.constData());
        return failure(err);
    }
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
    const auto failure = [&](int err) {
        return Status::failure(QStringLiteral("无法锁定 %1: %2").arg(m_path, systemErrorText(err)));
    };
    struct stat guarded;
    const bool exists = ::stat(native(m_path).constData(), &guarded) == 0;
    const mode_t mode = exists ? lockModeFor(guarded.st_mode) : 0600;
    // Opening for writing is what keeps out those who may only read the file.
    m_fd = ::open(native(m_path + QStringLiteral(".lock")).constData(),
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (m_fd < 0)
        return failure(errno);
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return failure(errno);
    // A hard link to another file, or another user's file, is not ours to
    // chown and chmod below: the lock is root's, ours or the file owner's.
    const bool ownLock = st.st_uid == 0 || st.st_uid == ::geteuid() || (exists && st.st_uid == guarded.st_uid);
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || !ownLock)
        return Status::failure(QStringLiteral("无法锁定 %1: 锁文件不是只有一个链接、属于 root 或文件所有者的普通文件").arg(m_path));
    // Tighten a lock file made by an older version, or made before the file existed.
    const bool root = ::geteuid() == 0;
    if (exists && root && (st.st_uid != guarded.st_uid || st.st_gid != guarded.st_gid)
        && ::fchown(m_fd, guarded.st_uid, guarded.st_gid) != 0)
        return failure(errno);
    if ((st.st_mode & 07777) != mode && (root || st.st_uid == ::geteuid()) && ::fchmod(m_fd, mode) != 0)
        return failure(errno);
    QDeadlineTimer deadline(10000);
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return failure(errno);
        if (deadline.hasExpired())
            return Status::failure(QStringLiteral("%1 正由其他程序写入").arg(m_path));
        QThread::msleep(5);
    }
    return {};
}

} // namespace platform
