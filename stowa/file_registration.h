#pragma once

#include <QString>

namespace platform {
class Dialogs;
} // namespace platform

// What the SQL Anywhere and Access registrations share.
namespace stowa {

// The data-source name the window's own registrations give a file: its name
// before the first "." ("my.db.db" gives "my"); empty when it has no ".".
QString nameBeforeFirstDot(const QString &fileName);

// The spelling on disk of path, so the driver can open what we write.
QString pathOnDisk(const QString &path);

// What the engine-missing message suggests besides the engine itself.
enum class EngineHint { EngineOnly, ParameterFile };

// "数据库引擎位置: <location>" with the failure, the stop icon.
void showEngineMissing(platform::Dialogs &dialogs, const QString &location, EngineHint hint);

} // namespace stowa
