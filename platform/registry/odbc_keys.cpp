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

QString applicationsKey()
{
    return toolsKey() + u"\\models"_s;
}

bool sameIniName(QStringView a, QStringView b)
{
    // The same characters in the same places, ASCII letters in either case:
    // no copy, as the list compares every data source's name this way.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y && (x >= 0x80 || y >= 0x80 || QChar::toLower(x) != QChar::toLower(y)))
            return false;
    }
    return true;
}

QString iniNameKey(QStringView name)
{
    QString key = name.toString();
    for (QChar &c : key)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() | 0x20);
    return key;
}

} // namespace platform
