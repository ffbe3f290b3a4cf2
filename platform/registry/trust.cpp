#include "platform/registry/trust.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace platform {
namespace {

bool onlyRootCanChangeChain(const QString &path, bool wantFile)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return false;
    for (QString entry = real;; entry = QFileInfo(entry).absolutePath()) {
        struct stat st;
        if (::stat(QFile::encodeName(entry).constData(), &st) != 0 || st.st_uid != 0)
            return false;
        if (entry == real && (wantFile ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode)))
            return false;
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)))
            return false;
        if (entry == QLatin1String("/"))
            return true;
    }
}

} // namespace

bool onlyRootCanChange(const QString &path)
{
    return onlyRootCanChangeChain(path, true);
}

bool onlyRootCanChangeFolder(const QString &path)
{
    return onlyRootCanChangeChain(path, false);
}

} // namespace platform
