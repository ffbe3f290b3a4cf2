/*
 * Turns a profile into the session properties its server type needs. applySessionRule compares the
 * type exactly, chooses the interface, fills the login fields and ends with dbParm, the one text
 * property that is set or cleared for every type.
 */
#include "tethra/session_rules.h"

#include "platform/odbc/connection_string.h"
#include "platform/odbc/session.h"
#include "tethra/profile_store.h"

using namespace Qt::StringLiterals;

namespace tethra {

namespace {

// A field inside a quoted connection parameter: a quote stands doubled.
QString q(const QString &value)
{
    // Works on a copy: "O'Neil" becomes "O''Neil", so the quote does not end the parameter early.
    return QString(value).replace(u'\'', u"''"_s);
}

QString jdbc(const QString &driver, const QString &url)
{
    // The URL is quoted here as a whole, so callers put the form's fields into it as typed;
    // quoting them there too would double each quote twice.
    return u"Driver='"_s + driver + u"',URL='"_s + q(url) + u'\'';
}

} // namespace

void applySessionRule(platform::SessionProperties &session, const Profile &form)
{
    const QString &type = form.serverType;
    const auto is = [&type](const char16_t *name) { return type == QStringView(name); };
    // These three log in through the connection parameters, so logId, logPass and serverName are
    // left alone for them.
    const bool odbc = is(u"SybaseASE12.5") || is(u"ODBC") || is(u"FireBird");
    const bool jdbcType = is(u"JMS-SQL") || is(u"JFireBird") || is(u"JPostgreSQL");

    // The interface, for the types that choose it first.
    if (is(u"Oracle8i"))
        session.dbms = u"O84 Oracle8/8i (8.x.4+)"_s;
    else if (is(u"Oracle9i"))
        session.dbms = u"O90 Oracle9i (9.0.1)"_s;
    else if (is(u"SQL"))
        session.dbms = u"SNC SQL Native Client(OLE DB)"_s;
    else if (is(u"Sybase"))
        session.dbms = u"SYC Adaptive Server Enterprise"_s;
    else if (is(u"SybaseASE12.5") || is(u"ODBC"))
        session.dbms = u"ODBC"_s;
    else if (is(u"SQLOLE"))
        session.dbms = u"OLE DB"_s;
    // SQL, SQLOLE, the JDBC and the ODBC types carry the database in dbParm instead.
    if (is(u"Sybase"))
        session.database = form.database;

    // Then the rest of the type's row.
    if (is(u"FireBird"))
        session.dbms = u"ODBC"_s;
    else if (jdbcType)
        session.dbms = u"JDBC"_s;
    if (!odbc)
        session.logPass = form.password;
    // For SQLOLE and the JDBC types the server is part of dbParm.
    if (!odbc && !jdbcType && !is(u"SQLOLE"))
        session.serverName = form.server;
    if (!odbc)
        session.logId = form.user;
    session.autoCommit = false;

    // One branch runs for each type. For SQLOLE, server "db1" and database "sales" give
    // PROVIDER='SQLOLEDB',DATASOURCE='db1',PROVIDERSTRING='database=sales'. The last branch clears
    // the string, so that a type without parameters does not inherit those of an earlier attempt.
    if (odbc)
        session.dbParm = platform::odbcConnectParameters(form.database, form.user, form.password);
    else if (is(u"SQL"))
        session.dbParm = u"Database='"_s + q(form.database) + u'\'';
    else if (is(u"SQLOLE"))
        session.dbParm = u"PROVIDER='SQLOLEDB',DATASOURCE='"_s + q(form.server) + u"',PROVIDERSTRING='database="_s
            + q(form.database) + u'\'';
    else if (is(u"JMS-SQL"))
        session.dbParm = jdbc(u"com.microsoft.sqlserver.jdbc.SQLServerDriver"_s,
                              u"jdbc:sqlserver://"_s + form.server + u";databasename="_s + form.database);
    else if (is(u"JFireBird"))
        session.dbParm = jdbc(u"org.firebirdsql.jdbc.FBDriver"_s,
                              u"jdbc:firebirdsql://"_s + form.server + u'/' + form.database);
    else if (is(u"JPostgreSQL"))
        session.dbParm = jdbc(u"org.postgresql.Driver"_s,
                              u"jdbc:postgresql://"_s + form.server + u'/' + form.database);
    else
        session.dbParm.clear();
}

} // namespace tethra
