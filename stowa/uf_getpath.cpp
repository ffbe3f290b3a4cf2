/*
 * Cuts the running program's path at its last '/': "/opt/a/run" gives "/opt/a", a bare "run" gives
 * "".
 */
#include "stowa/uf_getpath.h"

#include "platform/files.h"

namespace stowa {

QString programFolderOf(const QString &programFile)
{
    const qsizetype separator = programFile.lastIndexOf(u'/');
    return separator < 0 ? QString() : programFile.left(separator);
}

QString uf_getpath()
{
    return programFolderOf(platform::files::programFile());
}

} // namespace stowa
