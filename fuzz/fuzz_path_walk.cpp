// The walk that decides whether root may trust a path, on a tree of its own:
// folders of root's, one anyone may write, a sticky one, one of another user,
// root's links (relative, absolute, up, into /proc, in a circle) and links of
// that user. Each input is a path made of those names. Whatever the walk
// accepts, the kernel resolves to a file or folder of root's whose folders,
// all the way up, only root may change; it never hangs or crashes. Run as
// root, so that the tree can have another owner in it.
#include "fuzz_check.h"
#include "platform/registry/trust.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QTemporaryDir *tree;

QByteArray at(const char *relative)
{
    return QFile::encodeName(tree->filePath(QString::fromLatin1(relative)));
}

void folder(const char *name, mode_t mode, uid_t owner = 0)
{
    FUZZ_CHECK(::mkdir(at(name).constData(), mode) == 0 && ::chmod(at(name).constData(), mode) == 0);
    FUZZ_CHECK(::chown(at(name).constData(), owner, owner) == 0);
}

void file(const char *name, uid_t owner = 0)
{
    QFile f(QString::fromLocal8Bit(at(name)));
    FUZZ_CHECK(f.open(QIODevice::WriteOnly));
    f.close();
    FUZZ_CHECK(::chown(at(name).constData(), owner, owner) == 0);
}

void link(const QByteArray &target, const char *name, uid_t owner = 0)
{
    FUZZ_CHECK(::symlink(target.constData(), at(name).constData()) == 0);
    FUZZ_CHECK(::lchown(at(name).constData(), owner, owner) == 0);
}

// Whether root alone decides what this existing path leads to, as the kernel
// resolves it: the object and every folder above its real place.
bool rootAloneDecides(const QByteArray &path, bool mayBeSticky)
{
    char real[PATH_MAX];
    if (!::realpath(path.constData(), real))
        return false;
    for (QByteArray p(real);; p = p.left(std::max<qsizetype>(p.lastIndexOf('/'), 1))) {
        struct stat st;
        if (::lstat(p.constData(), &st) != 0 || st.st_uid != 0)
            return false;
        const bool sticky = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(sticky && mayBeSticky))
            return false;
        if (p == "/")
            return true;
    }
}

const char *const names[] = {"a", "b", "open", "sticky", "theirs", "abs", "rel", "up", "proc", "circle", "theirlink",
                             "file", "missing", "..", ".", ""};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***argv)
{
    FUZZ_CHECK(::geteuid() == 0);
    // Beside the program, not below /tmp, which is sticky: then nothing
    // would be root's alone.
    tree = new QTemporaryDir(QFileInfo(QFile::decodeName((*argv)[0])).absolutePath() + QStringLiteral("/fuzz-walk-XXXXXX"));
    std::atexit([] { delete tree; });
    FUZZ_CHECK(tree->isValid() && ::chmod(QFile::encodeName(tree->path()).constData(), 0755) == 0);
    folder("a", 0755);
    folder("a/b", 0755);
    file("a/b/file");
    folder("open", 0777);
    file("open/file");
    folder("sticky", 01777);
    file("sticky/file");
    folder("theirs", 0755, 65534);
    file("theirs/file", 65534);
    link("a/b", "a/rel");
    link(at("a/b"), "a/abs");
    link("../..", "a/b/up");
    link("/proc/self/root" + at("a"), "a/proc");
    link("circle", "a/circle");
    link(at("a/b"), "a/theirlink", 65534);
    link(at("theirs"), "a/b/theirs");
    link(at("a/b/file"), "open/abs");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    platform::Trust trust;
    trust.target = data[0] & 1 ? platform::Trust::Target::Folder : platform::Trust::Target::File;
    trust.stickyAbove = data[0] & 2;
    trust.stickyTarget = data[0] & 4;
    trust.mayBeMissing = data[0] & 8;
    QByteArray path = QFile::encodeName(tree->path());
    for (size_t i = 1; i < size && i < 24; ++i)
        path += '/' + QByteArray(names[data[i] % std::size(names)]);
    const QString written = QFile::decodeName(path);
    struct stat st;
    const bool exists = ::stat(path.constData(), &st) == 0;
    if (platform::checkRootOnly(written, trust)) {
        if (exists) {
            FUZZ_CHECK(rootAloneDecides(path, trust.stickyAbove || trust.stickyTarget));
            FUZZ_CHECK(trust.target == platform::Trust::Target::File ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode));
        } else {
            FUZZ_CHECK(trust.mayBeMissing);
        }
    }
    if (platform::checkPlainFile(written))
        FUZZ_CHECK(exists && S_ISREG(st.st_mode));
    return 0;
}
