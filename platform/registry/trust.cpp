#include "platform/registry/trust.h"

#include "platform/registry/descriptor.h"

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

// What one component is; called for each, from "/" down to the target.
using Visit = Status (*)(const struct stat &st, bool target, const Trust *trust);

// Opens every component with O_NOFOLLOW, so a symbolic link (and /proc's
// magic links, which are links too) anywhere is seen as the link it is.
Status walk(const QString &path, Visit visit, const Trust *trust, Descriptor &fd)
{
    if (!path.startsWith(u'/'))
        return Status::failure(u"不是绝对路径"_s);
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.contains(u"."_s) || parts.contains(u".."_s))
        return Status::failure(u"路径中有 . 或 .."_s);
    fd.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (qsizetype i = -1; i < parts.size(); ++i) {
        if (i >= 0) {
            const int next = ::openat(fd.get(), QFile::encodeName(parts[i]).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0)
                return Status::failure(errno == ENOENT ? u"不存在"_s : u"无法打开"_s);
            fd.reset(next);
        }
        struct stat st;
        struct statfs fs;
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || ::fstatfs(fd.get(), &fs) != 0)
            return Status::failure(u"无法打开"_s);
        if (S_ISLNK(st.st_mode))
            return Status::failure(u"经过符号链接"_s);
        if (fs.f_type == PROC_SUPER_MAGIC)
            return Status::failure(u"位于 /proc 之中"_s);
        const bool target = i == parts.size() - 1;
        if (!target && !S_ISDIR(st.st_mode))
            return Status::failure(u"路径中有一部分不是文件夹"_s);
        if (Status s = visit(st, target, trust); !s)
            return s;
    }
    return {};
}

Status rootOnly(const struct stat &st, bool target, const Trust *trust)
{
    const bool wantFile = trust->target == Trust::Target::File;
    if (target && (wantFile ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode)))
        return Status::failure(wantFile ? u"不是普通文件"_s : u"不是文件夹"_s);
    if (st.st_uid != 0)
        return Status::failure(u"它或它上面的文件夹不属于 root"_s);
    // Others may write a sticky folder, but not replace what root has there.
    const bool sticky = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
    if (sticky && target && !trust->stickyTarget)
        return Status::failure(u"是粘滞位文件夹, 其他用户可以在里面创建文件"_s);
    if (sticky && !target && !trust->stickyAbove)
        return Status::failure(u"位于粘滞位文件夹 (如 /tmp) 之中, 其他用户可以在那里重新创建它"_s);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !sticky)
        return Status::failure(u"它或它上面的文件夹可以被 root 以外的用户修改"_s);
    return {};
}

Status plain(const struct stat &st, bool target, const Trust *)
{
    if (target && !S_ISREG(st.st_mode))
        return Status::failure(u"不是普通文件"_s);
    return {};
}

} // namespace

Status checkRootOnly(const QString &path, const Trust &trust)
{
    Descriptor target;
    if (Status s = walk(path, rootOnly, &trust, target); !s)
        return s;
    struct statvfs vfs;
    if (trust.suidMount && (::fstatvfs(target.get(), &vfs) != 0 || (vfs.f_flag & ST_NOSUID)))
        return Status::failure(u"位于以 nosuid 挂载的文件系统上 (用户可以挂载的那种)"_s);
    return {};
}

Status checkPlainFile(const QString &path)
{
    Descriptor target;
    return walk(path, plain, nullptr, target);
}

bool onlyRootCanChange(const QString &path)
{
    return checkRootOnly(path, {Trust::Target::File, true, false, false}).ok();
}

bool onlyRootCanChangeFolder(const QString &path)
{
    return checkRootOnly(path, {Trust::Target::Folder, true, true, false}).ok();
}

} // namespace platform
