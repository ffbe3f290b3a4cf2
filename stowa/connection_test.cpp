/*
 * Connects a session to a named data source and then probes it for the database's name and
 * version. The type decides the user name, and the outcome carries separate codes for connecting
 * and probing.
 */
#include "stowa/connection_test.h"

#include "platform/odbc/connection_string.h"
#include "platform/registry/odbc_keys.h"
#include "platform/registry/registry.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"

using namespace Qt::StringLiterals;

namespace stowa {

// A missing value gives an empty string. Upper case matters because connectionParameters compares
// with "FDB" exactly.
QString dataSourceType(platform::Registry &registry, const QString &name)
{
    return registry.getString(platform::dataSourceKey(name), u"dbTYPE"_s)
        .value_or(QString())
        .toUpper();
}

QString connectionParameters(const platform::Settings &settings, const QString &name, const QString &dbType)
{
    const QString user = dbType == u"FDB" ? settings.loaderFirebirdUser() : settings.loaderDatabaseUser();
    return platform::odbcConnectParameters(name, user, settings.loaderPassword());
}

ConnectOutcome connectDataSource(platform::Session &session, const platform::Settings &settings,
                                 const QString &name, const QString &dbType)
{
    session.properties.dbms = u"ODBC"_s;
    session.properties.autoCommit = false;
    session.properties.dbParm = connectionParameters(settings, name, dbType);
    // Whatever was left connected elsewhere goes first; a session that was
    // not connected is no reason to stop.
    session.disconnect();
    session.connect();

    ConnectOutcome outcome;
    // Has to be copied before the probe, which sets sqlCode anew.
    outcome.code = session.sqlCode();
    if (outcome.code != 0) {
        outcome.errorText = session.sqlErrText();
        return outcome;
    }
    session.selectOneRow(u"select db_name , db_mdbversion from sys_sysinfo "_s, {&outcome.name, &outcome.version});
    // With code 0 and a probeCode other than 0, the connection stands but the probe did not
    // succeed.
    outcome.probeCode = session.sqlCode();
    return outcome;
}

} // namespace stowa
