#include "platform/registry/odbc_keys.h"

using namespace Qt::StringLiterals;

namespace platform {

QString dataSourceKey(const QString &name)
{
    return u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\"_s + name;
}

QString driverKey(const QString &driver)
{
    return u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\"_s + driver;
}

QString toolsKey()
{
    return u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane"_s;
}

bool sameIniName(const QString &a, const QString &b)
{
    // QByteArray folds ASCII letters only.
    return a.toUtf8().toLower() == b.toUtf8().toLower();
}

} // namespace platform
