#include "platform/process.h"

#include "platform/files.h"

#include <QProcess>

namespace platform {

bool startProgram(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return false;
    // A bare name is searched on PATH; a path is a file look-up like any other
    // and may differ in case from the disk.
    const bool isPath = program.contains(u'/') || program.contains(u'\\');
    // startDetached reports a failed exec, so a missing or non-executable
    // program gives false rather than silence.
    return QProcess::startDetached(isPath ? files::resolvePath(program) : program, arguments);
}

} // namespace platform
