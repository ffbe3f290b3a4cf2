#pragma once

#include <QString>

namespace platform {
class Dialogs;
class Registry;
class RegistryBatch;
} // namespace platform

namespace stowa {

// The registry key of the data source name ("...\ODBC.INI\" + name).
QString dataSourceKey(const QString &name);
// The registry key of a driver entry ("...\ODBCINST.INI\" + driver).
QString driverKey(const QString &driver);

// The file that plays a Windows file's role here: "dbodbc9.dll" is
// "libdbodbc9.so", "rteng9.exe" is "rteng9".
QString platformFileName(const QString &windowsName);
// folder + "/" + the platform name of windowsName.
QString platformFile(const QString &folder, const QString &windowsName);

// A program with its switches, the program quoted when its path holds a blank
// so the driver does not cut it there.
QString commandLine(const QString &program, const QString &switches);

// Tells the user when name cannot be a data-source name; false then.
bool acceptDataSourceName(platform::Dialogs &dialogs, const QString &name);

// Commits the writes of one registration and tells the user how it went:
// "数据库 <name> 加载成功." only when every write landed.
bool commitLoad(platform::Registry &registry, platform::Dialogs &dialogs,
                const platform::RegistryBatch &batch, const QString &name);

} // namespace stowa
