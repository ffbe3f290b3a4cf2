/*
 * Checks how a profile becomes the properties of a database session, and what the ODBC layer then
 * hands to the driver. applySessionRule overwrites some properties, chosen by server type, and
 * leaves the others as they were, so the order of calls matters on a session that is used twice.
 * One table starts from marked old values to show what a type touches, one applies two profiles in
 * a row, and one follows quoted values through connectTarget.
 */
#include "platform/odbc/connection_string.h"
#include "platform/odbc/session.h"
#include "tethra/profile_store.h"
#include "tethra/session_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;
using platform::SessionProperties;
using tethra::Profile;

namespace {

// The properties as one list, so a table row can state them all:
// interface, server, database, login, password, automatic commit, parameters.
QStringList properties(const SessionProperties &p)
{
    // The order has to match the expected lists. QCOMPARE reports the first differing index, so
    // index 2 points to the database.
    return {p.dbms, p.serverName, p.database, p.logId, p.logPass, p.autoCommit ? u"on"_s : u"off"_s, p.dbParm};
}

// What an earlier attempt may have left in every property.
SessionProperties leftOver()
{
    SessionProperties p;
    p.dbms = u"old dbms"_s;
    p.serverName = u"old server"_s;
    p.database = u"old database"_s;
    p.logId = u"old user"_s;
    p.logPass = u"old password"_s;
    // Starts as on, so an expected off shows that the rule itself switched it.
    p.autoCommit = true;
    p.dbParm = u"old parameters"_s;
    return p;
}

} // namespace

class TestSessionRules : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void carryOver_data();
    void carryOver();
    void quotedValuesReachTheDriverWhole_data();
    void quotedValuesReachTheDriverWhole();
};

void TestSessionRules::rules_data()
{
    QTest::addColumn<Profile>("form"); // type, user, password, server, database
    QTest::addColumn<QStringList>("expected");

    const auto row = [](const char *name, const Profile &form, const QStringList &expected) {
        QTest::newRow(name) << form << expected;
    };
    // Profile holds user and password before server and database, while the expected lists have
    // server and database first.
    const Profile f{{}, u"sa"_s, u"pw"_s, u"srv01"_s, u"erp"_s};
    const auto with = [&f](const QString &type) { Profile p = f; p.serverType = type; return p; };
    // The native interfaces take server, login and password as properties, but the database
    // differs: Oracle leaves the old one, SQL writes it into the parameters, Sybase sets the
    // property. The parameters are replaced even when the type has none, so old ones do not
    // survive.
    row("Oracle8i", with(u"Oracle8i"_s),
        {u"O84 Oracle8/8i (8.x.4+)"_s, u"srv01"_s, u"old database"_s, u"sa"_s, u"pw"_s, u"off"_s, u""_s});
    row("Oracle9i", with(u"Oracle9i"_s),
        {u"O90 Oracle9i (9.0.1)"_s, u"srv01"_s, u"old database"_s, u"sa"_s, u"pw"_s, u"off"_s, u""_s});
    row("SQL", with(u"SQL"_s),
        {u"SNC SQL Native Client(OLE DB)"_s, u"srv01"_s, u"old database"_s, u"sa"_s, u"pw"_s, u"off"_s,
         u"Database='erp'"_s});
    row("Sybase", with(u"Sybase"_s),
        {u"SYC Adaptive Server Enterprise"_s, u"srv01"_s, u"erp"_s, u"sa"_s, u"pw"_s, u"off"_s, u""_s});
    // For the ODBC types the whole login travels in ConnectString, with the database field as data
    // source name. The form's server is not used, and the session's own server and login keep
    // their old values. An empty database gives DSN= and is not rejected here.
    row("SybaseASE12.5", with(u"SybaseASE12.5"_s),
        {u"ODBC"_s, u"old server"_s, u"old database"_s, u"old user"_s, u"old password"_s, u"off"_s,
         u"ConnectString='DSN=erp;UID=sa;PWD=pw'"_s});
    row("ODBC", with(u"ODBC"_s),
        {u"ODBC"_s, u"old server"_s, u"old database"_s, u"old user"_s, u"old password"_s, u"off"_s,
         u"ConnectString='DSN=erp;UID=sa;PWD=pw'"_s});
    row("ODBC with empty DB", Profile{u"ODBC"_s, u"sa"_s, u"pw"_s, u"srv01"_s, u""_s},
        {u"ODBC"_s, u"old server"_s, u"old database"_s, u"old user"_s, u"old password"_s, u"off"_s,
         u"ConnectString='DSN=;UID=sa;PWD=pw'"_s});
    row("FireBird example", Profile{u"FireBird"_s, u"sa"_s, u""_s, u"srv01"_s, u"erpdb"_s},
        {u"ODBC"_s, u"old server"_s, u"old database"_s, u"old user"_s, u"old password"_s, u"off"_s,
         u"ConnectString='DSN=erpdb;UID=sa;PWD='"_s});
    // OLE DB and JDBC take the login from the properties, but server and database from the
    // parameters. The JDBC rows copy the server field whole into the URL, so a port such as the
    // one in srv01:1433 has to be typed with it.
    row("SQLOLE example", Profile{u"SQLOLE"_s, u"sa"_s, u"pw"_s, u"srv01"_s, u"erp"_s},
        {u"OLE DB"_s, u"old server"_s, u"old database"_s, u"sa"_s, u"pw"_s, u"off"_s,
         u"PROVIDER='SQLOLEDB',DATASOURCE='srv01',PROVIDERSTRING='database=erp'"_s});
    row("JMS-SQL example", Profile{u"JMS-SQL"_s, u"sa"_s, u"pw"_s, u"srv01:1433"_s, u"erp"_s},
        {u"JDBC"_s, u"old server"_s, u"old database"_s, u"sa"_s, u"pw"_s, u"off"_s,
         u"Driver='com.microsoft.sqlserver.jdbc.SQLServerDriver',URL='jdbc:sqlserver://srv01:1433;databasename=erp'"_s});
    row("JFireBird example", Profile{u"JFireBird"_s, u"sa"_s, u"pw"_s, u"srv01:3050"_s, u"C:/data/erp.fdb"_s},
        {u"JDBC"_s, u"old server"_s, u"old database"_s, u"sa"_s, u"pw"_s, u"off"_s,
         u"Driver='org.firebirdsql.jdbc.FBDriver',URL='jdbc:firebirdsql://srv01:3050/C:/data/erp.fdb'"_s});
    row("JPostgreSQL", with(u"JPostgreSQL"_s),
        {u"JDBC"_s, u"old server"_s, u"old database"_s, u"sa"_s, u"pw"_s, u"off"_s,
         u"Driver='org.postgresql.Driver',URL='jdbc:postgresql://srv01/erp'"_s});
    // A type without a rule of its own keeps the previous interface name, yet still sets server
    // and login and clears the parameters. Types are compared with case, so sql ends up here and
    // not under SQL.
    row("DB2", with(u"DB2"_s),
        {u"old dbms"_s, u"srv01"_s, u"old database"_s, u"sa"_s, u"pw"_s, u"off"_s, u""_s});
    row("type in other case", with(u"sql"_s),
        {u"old dbms"_s, u"srv01"_s, u"old database"_s, u"sa"_s, u"pw"_s, u"off"_s, u""_s});
    row("quote in SQL", Profile{u"SQL"_s, u"o'brien"_s, u"it's"_s, u"srv01"_s, u"e'rp"_s},
        {u"SNC SQL Native Client(OLE DB)"_s, u"srv01"_s, u"old database"_s, u"o'brien"_s, u"it's"_s, u"off"_s,
         u"Database='e''rp'"_s});
    // Two layers of quoting meet here. A semicolon would end the ODBC entry, so a;b is wrapped in
    // braces; the quote in o'brien is doubled because the whole string stands in single quotes.
    row("quote and semicolon in ODBC", Profile{u"ODBC"_s, u"o'brien"_s, u"a;b"_s, {}, u"erp"_s},
        {u"ODBC"_s, u"old server"_s, u"old database"_s, u"old user"_s, u"old password"_s, u"off"_s,
         u"ConnectString='DSN=erp;UID=o''brien;PWD={a;b}'"_s});
}

void TestSessionRules::rules()
{
    QFETCH(Profile, form);
    QFETCH(QStringList, expected);
    SessionProperties session = leftOver();
    tethra::applySessionRule(session, form);
    QCOMPARE(properties(session), expected);
}

void TestSessionRules::carryOver_data()
{
    QTest::addColumn<Profile>("first");
    QTest::addColumn<Profile>("second");
    QTest::addColumn<QStringList>("expected");
    // ODBC sets neither server nor login, so those of the SQL profile stay, while u2 and p2 appear
    // in ConnectString alone. The database is empty because neither type sets that property.
    QTest::newRow("SQL then ODBC") << Profile{u"SQL"_s, u"sa"_s, u"pw"_s, u"mss01"_s, u"erp"_s}
                                   << Profile{u"ODBC"_s, u"u2"_s, u"p2"_s, u"other"_s, u"DEMO"_s}
                                   << QStringList{u"ODBC"_s, u"mss01"_s, u""_s, u"sa"_s, u"pw"_s, u"off"_s,
                                                  u"ConnectString='DSN=DEMO;UID=u2;PWD=p2'"_s};
    // Sybase sets the database property and Oracle9i leaves it, so erp outlives the switch and x
    // goes unused.
    QTest::newRow("Sybase then Oracle9i") << Profile{u"Sybase"_s, u"sa"_s, u"pw"_s, u"syb01"_s, u"erp"_s}
                                          << Profile{u"Oracle9i"_s, u"scott"_s, u"tiger"_s, u"orcl"_s, u"x"_s}
                                          << QStringList{u"O90 Oracle9i (9.0.1)"_s, u"orcl"_s, u"erp"_s, u"scott"_s,
                                                         u"tiger"_s, u"off"_s, u""_s};
    QTest::newRow("DB2 first") << Profile{u"Other"_s, {}, {}, {}, {}} << Profile{u"DB2"_s, u"db2"_s, u"pw"_s, u"h"_s, u"d"_s}
                               << QStringList{u""_s, u"h"_s, u""_s, u"db2"_s, u"pw"_s, u"off"_s, u""_s};
}

void TestSessionRules::carryOver()
{
    QFETCH(Profile, first);
    QFETCH(Profile, second);
    QFETCH(QStringList, expected);
    SessionProperties session;
    tethra::applySessionRule(session, first);
    tethra::applySessionRule(session, second);
    QCOMPARE(properties(session), expected);
}

// Each field, quotes and all, is what the session hands to the driver.
void TestSessionRules::quotedValuesReachTheDriverWhole_data()
{
    QTest::addColumn<Profile>("form");
    QTest::addColumn<QString>("expected"); // the driver string, or data source|user|password
    QTest::newRow("ODBC") << Profile{u"ODBC"_s, u"o'brien"_s, u"it's;PWD=x"_s, {}, u"DEMO"_s}
                          << u"DEMO|o'brien|it's;PWD=x"_s;
    // The driver string takes server and port apart: db01,1433 becomes SERVER=db01;PORT=1433, and
    // the PostgreSQL row splits at the colon. Without a port, as in the SQLOLE row, there is no
    // PORT entry.
    QTest::newRow("SQL") << Profile{u"SQL"_s, u"sa"_s, u"pw"_s, u"db01,1433"_s, u"e'rp"_s}
                         << u"DRIVER={FreeTDS};SERVER=db01;PORT=1433;DATABASE=e'rp;UID=sa;PWD=pw;TDS_Version=7.4"_s;
    QTest::newRow("JPostgreSQL") << Profile{u"JPostgreSQL"_s, u"sa"_s, u"pw"_s, u"pg01:5432"_s, u"o'db"_s}
                                 << u"DRIVER={PostgreSQL Unicode};SERVER=pg01;PORT=5432;DATABASE=o'db;PROTOCOL=7.4-0;UID=sa;PWD=pw"_s;
    QTest::newRow("SQLOLE") << Profile{u"SQLOLE"_s, u"sa"_s, u"pw"_s, u"o'srv"_s, u"erp"_s}
                            << u"DRIVER={FreeTDS};SERVER=o'srv;DATABASE=erp;UID=sa;PWD=pw;TDS_Version=7.4"_s;
}

void TestSessionRules::quotedValuesReachTheDriverWhole()
{
    QFETCH(Profile, form);
    QFETCH(QString, expected);
    SessionProperties session;
    tethra::applySessionRule(session, form);
    const platform::ConnectTarget target = platform::connectTarget(session, platform::SessionConfig{});
    QCOMPARE(target.error, QString());
    // A data source arrives as three separate fields, another target as one string; joining the
    // three lets one column hold either.
    const QString got = target.kind == platform::ConnectTarget::Kind::DataSource
        ? QStringList{target.dataSource, target.user, target.password}.join(u'|')
        : target.connectionString;
    QCOMPARE(got, expected);
}

QTEST_APPLESS_MAIN(TestSessionRules)
#include "tst_session_rules.moc"
