/*
 * Supplies the server type names the form offers, the one it starts with, and whether a type shows
 * the server field.
 */
#include "tethra/server_types.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tethra {

QStringList serverTypes()
{
    QStringList types{u"SQL"_s,        u"SQLOLE"_s,        u"JMS-SQL"_s, u"Sybase"_s,   u"SybaseASE12.5"_s,
                      u"Oracle8i"_s,   u"Oracle9i"_s,      u"DB2"_s,     u"FireBird"_s, u"JFireBird"_s,
                      u"JPostgreSQL"_s};
    std::sort(types.begin(), types.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return types;
}

QString initialServerType()
{
    // Must be one of serverTypes(), or ServerTypeBox would show it as a placeholder with no item
    // chosen.
    return u"SQL"_s;
}

bool showsServerField(const QString &serverType)
{
    return serverType != u"ODBC";
}

} // namespace tethra
