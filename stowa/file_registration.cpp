/*
 * Small helpers for registering a database file: deriving a name from a file name, resolving a
 * path through the platform layer and reporting a missing engine in a message box.
 */
#include "stowa/file_registration.h"

#include "platform/dialogs.h"
#include "platform/files.h"

using namespace Qt::StringLiterals;

namespace stowa {

QString nameBeforeFirstDot(const QString &fileName)
{
    // A leading dot gives an empty name as well: in ".db" it is at 0, and left(0) is empty.
    const qsizetype dot = fileName.indexOf(u'.');
    // left() of a negative count is the whole text; no "." means no name.
    return dot < 0 ? QString() : fileName.left(dot);
}

QString pathOnDisk(const QString &path)
{
    return platform::files::resolvePath(path);
}

void showEngineMissing(platform::Dialogs &dialogs, const QString &location, EngineHint hint)
{
    const QString advice = hint == EngineHint::ParameterFile
                               ? u"请确认数据库引擎是否存在, 或者检查参数文件stowa.ini中的设置是否正确."_s
                               : u"请确认数据库引擎是否存在."_s;
    dialogs.messageBox(u"提示"_s, u"数据库引擎位置: "_s + location + u"\n数据库加载失败, "_s + advice,
                       platform::Dialogs::Icon::StopSign);
}

} // namespace stowa
