/*
 * Derives Unix-style file names from Windows ones by suffix alone, without a look at the disk. The
 * suffix test ignores case, and a name with neither suffix stays as it is.
 */
#include "platform/registry/program_files.h"

using namespace Qt::StringLiterals;

namespace platform {

QString platformFileName(const QString &windowsName)
{
    if (windowsName.endsWith(u".dll"_s, Qt::CaseInsensitive))
        return u"lib"_s + windowsName.chopped(4) + u".so"_s;
    if (windowsName.endsWith(u".exe"_s, Qt::CaseInsensitive))
        return windowsName.chopped(4);
    return windowsName;
}

QString platformFile(const QString &folder, const QString &windowsName)
{
    return folder + u'/' + platformFileName(windowsName);
}

QString commandLine(const QString &program, const QString &switches)
{
    const QString quoted = program.contains(u' ') ? u'"' + program + u'"' : program;
    // The switches are appended as given, so they must bring their own leading blank.
    return quoted + switches;
}

} // namespace platform
