/*
 * Checks Session against a PostgreSQL server through the ODBC driver, with connections described
 * by a JDBC URL instead of a data source. The sandbox registers the driver, while address and
 * login come from the environment. Cases that need the server ask for it first, and the two that
 * use a local socket instead run without one. Where a case needs a table or role, a separate
 * session with automatic commit creates it, and a scope guard drops it over that same session.
 * That session also shows what others have committed.
 */
#include "platform/odbc/session.h"
#include "tests/support/loopback.h"
#include "tests/support/sandbox.h"
#include "tests/support/servers.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using platform::Session;
using platform::SessionConfig;
using testsupport::CancellingWaiter;
using testsupport::LoopbackSocket;

namespace {

// Kept as text just as the environment gives it. The order of the fields matters, because
// initTestCase fills them by position.
struct Server
{
    QString port, user, password, database;
};

void useJdbc(Session &s, const QString &hostPort, const QString &database, const QString &user,
             const QString &password)
{
    s.properties.dbms = QStringLiteral("JDBC");
    // The URL stands between single quotes, so a quote in the database name is doubled: a'b goes
    // in as a''b. The name is otherwise passed on unchanged, and what it may hold is left to the
    // session to judge.
    s.properties.dbParm = QStringLiteral("Driver='org.postgresql.Driver',URL='jdbc:postgresql://%1/%2'")
                              .arg(hostPort, QString(database).replace(QLatin1Char('\''), QStringLiteral("''")));
    s.properties.logId = user;
    s.properties.logPass = password;
}

// Puts the client library's fixed wording around the reason, so a case states just what differs.
// The port is part of the text and must be the one really used.
QString refusedBy(int port, const QString &reason)
{
    return QStringLiteral("SQLSTATE=08001\nconnection to server at \"127.0.0.1\", port %1 failed: %2").arg(port).arg(reason);
}

} // namespace

// Asks for the four variables that initTestCase reads. It is used in single cases and not in
// initTestCase, so the closed and silent port cases still run when no server is set up.
#define REQUIRE_SERVER() NORVIX_REQUIRE_SERVER("NORVIX_PG_PORT", "NORVIX_PG_USER", "NORVIX_PG_PASSWORD", "NORVIX_PG_DB")

// The PostgreSQL Unicode driver against the loopback server of
// scripts/start-servers, reached through the JDBC interface.
class TestSessionPostgres : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectsAndRuns();
    void loginFailures_data();
    void loginFailures();
    void passwordWithSpecialCharacters();
    void failedStatementUndoesOnlyItself();
    void statementWaitingOnALockIsCancelled();
    void closedPortFailsWithinLoginTimeout();
    void silentServerRunsIntoLoginTimeout();

private:
    // Holds the driver registration the connections depend on, so it is kept until the last case
    // is over.
    std::unique_ptr<testsupport::Sandbox> m_box;
    // Read once at the start. The strings are empty when the environment does not name a server.
    Server m_server;
    QString hostPort() const { return QStringLiteral("127.0.0.1:") + m_server.port; }
    // Connects s as the test's user; the error text, empty once connected.
    QString connectToServer(Session &s, bool autoCommit = false) const
    {
        // Set before connect, as the other properties are. Left off, the work stays open until
        // disconnect commits it.
        s.properties.autoCommit = autoCommit;
        useJdbc(s, hostPort(), m_server.database, m_server.user, m_server.password);
        s.connect();
        return s.sqlErrText();
    }
};

void TestSessionPostgres::initTestCase()
{
    m_server = {qEnvironmentVariable("NORVIX_PG_PORT"), qEnvironmentVariable("NORVIX_PG_USER"),
                qEnvironmentVariable("NORVIX_PG_PASSWORD"), qEnvironmentVariable("NORVIX_PG_DB")};
    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
    // Registers the driver alone. There is no odbc.ini entry, because host and database come from
    // the URL.
    QVERIFY(m_box->writeFile(QStringLiteral("odbc/odbcinst.ini"),
                             "[PostgreSQL Unicode]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n"));
}

void TestSessionPostgres::cleanupTestCase()
{
    m_box.reset();
}

void TestSessionPostgres::connectsAndRuns()
{
    REQUIRE_SERVER();
    Session s;
    useJdbc(s, hostPort(), m_server.database, m_server.user, m_server.password);
    s.connect();
    QCOMPARE(s.sqlErrText(), QString());
    QCOMPARE(s.sqlCode(), 0L);

    QString user;
    QString database;
    // Shows that login and database are those asked for, and not defaults the driver or server
    // filled in.
    s.selectOneRow(QStringLiteral("select current_user, current_database()"), {&user, &database});
    QCOMPARE(s.sqlCode(), 0L);
    QCOMPARE((QStringList{user, database}), (QStringList{m_server.user, m_server.database}));

    // A temporary table belongs to this connection and goes with it, so nothing has to be dropped
    // afterwards.
    s.executeImmediate(QStringLiteral("create temporary table t (name varchar(20))"));
    QCOMPARE(s.sqlCode(), 0L);
    s.executeImmediate(QStringLiteral("insert into t values ('中文')"));
    QCOMPARE(s.sqlCode(), 0L);
    QString name;
    s.selectOneRow(QStringLiteral("select name from t"), {&name});
    // The text has gone to the server and back through the driver, so a wrong character conversion
    // on either way would show here.
    QCOMPARE(name, QStringLiteral("中文"));
    s.executeImmediate(QStringLiteral("update t set name = 'x' where name = 'y'"));
    // A statement that works but matches no row gives 100, for the update here and the delete
    // below.
    QCOMPARE(s.sqlCode(), 100L);
    s.executeImmediate(QStringLiteral("delete from t where name = 'y'"));
    QCOMPARE(s.sqlCode(), 100L);
    s.executeImmediate(QStringLiteral("selec 1"));
    QCOMPARE(s.sqlCode(), -1L);
    QCOMPARE(s.sqlErrText(),
             QStringLiteral("SQLSTATE=42601\nERROR: syntax error at or near \"selec\";\nError while executing the query"));
    // Follows a failed statement in an open transaction and must still succeed, since one error
    // does not spoil the session.
    s.disconnect();
    QCOMPARE(s.sqlCode(), 0L);
}

void TestSessionPostgres::loginFailures_data()
{
    REQUIRE_SERVER();
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");

    // The two blanks belong to the server's text and are compared with it.
    const QString fatal = QStringLiteral("FATAL:  ");
    const int port = m_server.port.toInt();
    QTest::newRow("wrong password")
        << m_server.database << QStringLiteral("wrong-") + m_server.password
        << refusedBy(port, fatal + QStringLiteral("password authentication failed for user \"%1\"").arg(m_server.user));
    // In a connection string the part after the semicolon would be a second DATABASE entry and
    // could lead to another database. The password is the right one, so the name alone causes the
    // refusal, worded by the session.
    QTest::newRow("database naming another database")
        << m_server.database + QStringLiteral(";DATABASE=postgres") << m_server.password
        << QStringLiteral("SQLSTATE=08001\n数据库名称不能包含 ; 字符");
}

void TestSessionPostgres::loginFailures()
{
    QFETCH(QString, database);
    QFETCH(QString, password);
    QFETCH(QString, error);
    Session s;
    useJdbc(s, hostPort(), database, m_server.user, password);
    s.connect();
    QCOMPARE(s.sqlCode(), -1L);
    QCOMPARE(s.sqlErrText(), error);
    // Holds for both rows: neither the wrong password nor the right one may turn up in the text.
    QVERIFY(!s.sqlErrText().contains(password));
    QVERIFY(!s.isConnected());
}

// As on the other servers, a failed statement of the console's open
// transaction undoes only itself: the commit at disconnect keeps the others.
void TestSessionPostgres::failedStatementUndoesOnlyItself()
{
    REQUIRE_SERVER();
    const QString table = QStringLiteral("norvix_rollback_%1").arg(QCoreApplication::applicationPid());
    Session admin;
    QCOMPARE(connectToServer(admin, true), QString());
    admin.executeImmediate(QStringLiteral("create table %1 (n integer primary key)").arg(table));
    QCOMPARE(admin.sqlErrText(), QString());
    // Declared before the session under test and so run after that session is destroyed. A
    // transaction still open on the table would otherwise make the drop wait for its lock.
    const auto dropTable = qScopeGuard([&] { admin.executeImmediate(QStringLiteral("drop table ") + table); });

    Session s;
    useJdbc(s, hostPort(), m_server.database, m_server.user, m_server.password);
    // The case depends on this default. With automatic commit each statement would stand alone,
    // and a failure could not harm the others anyway.
    QVERIFY(!s.properties.autoCommit);
    s.connect();
    QCOMPARE(s.sqlErrText(), QString());
    // PostgreSQL refuses further statements in a transaction once one has failed, until it is
    // rolled back at least to a savepoint. The inserts of 2 and 3 can therefore succeed only if
    // each failure is undone by itself.
    const QList<std::pair<QString, long>> statements{
        {QStringLiteral("insert into %1 values (1)"), 0},
        {QStringLiteral("insert into %1 values (1)"), -1}, // the key is taken
        {QStringLiteral("insert into %1 values (2)"), 0},
        {QStringLiteral("selec 1 from %1"), -1}, // not even parsed
        {QStringLiteral("insert into %1 values (3)"), 0},
        {QStringLiteral("update %1 set n = n / 0"), -1},
    };
    for (const auto &[statement, code] : statements) {
        s.executeImmediate(statement.arg(table));
        // On a mismatch the message names the statement and the error, which a bare comparison of
        // codes inside a loop would not.
        QVERIFY2(s.sqlCode() == code, qPrintable(statement + QLatin1Char(' ') + s.sqlErrText()));
    }
    s.disconnect();
    QCOMPARE(s.sqlCode(), 0L);

    QString count;
    QString sum;
    admin.selectOneRow(QStringLiteral("select count(*), sum(n) from %1").arg(table), {&count, &sum});
    QCOMPARE(admin.sqlErrText(), QString());
    // The keys 1, 2 and 3 remain, which makes three rows with the sum 6.
    QCOMPARE((QStringList{count, sum}), (QStringList{QStringLiteral("3"), QStringLiteral("6")}));
}

// A statement that waits on a lock another connection holds is cancelled in
// the server; it fails, undoes itself, and the session takes the next one.
void TestSessionPostgres::statementWaitingOnALockIsCancelled()
{
    REQUIRE_SERVER();
    const QString table = QStringLiteral("norvix_lock_%1").arg(QCoreApplication::applicationPid());
    Session admin;
    QCOMPARE(connectToServer(admin, true), QString());
    admin.executeImmediate(QStringLiteral("create table %1 (n integer)").arg(table));
    QCOMPARE(admin.sqlErrText(), QString());
    const auto dropTable = qScopeGuard([&] { admin.executeImmediate(QStringLiteral("drop table ") + table); });
    admin.executeImmediate(QStringLiteral("insert into %1 values (1)").arg(table));

    // Connected without automatic commit, so the update leaves its transaction open and the one
    // row locked.
    Session holder;
    QCOMPARE(connectToServer(holder), QString());
    holder.executeImmediate(QStringLiteral("update %1 set n = 2").arg(table));
    QCOMPARE(holder.sqlErrText(), QString()); // its transaction keeps the row locked

    Session s;
    QCOMPARE(connectToServer(s), QString());
    // Work of its own before the blocked statement, to show later that the cancel took back that
    // statement and nothing more.
    s.executeImmediate(QStringLiteral("insert into %1 values (10)").arg(table));
    QCOMPARE(s.sqlCode(), 0L);
    // Kept in a variable because the waiter looks for exactly this text in the server's list of
    // running statements.
    const QString blocked = QStringLiteral("update %1 set n = 3").arg(table);
    // Asks over the admin connection, as the session under test is busy with the blocked
    // statement. It answers true once the server reports that very statement as waiting on a lock,
    // so the cancel cannot come too early. If the query fails, the text stays empty and the answer
    // is false.
    CancellingWaiter waiter([&] {
        QString waiting;
        admin.selectOneRow(QStringLiteral("select count(*) from pg_stat_activity where wait_event_type = 'Lock' "
                                          "and query = '%1'")
                               .arg(blocked),
                           {&waiting});
        return waiting == QStringLiteral("1");
    });
    s.setWaiter(&waiter);
    s.executeImmediate(blocked);
    QCOMPARE(waiter.shown, QStringLiteral("正在执行 …"));
    QCOMPARE(s.sqlCode(), -1L);
    QCOMPARE(s.sqlErrText(), QStringLiteral("SQLSTATE=57014\nERROR: canceling statement due to user request;\n"
                                            "Error while executing the query"));
    // A cancelled statement is an ordinary failure and does not cost the connection.
    QVERIFY(s.isConnected());

    // The queries that follow are to run to their end, with no callback that could give them up.
    s.setWaiter(nullptr);
    QString sum;
    s.selectOneRow(QStringLiteral("select sum(n) from %1").arg(table), {&sum});
    QCOMPARE(s.sqlErrText(), QString());
    // The session sees the committed 1 and its own 10. The holder's change to 2 is not committed
    // yet and does not count.
    QCOMPARE(sum, QStringLiteral("11")); // its own insert stays, the row as it was
    // Commits the row as 2, and the next disconnect commits the 10. This is why the last sum is 12
    // and not 11.
    holder.disconnect();
    s.disconnect();
    admin.selectOneRow(QStringLiteral("select sum(n) from %1").arg(table), {&sum});
    QCOMPARE(sum, QStringLiteral("12"));
}

// A login whose password holds every character that needs care in a
// connection string reaches the server unchanged.
void TestSessionPostgres::passwordWithSpecialCharacters()
{
    REQUIRE_SERVER();
    // In small letters because PostgreSQL folds unquoted names to lower case, and current_user is
    // compared with this text below.
    const QString role = QStringLiteral("norvix_odd_%1").arg(QCoreApplication::applicationPid());
    // Adds a character outside ASCII to the blanks, braces, quote and separators, so the encoding
    // on the way to the server is covered too.
    const QString password = QStringLiteral(" p;w}d {x='y 中 ");
    Session admin;
    admin.properties.autoCommit = true;
    useJdbc(admin, hostPort(), m_server.database, m_server.user, m_server.password);
    admin.connect();
    QCOMPARE(admin.sqlCode(), 0L);
    // Within the SQL literal the quote has to be doubled, while the login further down uses the
    // password as it is.
    admin.executeImmediate(QStringLiteral("create role %1 login password '%2'")
                               .arg(role, QString(password).replace(QLatin1Char('\''), QStringLiteral("''"))));
    QCOMPARE(admin.sqlCode(), 0L);
    // Placed after the check of the create, so the role is dropped just when it was really made,
    // however the case ends.
    const auto dropRole = qScopeGuard([&] { admin.executeImmediate(QStringLiteral("drop role ") + role); });

    Session s;
    useJdbc(s, hostPort(), m_server.database, role, password);
    s.connect();
    QCOMPARE(s.sqlErrText(), QString());
    QString user;
    s.selectOneRow(QStringLiteral("select current_user"), {&user});
    QCOMPARE(user, role);
    s.disconnect();
    QCOMPARE(s.sqlCode(), 0L);
}

void TestSessionPostgres::closedPortFailsWithinLoginTimeout()
{
    // Reserves a port on which connections are refused. It stays in scope until the case is over,
    // so the port number remains its own.
    const LoopbackSocket closed(false);
    QVERIFY(closed.port() > 0);
    SessionConfig config;
    config.loginTimeoutSeconds = 5;
    Session s(config);
    // Database and login are mere fillers: the connection is refused before they are sent.
    useJdbc(s, QStringLiteral("127.0.0.1:%1").arg(closed.port()), QStringLiteral("db"), QStringLiteral("u"),
            QStringLiteral("pw"));
    QElapsedTimer timer;
    timer.start();
    s.connect();
    // Taken at once after connect, so the checks below do not add to it.
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(s.sqlCode(), -1L);
    QCOMPARE(s.sqlErrText(), refusedBy(closed.port(), QStringLiteral("Connection refused\n\tIs the server running on "
                                                                     "that host and accepting TCP/IP connections?")));
    // The limit equals the login timeout of 5 seconds. A pass shows that the refusal was reported
    // when it came and not after the timeout ran out.
    QVERIFY2(elapsed < 5000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
}

// A server that accepts and never answers: only the login timeout ends the wait.
void TestSessionPostgres::silentServerRunsIntoLoginTimeout()
{
    const LoopbackSocket silent(true);
    QVERIFY(silent.port() > 0);
    SessionConfig config;
    // Kept short because the case waits for it in full.
    config.loginTimeoutSeconds = 2;
    Session s(config);
    useJdbc(s, QStringLiteral("127.0.0.1:%1").arg(silent.port()), QStringLiteral("db"), QStringLiteral("u"),
            QStringLiteral("pw"));
    s.connect();
    QCOMPARE(s.sqlCode(), -1L);
    // The same wording as for a refused port, with the client library's reason for an expired
    // login timeout.
    QCOMPARE(s.sqlErrText(), refusedBy(silent.port(), QStringLiteral("timeout expired")));
}

// Supplies main with a QCoreApplication, from which the cases above also take the process id for
// their names.
QTEST_GUILESS_MAIN(TestSessionPostgres)
#include "tst_session_postgres.moc"
