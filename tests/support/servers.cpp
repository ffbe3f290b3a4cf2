/*
 * Tells tests whether the servers they need are configured, judged by environment variables alone
 * without connecting, and prepares the product table on a session.
 */
#include "tests/support/servers.h"

#include "platform/odbc/session.h"

#include <QStringList>

namespace testsupport {

QByteArray missingServerFacts(std::initializer_list<const char *> names)
{
    QByteArrayList missing;
    for (const char *name : names)
        if (qEnvironmentVariableIsEmpty(name))
            missing.append(name);
    if (missing.isEmpty())
        return {};
    return "No server: " + missing.join(", ") + " not set (scripts/start-servers sets them).";
}

QString makeProductInfoTable(platform::Session &session)
{
    for (const char16_t *statement : {u"drop table if exists sys_dbinfo",
                                      u"create table sys_dbinfo (db_version varchar(20), db_name varchar(40))",
                                      u"insert into sys_dbinfo values ('15.0', '测试库')"}) {
        session.executeImmediate(QString::fromUtf16(statement));
        // Checked after each statement, so the first error ends the run and later statements
        // cannot hide it.
        if (!session.sqlErrText().isEmpty())
            return session.sqlErrText();
    }
    return {};
}

bool underCi()
{
    // Only the exact text "true" counts; "1" does not.
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

} // namespace testsupport
