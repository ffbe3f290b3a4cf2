#pragma once

#include <QString>

namespace platform {

// The registry key of a data source ("...\ODBC.INI\" + name); with an empty
// name, the key that holds them all.
QString dataSourceKey(const QString &name);
// The registry key of a driver entry ("...\ODBCINST.INI\" + driver).
QString driverKey(const QString &driver);

// The maker's key in the machine store, under which the tools and the
// product keep theirs (profiles, applications).
QString toolsKey();

} // namespace platform
