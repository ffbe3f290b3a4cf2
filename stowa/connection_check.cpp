/*
 * Fills in a health check entry with the same connection parameters and probe query that
 * connectDataSource uses, without connecting itself.
 */
#include "stowa/connection_check.h"

#include "platform/settings.h"
#include "stowa/connection_test.h"

using namespace Qt::StringLiterals;

namespace stowa {

platform::health::Entry dataSourceCheck(const platform::Settings &settings, const QString &name, const QString &dbType)
{
    platform::health::Entry e;
    e.name = name;
    e.properties.dbms = u"ODBC"_s;
    e.properties.dbParm = connectionParameters(settings, name, dbType);
    e.config = settings.sessionConfig();
    e.systemDataSourcesOnly = true;
    // Keep this identical to the query in connectDataSource, or check and test could disagree.
    e.probeQuery = u"select db_name , db_mdbversion from sys_sysinfo "_s;
    e.probeEmpty = u"未找到相关数据库信息."_s;
    return e;
}

} // namespace stowa
