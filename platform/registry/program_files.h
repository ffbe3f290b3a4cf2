#pragma once

#include <QString>

namespace platform {

// The file that plays a Windows file's role here: "dbodbc9.dll" is
// "libdbodbc9.so", "rteng9.exe" is "rteng9".
QString platformFileName(const QString &windowsName);
// folder + "/" + the platform name of windowsName.
QString platformFile(const QString &folder, const QString &windowsName);

// A program with its switches, the program quoted when its path holds a blank
// so the driver does not cut it there.
QString commandLine(const QString &program, const QString &switches);

} // namespace platform
