/*
 * Connects a Session to a LoginRecorder for each row of a table and compares what the server saw
 * with what was entered. The route of a row decides which protocol the recorder speaks and how the
 * values are packed into the session's properties. The recorder has to be listening before the
 * properties are built, because its port goes into them. The data source rows share one sandbox,
 * where they write their odbc.ini.
 */
#include "login_recorder.h"
#include "platform/odbc/session.h"
#include "tests/support/sandbox.h"

#include <QTest>

#include <memory>

using platform::Session;
using Login = LoginRecorder::Login;
using Protocol = LoginRecorder::Protocol;
using namespace Qt::StringLiterals;

namespace {

const QString kTds = u"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"_s;
const QString kPostgres = u"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so"_s;

// How a row reaches the server.
enum class Route {
    SqlServer, // the SQL Native Client interface: FreeTDS, TDS 7.4
    Jdbc, // JDBC PostgreSQL: psqlodbc
    TdsDataSource, // ODBC on a FreeTDS data source with Server= and Port=
    PostgresDataSource, // ODBC on a psqlodbc data source
};

// Doubles single quotes, because the callers put the value between single quotes in dbParm: p'w
// becomes p''w and does not end the literal.
QString quoted(const QString &value)
{
    return QString(value).replace(u'\'', u"''"_s);
}

} // namespace

Q_DECLARE_METATYPE(Route)

// Values typed into the profile form, through the real FreeTDS and psqlodbc
// drivers to a stand-in server that records the login it receives: every
// value arrives as typed, on the port given, or the connect is refused
// before any driver sees it.
class TestDriverValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void values_data();
    void values();

private:
    std::unique_ptr<testsupport::Sandbox> m_box;
};

void TestDriverValues::initTestCase()
{
    Session::useSystemDataSourcesOnly();
    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
}

void TestDriverValues::values_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("refusal"); // empty: the values must arrive

    const auto row = [](const char *name, Route route, const QString &user, const QString &password,
                        const QString &database, const QString &refusal = {}) {
        QTest::newRow(name) << route << user << password << database << refusal;
    };
    row("tds plain", Route::SqlServer, u"sa"_s, u"pw"_s, u"erp"_s);
    // Between braces this password would read {};PORT=5999;x={}: the value would end at once and a
    // PORT attribute would follow it.
    row("tds password moving the port", Route::SqlServer, u"sa"_s, u"};PORT=5999;x={"_s, u"erp"_s,
        u"SQLSTATE=08001\n登陆密码不能包含 } 字符"_s);
    row("tds password naming a dump file", Route::SqlServer, u"sa"_s, u"};DumpFile=/tmp/q;b="_s, u"erp"_s,
        u"SQLSTATE=08001\n登陆密码不能包含 } 字符"_s);
    row("tds database moving the port", Route::SqlServer, u"sa"_s, u"pw"_s, u"a};PORT=5999;x={"_s,
        u"SQLSTATE=08001\n数据库名称不能包含 } 字符"_s);
    row("tds user with brace", Route::SqlServer, u"s}a"_s, u"pw"_s, u"erp"_s,
        u"SQLSTATE=08001\n登陆用户不能包含 } 字符"_s);
    row("tds semicolons and blanks", Route::SqlServer, u" us;er "_s, u"p;w=x"_s, u"d;b"_s);
    row("tds opening brace", Route::SqlServer, u"{sa"_s, u"{pw"_s, u"{erp"_s);
    row("tds chinese", Route::SqlServer, u"用户"_s, u"密码"_s, u"销售"_s);
    row("postgres plain", Route::Jdbc, u"sa"_s, u"pw"_s, u"erp"_s);
    // The closing brace that the SqlServer route refuses in a password has to arrive unchanged on
    // this one.
    row("postgres password moving the port", Route::Jdbc, u"sa"_s, u"a};PORT=5999;x={"_s, u"erp"_s);
    row("postgres password with blanks and quote", Route::Jdbc, u"sa"_s, u" p'w "_s, u"erp"_s);
    row("postgres user moving the port", Route::Jdbc, u"a;PORT=5999"_s, u"pw"_s, u"erp"_s,
        u"SQLSTATE=08001\n登陆用户不能包含 ; 字符"_s);
    row("postgres user in braces", Route::Jdbc, u"{sa}"_s, u"pw"_s, u"erp"_s,
        u"SQLSTATE=08001\n登陆用户不能包含 { 字符"_s);
    row("postgres database with attribute", Route::Jdbc, u"sa"_s, u"pw"_s, u"erp;PORT=5999"_s,
        u"SQLSTATE=08001\n数据库名称不能包含 ; 字符"_s);
    row("postgres blanks and equals", Route::Jdbc, u" s=a "_s, u"pw"_s, u" erp "_s);
    row("postgres chinese", Route::Jdbc, u"用户"_s, u"密码"_s, u"销售"_s);
    row("tds data source", Route::TdsDataSource, u"sa"_s, u"pw"_s, u"erp"_s);
    row("tds data source, password with brace", Route::TdsDataSource, u"sa"_s, u"};PORT=5999;x={"_s, u"erp"_s);
    row("postgres data source", Route::PostgresDataSource, u"sa"_s, u"pw"_s, u"erp"_s);
    // The semicolon that the Jdbc route refuses in a user name has to arrive through a data
    // source.
    row("postgres data source, user with attribute", Route::PostgresDataSource, u"a;PORT=5999"_s,
        u"p}w"_s, u"erp"_s);
}

void TestDriverValues::values()
{
    QFETCH(Route, route);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, database);
    QFETCH(QString, refusal);

    const bool tds = route == Route::SqlServer || route == Route::TdsDataSource;
    LoginRecorder server(tds ? Protocol::Tds : Protocol::Postgres);
    QVERIFY(server.isListening());
    const QString port = QString::number(server.port());

    platform::SessionConfig config;
    config.tdsDriver = kTds;
    config.postgresDriver = kPostgres;
    Session s(config);
    s.properties.logId = user;
    s.properties.logPass = password;
    switch (route) {
    case Route::SqlServer:
        s.properties.dbms = u"SNC SQL Native Client(OLE DB)"_s;
        s.properties.serverName = u"127.0.0.1,"_s + port;
        s.properties.dbParm = u"Database='"_s + quoted(database) + u'\'';
        break;
    case Route::Jdbc:
        s.properties.dbms = u"JDBC"_s;
        s.properties.dbParm = u"Driver='org.postgresql.Driver',URL='jdbc:postgresql://127.0.0.1:"_s + port + u'/'
            + quoted(database) + u'\'';
        break;
    case Route::TdsDataSource:
    case Route::PostgresDataSource: {
        // A name of its own per row: the driver manager keeps what it read for a while.
        static int rows = 0;
        const QString name = u"erp"_s + QString::number(++rows);
        // The placeholders are numbered in the order of the arg() call, not of the text. One call
        // with four strings replaces them in a single pass, so a %1 inside a value would stay as
        // it is.
        const QString dataSource = tds ? u"[%4]\nDriver=%1\nServer=127.0.0.1\nPort=%2\nTDS_Version=7.4\nDatabase=%3\n"_s
                                       : u"[%4]\nDriver=%1\nServername=127.0.0.1\nPort=%2\nDatabase=%3\n"_s;
        QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s, dataSource.arg(tds ? kTds : kPostgres, port, database, name).toUtf8()));
        s.properties.dbms = u"ODBC"_s;
        // Single quotes are the only characters escaped here. The password };PORT=5999;x={ gives
        // PWD=};PORT=5999;x={ in this string, and the row still expects it to arrive whole.
        s.properties.dbParm = u"ConnectString='DSN=%1;UID=%2;PWD=%3'"_s.arg(name, quoted(user), quoted(password));
        break;
    }
    }
    s.connect();
    // Both outcomes end in -1, so this proves little by itself; the recorded logins and the error
    // text tell them apart.
    QCOMPARE(s.sqlCode(), -1L); // the stand-in hangs up after the login
    const QList<Login> logins = server.stop();
    if (!refusal.isEmpty()) {
        QCOMPARE(s.sqlErrText(), refusal);
        QCOMPARE(logins, QList<Login>());
        return;
    }
    // Exactly one login is expected, so a repeated attempt fails the row too. The inner
    // parentheses keep the commas between the braces from splitting the macro's arguments.
    QCOMPARE(logins, QList<Login>{(Login{user, password, database})});
    // The error text must not reveal the password. contains() is true for an empty string, so a
    // row that gets this far needs a password that is not empty.
    QVERIFY(!s.sqlErrText().contains(password));
}

QTEST_GUILESS_MAIN(TestDriverValues)
#include "tst_driver_values.moc"
