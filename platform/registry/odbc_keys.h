#pragma once

#include <QString>

namespace platform {

// The registry key of a data source ("...\ODBC.INI\" + name); with an empty
// name, the key that holds them all.
QString dataSourceKey(const QString &name);
// The registry key of a driver entry ("...\ODBCINST.INI\" + driver).
QString driverKey(const QString &driver);
// Whether two names in odbc.ini are the same to the driver manager, which
// ignores the case of ASCII letters only.
bool sameIniName(QStringView a, QStringView b);
// The name with its ASCII letters in lower case: equal for names sameIniName
// takes for the same, so it can key a hash.
QString iniNameKey(QStringView name);

// The maker's key in the machine store, under which the tools and the
// product keep theirs (profiles, applications).
QString toolsKey();
// The product's applications below toolsKey: names only, nothing secret, so
// every user may read them.
QString applicationsKey();

} // namespace platform
