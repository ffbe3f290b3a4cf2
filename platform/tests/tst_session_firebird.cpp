/*
 * Checks Session against a real Firebird server and against local sockets that refuse or stay
 * silent. Test data is set up over a second, automatically committing session, which also serves
 * to see what the session under test has really committed. Cancelling is driven by a waiter whose
 * callback says when to give up. Two cases concern the end of a whole process, so they start this
 * same program again with a mode argument, and main then plays the child instead of running the
 * tests. The parent judges the child by its exit status and code.
 */
#include "platform/odbc/driver_call.h"
#include "platform/odbc/session.h"
#include "tests/support/loopback.h"
#include "tests/support/servers.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

using platform::Session;
using platform::SessionConfig;
using testsupport::CancellingWaiter;
using testsupport::LoopbackSocket;
using namespace Qt::StringLiterals;

namespace {

// A "JFireBird" profile's session, as the manager sets it.
void useFirebird(Session &s, const QString &hostPort, const QString &path, const QString &user,
                 const QString &password)
{
    // User and password go into properties of their own and do not appear in the URL. An absolute
    // path keeps its leading slash, so "/x.fdb" gives two slashes after the port.
    s.properties.dbms = u"JDBC"_s;
    s.properties.dbParm = u"Driver='org.firebirdsql.jdbc.FBDriver',URL='jdbc:firebirdsql://%1/%2'"_s.arg(hostPort, path);
    s.properties.logId = user;
    s.properties.logPass = password;
}

QString serverHostPort()
{
    // With the variables unset this is just a colon, so the cases that need the server call
    // NORVIX_REQUIRE_FIREBIRD before they get here.
    return qEnvironmentVariable("NORVIX_FB_HOST") + u':' + qEnvironmentVariable("NORVIX_FB_PORT");
}

// Connects s to the test server's erp.fdb; the error text, empty once connected.
QString connectToServer(Session &s, bool autoCommit = false)
{
    s.properties.autoCommit = autoCommit;
    useFirebird(s, serverHostPort(), qEnvironmentVariable("NORVIX_FB_DB"), qEnvironmentVariable("NORVIX_FB_USER"),
                qEnvironmentVariable("NORVIX_FB_PASSWORD"));
    s.connect();
    return s.sqlErrText();
}

// A table of the test's own in erp.fdb, dropped at the end.
class OwnTable
{
public:
    // The process id keeps runs at the same time apart: kind "cancel" in process 4711 gives
    // norvix_cancel_4711.
    explicit OwnTable(const char *kind)
        : name(u"norvix_%1_%2"_s.arg(QLatin1String(kind)).arg(QCoreApplication::applicationPid()))
    {
        // Automatic commit makes the new table visible to other connections at once. If this
        // connect fails, so does the create after it, and error() reports that.
        connectToServer(m_admin, true);
        m_admin.executeImmediate(u"create table %1 (n integer primary key)"_s.arg(name));
    }
    // Declare the table before the sessions that use it. Locals are destroyed in reverse order, so
    // those sessions are gone when the drop runs and hold no transaction on the table.
    ~OwnTable() { m_admin.executeImmediate(u"drop table "_s + name); }
    // The text of the last statement run on the table's own connection, so it is to be asked right
    // after construction to learn whether the create worked.
    QString error() const { return m_admin.sqlErrText(); }
    QStringList countAndSum()
    {
        QString count, sum;
        // This connection sees the committed rows of others only. On an empty table the sum is
        // NULL and reads as an empty string, so the result is "0" and "".
        m_admin.selectOneRow(u"select count(*), sum(n) from "_s + name, {&count, &sum});
        return {count, sum};
    }
    const QString name;

private:
    Session m_admin;
};

} // namespace

// The session over Firebird's own client against the loopback server of
// scripts/start-servers, reached as a "JFireBird" profile reaches it.
class TestSessionFirebird : public QObject
{
    Q_OBJECT

private slots:
    void connectsAndRuns();
    void failedStatementUndoesOnlyItself();
    void longStatementIsCancelled();
    void passwordWithSpecialCharacters();
    void connectFailures_data();
    void connectFailures();
    void endsWhileAnAttachIsPending();
    void terminatesAfterAnAttach();
};

void TestSessionFirebird::connectsAndRuns()
{
    NORVIX_REQUIRE_FIREBIRD();
    Session s;
    QCOMPARE(connectToServer(s), QString());
    QCOMPARE(s.sqlCode(), 0L);
    QString version, name;
    s.selectOneRow(u"select db_version , db_name from sys_dbinfo "_s, {&version, &name});
    QCOMPARE(s.sqlErrText(), QString());
    QCOMPARE((QStringList{version, name}), (QStringList{u"V5.1.0"_s, u"测试库"_s}));
    // No row has this name, so the update reports 100 and the content of the table stays as it is.
    s.executeImmediate(u"update sys_dbinfo set db_name = 'x' where db_name = 'y'"_s);
    QCOMPARE(s.sqlCode(), 100L);
    s.selectOneRow(u"select db_name from sys_dbinfo where db_name = 'y'"_s, {&name});
    QCOMPARE(s.sqlCode(), 100L);
    // The select that found nothing left the value from the earlier query in place.
    QCOMPARE(name, u"测试库"_s);
    // A null receiver skips its column but still counts, so three columns match three receivers.
    // The decimal keeps its trailing zero as "2.50".
    s.selectOneRow(u"select 1, 2.50, cast('2024-02-29 13:05:01' as timestamp) from rdb$database"_s,
                   {&version, &name, nullptr});
    QCOMPARE((QStringList{version, name}), (QStringList{u"1"_s, u"2.50"_s}));
    s.executeImmediate(u"selec 1"_s);
    QCOMPARE(s.sqlCode(), -1L);
    // After the state come the client's numeric code and then its messages, one to a line.
    QCOMPARE(s.sqlErrText(), u"SQLSTATE=42000\nGDS=335544569\nDynamic SQL Error\nSQL error code = -104\n"
                             "Token unknown - line 1, column 1\nselec"_s);
    s.disconnect();
    QCOMPARE(s.sqlCode(), 0L);
    QVERIFY(!s.isConnected());
}

// In the console's open transaction a failed statement undoes only itself;
// the commit at disconnect keeps the others.
void TestSessionFirebird::failedStatementUndoesOnlyItself()
{
    NORVIX_REQUIRE_FIREBIRD();
    OwnTable table("rollback");
    QCOMPARE(table.error(), QString());
    Session s;
    QCOMPARE(connectToServer(s), QString());
    // Each failure stands between or after inserts that must survive: a duplicate key, a statement
    // that does not parse and a division by zero at run time. The keys kept are 1, 2 and 3.
    const QList<std::pair<QString, long>> statements{
        {u"insert into %1 values (1)"_s, 0},
        {u"insert into %1 values (1)"_s, -1}, // the key is taken
        {u"insert into %1 values (2)"_s, 0},
        {u"selec 1 from %1"_s, -1},
        {u"insert into %1 values (3)"_s, 0},
        {u"update %1 set n = n / 0"_s, -1},
    };
    for (const auto &[statement, code] : statements) {
        s.executeImmediate(statement.arg(table.name));
        QVERIFY2(s.sqlCode() == code, qPrintable(statement + u' ' + s.sqlErrText()));
    }
    QCOMPARE(table.countAndSum(), (QStringList{u"0"_s, QString()})); // nothing committed yet
    s.disconnect();
    QCOMPARE(s.sqlCode(), 0L);
    // Three rows with the sum 1 + 2 + 3 = 6. Losing the open work at a failure would give fewer
    // rows.
    QCOMPARE(table.countAndSum(), (QStringList{u"3"_s, u"6"_s}));
}

// A statement of minutes is cancelled in the server at once; it fails alone
// and the session takes the next one.
void TestSessionFirebird::longStatementIsCancelled()
{
    NORVIX_REQUIRE_FIREBIRD();
    OwnTable table("cancel");
    Session s;
    QCOMPARE(connectToServer(s), QString());
    s.executeImmediate(u"insert into %1 values (10)"_s.arg(table.name));
    QCOMPARE(s.sqlCode(), 0L);

    QElapsedTimer running;
    QElapsedTimer givenUp;
    // Called repeatedly while the statement runs. The first call starts the clock, the calls
    // within the next 300 ms let the server get on with the work, and the one after that answers
    // true, which asks for the cancel and starts the second clock.
    CancellingWaiter waiter([&] {
        if (!running.isValid())
            running.start();
        if (running.elapsed() < 300)
            return false;
        givenUp.start();
        return true;
    });
    s.setWaiter(&waiter);
    // Some 2,000,000,000 rounds: minutes of work.
    s.executeImmediate(u"execute block as declare i bigint = 0; begin while (i < 2000000000) do i = i + 1; end"_s);
    // Taken before anything else, so it covers just the time from giving up to the return of the
    // call.
    const qint64 afterGivingUp = givenUp.elapsed();
    QCOMPARE(waiter.shown, u"正在执行 …"_s);
    QCOMPARE(s.sqlCode(), -1L);
    QCOMPARE(s.sqlErrText(), u"SQLSTATE=HY008\nGDS=335544794\noperation was cancelled"_s);
    QVERIFY(s.isConnected());
    // Five seconds is far less than the loop would need, so a pass means that the server stopped
    // the work and the session did not wait for its end.
    QVERIFY2(afterGivingUp < 5000, qPrintable(u"%1 ms"_s.arg(afterGivingUp)));

    // The 300 ms are long over, so with this waiter still set the next statement could be given up
    // the first time it is asked.
    s.setWaiter(nullptr);
    s.executeImmediate(u"insert into %1 values (20)"_s.arg(table.name));
    QCOMPARE(s.sqlErrText(), QString());
    s.disconnect();
    // 10 from before the cancel and 20 from after it, which shows that the cancel did not roll
    // back the open transaction.
    QCOMPARE(table.countAndSum(), (QStringList{u"2"_s, u"30"_s}));
}

// A login whose password holds what needs care in a connection string
// reaches the server unchanged: the client takes it apart from the database.
void TestSessionFirebird::passwordWithSpecialCharacters()
{
    NORVIX_REQUIRE_FIREBIRD();
    // In capitals because Firebird folds unquoted names to upper case and current_user returns
    // them that way, which the comparison below relies on.
    const QString user = u"NORVIX_ODD_%1"_s.arg(QCoreApplication::applicationPid());
    // Holds blanks at both ends, a semicolon, both braces, an equals sign and a quote.
    const QString password = u" p;w}d {x='y "_s;
    Session admin;
    QCOMPARE(connectToServer(admin, true), QString());
    // The password stands in a quoted SQL literal here, so its quote is doubled. The session gets
    // the plain form.
    admin.executeImmediate(
        u"create user %1 password '%2' using plugin Srp"_s.arg(user, QString(password).replace(u"'"_s, u"''"_s)));
    QCOMPARE(admin.sqlErrText(), QString());
    // Set up once the user exists, so it is dropped even when a later check ends the case early.
    const auto dropUser = qScopeGuard([&] { admin.executeImmediate(u"drop user %1 using plugin Srp"_s.arg(user)); });

    Session s;
    useFirebird(s, serverHostPort(), qEnvironmentVariable("NORVIX_FB_DB"), user, password);
    s.connect();
    QCOMPARE(s.sqlErrText(), QString());
    QString current;
    s.selectOneRow(u"select current_user from rdb$database"_s, {&current});
    QCOMPARE(current, user);
    s.disconnect();
    QCOMPARE(s.sqlCode(), 0L);
}

void TestSessionFirebird::connectFailures_data()
{
    // Stands in the data function because the rows are built from the server's variables.
    NORVIX_REQUIRE_FIREBIRD();
    QTest::addColumn<int>("listening"); // -1: the test server; 0: a refusing port; 1: a silent server
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");
    const QString db = qEnvironmentVariable("NORVIX_FB_DB");
    const QString password = qEnvironmentVariable("NORVIX_FB_PASSWORD");
    QTest::newRow("wrong password") << -1 << db << u"wrong-"_s + password
                                    << u"SQLSTATE=28000\nGDS=335544472\nYour user name and password are not defined. "
                                       "Ask your database administrator to set up a Firebird login."_s;
    QTest::newRow("missing database file")
        << -1 << u"/nonexistent/norvix.fdb"_s << password
        << u"SQLSTATE=08001\nGDS=335544344\nI/O error during \"open\" operation for file \"/nonexistent/norvix.fdb\"\n"
           "Error while trying to open file\nNo such file or directory"_s;
    QTest::newRow("refused port") << 0 << db << password
                                  << u"SQLSTATE=08006\nGDS=335544721\nUnable to complete network request to host "
                                     "\"127.0.0.1\".\nFailed to establish a connection."_s;
    QTest::newRow("silent server") << 1 << db << password
                                   << u"SQLSTATE=08004\nGDS=335544421\nconnection rejected by remote interface"_s;
}

void TestSessionFirebird::connectFailures()
{
    QFETCH(int, listening);
    QFETCH(QString, path);
    QFETCH(QString, password);
    QFETCH(QString, error);
    // Made for every row, but its port is used only when listening is 0 or 1. It has to live until
    // connect returns, since it is the other end of the connection.
    const LoopbackSocket socket(listening == 1);
    const QString hostPort = listening < 0 ? serverHostPort() : u"127.0.0.1:%1"_s.arg(socket.port());
    SessionConfig config;
    config.loginTimeoutSeconds = 2; // what ends the wait for a silent server
    Session s(config);
    useFirebird(s, hostPort, path, qEnvironmentVariable("NORVIX_FB_USER"), password);
    s.connect();
    QCOMPARE(s.sqlCode(), -1L);
    QCOMPARE(s.sqlErrText(), error);
    QVERIFY(!s.isConnected());
}

// A child gives an attach to a silent server up and ends while the client
// still waits in it.
void TestSessionFirebird::endsWhileAnAttachIsPending()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this very program, and main recognises the mode by its single argument.
    child.start(QCoreApplication::applicationFilePath(), {u"--attach-then-end"_s});
    QVERIFY(child.waitForFinished(-1));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // 7 is the code main passes to endIfConnectsRunning. A child that got no failed connect ends
    // with 1, and one whose call came back ends with 2.
    QCOMPARE(child.exitCode(), 7);
}

// The client takes SIGTERM over at its first attach; the session gives it back.
void TestSessionFirebird::terminatesAfterAnAttach()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {u"--attach-then-terminate"_s});
    QVERIFY(child.waitForFinished(-1));
    // On Unix QProcess reports death by a signal as a crash. If the client still held the signal,
    // the child would run on and end normally.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
}

int main(int argc, char *argv[])
{
    const QByteArray mode = argc == 2 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--attach-then-end" || mode == "--attach-then-terminate") {
        const bool end = mode == "--attach-then-end";
        // To end with an attach pending the child needs a silent server. To terminate it needs a
        // refusing one, so that the attach finishes by itself.
        const LoopbackSocket socket(end);
        SessionConfig config;
        // Long enough that the login timeout does not end the pending attach before the child
        // does.
        config.loginTimeoutSeconds = 600;
        Session s(config);
        // Gives up the first time it is asked. It is set in the first mode only, while the other
        // waits for the refusal.
        CancellingWaiter waiter([] { return true; });
        if (end)
            s.setWaiter(&waiter);
        useFirebird(s, u"127.0.0.1:%1"_s.arg(socket.port()), u"/x.fdb"_s, u"u"_s, u"p"_s);
        s.connect();
        // Both modes expect the connect to fail, and any other code means the child did not reach
        // the state it is to end from.
        if (s.sqlCode() != -1)
            return 1;
        // With the default action back in place the process dies here and the lines below are not
        // reached.
        if (!end)
            std::raise(SIGTERM);
        platform::endIfConnectsRunning(7); // the client still holds its thread
        return 2;
    }
    // Made after the child modes have returned, so the child runs without an application object.
    QCoreApplication app(argc, argv);
    TestSessionFirebird test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_session_firebird.moc"
