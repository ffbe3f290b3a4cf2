#include "platform/registry/trust.h"

#include "platform/registry/descriptor.h"

#include <QByteArrayList>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

// As many links as the kernel follows in one path.
constexpr int maxLinks = 40;

bool isSticky(const struct stat &st)
{
    return S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
}

// A folder where root alone decides what each name leads to.
bool rootOnlyFolder(const struct stat &st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == 0 && !(st.st_mode & (S_IWGRP | S_IWOTH)) && !isSticky(st);
}

// What one object on the way must be; trust null: anything (a plain walk).
Status visit(const struct stat &st, bool target, const Trust *trust)
{
    if (!trust)
        return {};
    const bool wantFile = trust->target == Trust::Target::File;
    if (target && (wantFile ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode)))
        return Status::failure(wantFile ? u"不是普通文件"_s : u"不是文件夹"_s);
    if (st.st_uid != 0)
        return Status::failure(u"它或它上面的文件夹不属于 root"_s);
    // Others may write a sticky folder, but not replace what root has there.
    const bool sticky = isSticky(st);
    if (sticky && target && !trust->stickyTarget)
        return Status::failure(u"是粘滞位文件夹, 其他用户可以在里面创建文件"_s);
    if (sticky && !target && !trust->stickyAbove)
        return Status::failure(u"位于粘滞位文件夹 (如 /tmp) 之中, 其他用户可以在那里重新创建它"_s);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !sticky)
        return Status::failure(u"它或它上面的文件夹可以被 root 以外的用户修改"_s);
    return {};
}

// The path's components, each taken in turn as the kernel takes them, with
// the links it follows spliced in.
class Walk
{
public:
    explicit Walk(const Trust *trust)
        : m_trust(trust)
    {
    }

    Status run(const QString &path)
    {
        if (!path.startsWith(u'/'))
            return Status::failure(u"不是绝对路径"_s);
        m_pending = QFile::encodeName(path).split('/');
        if (Status s = enterRoot(); !s)
            return s;
        int links = 0;
        while (!m_pending.isEmpty()) {
            const QByteArray name = m_pending.takeFirst();
            if (name.isEmpty() || name == ".") {
                // "x/" and "x/." name x itself, and only when it is a folder.
                if (!S_ISDIR(m_folder.st_mode))
                    return Status::failure(u"路径中有一部分不是文件夹"_s);
                if (Status s = m_pending.isEmpty() ? visit(m_folder, true, m_trust) : Status(); !s)
                    return s;
                continue;
            }
            const int next = ::openat(m_fd.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0)
                return missing(errno);
            Descriptor entry(next);
            struct stat st;
            if (Status s = examine(entry.get(), &st); !s)
                return s;
            if (S_ISLNK(st.st_mode)) {
                if (++links > maxLinks)
                    return Status::failure(u"符号链接层数过多"_s);
                if (Status s = follow(name, st); !s)
                    return s;
                continue;
            }
            if (Status s = visit(st, isLast(), m_trust); !s)
                return s;
            if (!isLast() && !S_ISDIR(st.st_mode))
                return Status::failure(u"路径中有一部分不是文件夹"_s);
            m_fd.reset(entry.get() >= 0 ? ::dup(entry.get()) : -1);
            m_folder = st;
        }
        return {};
    }

    // The last object reached: the target once run has succeeded.
    const struct stat &reached() const { return m_folder; }

private:
    bool isLast() const { return m_pending.isEmpty(); }

    Status enterRoot()
    {
        m_fd.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat st;
        if (Status s = examine(m_fd.get(), &st); !s)
            return s;
        m_folder = st;
        return visit(st, isLast(), m_trust);
    }

    // The object's state, refused where no path of root's may lead.
    Status examine(int fd, struct stat *st) const
    {
        struct statfs fs;
        if (fd < 0 || ::fstat(fd, st) != 0 || ::fstatfs(fd, &fs) != 0)
            return Status::failure(u"无法打开"_s);
        if (fs.f_type == PROC_SUPER_MAGIC)
            return Status::failure(u"位于 /proc 之中"_s);
        struct statvfs vfs;
        if (m_trust && m_trust->suidMount && (::fstatvfs(fd, &vfs) != 0 || (vfs.f_flag & ST_NOSUID)))
            return Status::failure(u"位于以 nosuid 挂载的文件系统上 (用户可以挂载的那种)"_s);
        return {};
    }

    // A link root alone can have made or changed leads on to its target.
    Status follow(const QByteArray &name, const struct stat &link)
    {
        if (link.st_uid != 0 || !rootOnlyFolder(m_folder))
            return Status::failure(u"经过 root 以外的用户可以修改的符号链接"_s);
        QByteArray target(link.st_size > 0 ? link.st_size + 1 : PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlinkat(m_fd.get(), name.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size())
            return Status::failure(u"无法读取符号链接"_s);
        target.truncate(n);
        const QByteArrayList parts = target.split('/');
        for (qsizetype i = parts.size() - 1; i >= 0; --i)
            m_pending.prepend(parts[i]);
        if (target.startsWith('/'))
            return enterRoot();
        return {};
    }

    // What a name that is not there means for the walk.
    Status missing(int err) const
    {
        if (err != ENOENT)
            return Status::failure(u"无法打开"_s);
        if (m_trust && m_trust->mayBeMissing && rootOnlyFolder(m_folder))
            return {};
        if (m_trust && m_trust->mayBeMissing && isSticky(m_folder))
            return Status::failure(u"不存在, 而其他用户可以在它所在的粘滞位文件夹里创建它"_s);
        return Status::failure(u"不存在"_s);
    }

    const Trust *m_trust;
    QByteArrayList m_pending;
    Descriptor m_fd; // the folder reached
    struct stat m_folder = {};
};

} // namespace

Status checkRootOnly(const QString &path, const Trust &trust)
{
    return Walk(&trust).run(path);
}

Status checkPlainFile(const QString &path)
{
    Walk walk(nullptr);
    if (Status s = walk.run(path); !s)
        return s;
    if (!S_ISREG(walk.reached().st_mode))
        return Status::failure(u"不是普通文件"_s);
    return {};
}

bool onlyRootCanChange(const QString &path)
{
    return checkRootOnly(path, {Trust::Target::File, true, false, false}).ok();
}

} // namespace platform
