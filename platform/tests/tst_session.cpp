/*
 * Drives Session end to end through unixODBC and the SQLite driver, checking the result code, the
 * error text and the data that reach the caller. The sandbox's ini files decide which data sources
 * exist, and a fresh set of database files is built before each case and data row, so cases can
 * change rows freely. A case fills the session's properties, calls connect, runs statements and
 * reads sqlCode and sqlErrText before the next call replaces them. Codes follow one scheme
 * throughout: 0 for success, 100 for no row, -1 for failure. Cases that add a data source write
 * odbc.ini anew and put it back when they end.
 */
#include "platform/odbc/session.h"
#include "tests/support/sandbox.h"

#include <QFile>
#include <QTest>

#include <memory>

using platform::Session;

namespace {

// The driver manager's own words after the state line. Comparing the whole text tells this refusal
// from the one the session words itself, which carries the same state for a data source that has
// gone.
const QString kMissing = QStringLiteral(
    "SQLSTATE=IM002\n[unixODBC][Driver Manager]Data source name not found and no default driver specified");

// Sets properties and nothing more: an open session stays on its old data source until connect is
// called. The three values go in as they are, without quoting or escaping, so a password with a
// semicolon lands raw in the ConnectString.
void useDataSource(Session &s, const QString &dsn, const QString &user = {}, const QString &password = {})
{
    s.properties.dbms = QStringLiteral("ODBC");
    s.properties.dbParm = QStringLiteral("ConnectString='DSN=%1;UID=%2;PWD=%3'").arg(dsn, user, password);
}

QString value(Session &s, const QString &query)
{
    // The start value stays when the query fails or finds no row, so the result "(none)" differs
    // from the empty string that a NULL reads as.
    QString v = QStringLiteral("(none)");
    s.selectOneRow(query, {&v});
    return v;
}

} // namespace

// The SQLite driver over the real driver manager. The driver manager reads
// ODBCSYSINI and HOME once per process, so one sandbox serves every case.
class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs this before each case and again before each data row, while initTestCase and
    // cleanupTestCase run once around the whole set.
    void init();
    void cleanupTestCase();

    void selectOneRow_data();
    void selectOneRow();
    void executeImmediate_data();
    void executeImmediate();
    void transactions_data();
    void transactions();
    void connectWhileConnected();
    void connectFailures_data();
    void connectFailures();
    void systemDataSourceHidesUserOne();
    void connectsToWhatWasJustWritten();
    void searchStaysAsItWas_data();
    void searchStaysAsItWas();
    void registeredAfterFailedConnect();
    void removedAfterConnectWithBracedPassword();
    void notConnected();
    void passwordsStayOutOfMessages();

private:
    // Lives from initTestCase to cleanupTestCase. dbFile and writeDataSource use it without a
    // check, so they may be called only between the two.
    std::unique_ptr<testsupport::Sandbox> m_box;
    QByteArray m_dataSources; // odbc.ini as initTestCase wrote it
    QString dbFile(const char *name) const { return m_box->path(QLatin1String(name)); }
    // odbc.ini as at the start, plus one data source when a name is given.
    bool writeDataSource(const char *name, const QString &database) const
    {
        // The file is written whole each time, so an added source replaces the one added before
        // it. With a null name nothing is appended and the file is back at its starting state,
        // which is how cases take their source away again.
        const QString extra = name ? QStringLiteral("\n[%1]\nDriver=SQLite3\nDatabase=%2\n").arg(QLatin1String(name), database)
                                   : QString();
        return m_box->writeFile(QStringLiteral("odbc/odbc.ini"), m_dataSources + extra.toUtf8());
    }
};

void TestSession::initTestCase()
{
    // Comes before the first connect, so that every session of this program looks up system data
    // sources alone. searchStaysAsItWas later expects the environment to show this mode still.
    Session::useSystemDataSourcesOnly();
    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
    // Gives the driver the name SQLite3, which the Driver entries of the data sources below refer
    // to.
    QVERIFY(m_box->writeFile(QStringLiteral("odbc/odbcinst.ini"),
                             "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"));
    QString dsns;
    // Three sources that differ only in name and file: "main" opens main.db, "other" opens
    // other.db and "shadow" opens shadow.db, so the open file tells which source was used.
    for (const char *name : {"main", "other", "shadow"})
        dsns += QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2\n\n").arg(QLatin1String(name), dbFile(name) + QStringLiteral(".db"));
    // The folder does not exist and SQLite creates files but not folders. This source is therefore
    // found by the look-up and fails only when the driver opens the database.
    dsns += QStringLiteral("[broken]\nDriver=SQLite3\nDatabase=%1\n").arg(dbFile("no/such/folder.db"));
    m_dataSources = dsns.toUtf8();
    QVERIFY(m_box->writeFile(QStringLiteral("odbc/odbc.ini"), m_dataSources));
    // User data sources that system mode must not see.
    const QString user = QStringLiteral("[shadow]\nDriver=SQLite3\nDatabase=%1\n\n[useronly]\nDriver=SQLite3\nDatabase=%1\n")
                             .arg(dbFile("user.db"));
    // "shadow" stands in both files with different databases, and "useronly" stands here alone.
    // The first shows which file wins, the second that this one is not read at all.
    QVERIFY(m_box->writeFile(QStringLiteral("home/.odbc.ini"), user.toUtf8()));
}

void TestSession::init()
{
    // SQLite creates a database file that is absent, so removing the files is enough to start
    // empty. Of the four, only main.db gets a table below.
    for (const char *name : {"main.db", "other.db", "shadow.db", "user.db"})
        QFile::remove(dbFile(name));
    Session s;
    useDataSource(s, QStringLiteral("main"));
    s.connect();
    QCOMPARE(s.sqlErrText(), QString());
    // The ids are chosen by how many rows they match: 1 and 2 give one row, the latter with a NULL
    // name, 3 gives two, and an id such as 9 gives none.
    for (const char *statement : {"create table items (id int, name varchar(20), code varchar(5))",
                                  "insert into items values (1, '中文', 'a')",
                                  "insert into items values (2, NULL, 'b')",
                                  "insert into items values (3, 'x', 'c')",
                                  "insert into items values (3, 'y', 'd')"}) {
        // The literals hold Chinese text as UTF-8 bytes, so they are decoded as such. A failed
        // check here ends init, and Qt Test then does not run the case on a half-built table.
        s.executeImmediate(QString::fromUtf8(statement));
        QCOMPARE(s.sqlCode(), 0L);
    }
    // The disconnect commits what is still open. Its code is checked because the cases read these
    // rows over connections of their own.
    s.disconnect();
    QCOMPARE(s.sqlCode(), 0L);
}

void TestSession::searchStaysAsItWas_data()
{
    // Both rows are needed because restoring a variable means two different things: setting the
    // old value again, or removing the variable if there was none.
    QTest::addColumn<QByteArray>("userFile"); // ODBCINI; empty: not set
    QTest::newRow("no user file named") << QByteArray();
    QTest::newRow("user file named") << QByteArray("/nowhere/odbc.ini");
}

// While it connects the driver searches a copy of the data source; afterwards
// every look-up goes where it went before.
void TestSession::searchStaysAsItWas()
{
    QFETCH(QByteArray, userFile);
    // Puts the variable into a known state first, whatever the environment of the test run held.
    if (userFile.isEmpty())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", userFile);
    Session s;
    useDataSource(s, QStringLiteral("main"));
    s.connect();
    QCOMPARE(s.sqlErrText(), QString());
    // The four rows from init show that the connect reached the real main.db, although ODBCINI may
    // name a file that does not exist.
    QCOMPARE(value(s, QStringLiteral("select count(*) from items")), QStringLiteral("4"));
    s.disconnect();
    QCOMPARE(qgetenv("ODBCSEARCH"), QByteArray("ODBC_SYSTEM_DSN"));
    // qgetenv returns an empty array both for an unset variable and for one set to nothing, so
    // whether it is set has to be asked separately.
    QCOMPARE(qEnvironmentVariableIsSet("ODBCINI"), !userFile.isEmpty());
    QCOMPARE(qgetenv("ODBCINI"), userFile);
    // The environment belongs to the whole process, so the value is taken out before the next case
    // connects.
    qunsetenv("ODBCINI");
}

void TestSession::cleanupTestCase()
{
    m_box.reset();
}

void TestSession::selectOneRow_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<long>("code");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("error");

    // The same texts the case puts into its receivers before the call. A row that expects them
    // states that the receivers were left alone, not even partly filled.
    const QStringList unchanged{QStringLiteral("keep1"), QStringLiteral("keep2")};
    QTest::newRow("no row") << QStringLiteral("select name, code from items where id = 9") << 100L << unchanged
                            << QString();
    QTest::newRow("one row, chinese text") << QStringLiteral("select name, code from items where id = 1") << 0L
                                           << QStringList{QStringLiteral("中文"), QStringLiteral("a")} << QString();
    QTest::newRow("null reads as empty") << QStringLiteral("select name, code from items where id = 2") << 0L
                                         << QStringList{QString(), QStringLiteral("b")} << QString();
    // hex of 5000 zero bytes is 10000 digits, which are 5000 pairs of "00". Each pair becomes one
    // character of three UTF-8 bytes, so the value has 5000 characters and 15000 bytes. The "z"
    // behind it shows that the next column is still read correctly after a long one.
    QTest::newRow("long value in pieces")
        << QStringLiteral("select replace(hex(zeroblob(5000)), '00', '长'), 'z'") << 0L
        << QStringList{QString(5000, QChar(0x957F)), QStringLiteral("z")} << QString();
    // A second row is an error, not a reason to take the first, so neither receiver gets a value.
    QTest::newRow("two rows") << QStringLiteral("select name, code from items where id = 3") << -1L << unchanged
                              << QStringLiteral("SQLSTATE=21000\n查询返回了多于一行.");
    QTest::newRow("failing query") << QStringLiteral("select name, code from absent") << -1L << unchanged
                                   << QStringLiteral("SQLSTATE=HY000\n[SQLite]no such table: absent (1)");
    // The number of columns must match the number of receivers. The text names both counts, here 3
    // and 2.
    QTest::newRow("too many columns") << QStringLiteral("select id, name, code from items where id = 1") << -1L
                                      << unchanged
                                      << QStringLiteral("SQLSTATE=07002\n查询返回 3 列, 而接收变量有 2 个.");
    // The statement is valid and its assignment changes no value. It is refused because an update
    // yields no result set to read from.
    QTest::newRow("not a query") << QStringLiteral("update items set code = code where id = 1") << -1L << unchanged
                                 << QStringLiteral("SQLSTATE=07005\n语句没有返回可读取的行.");
}

void TestSession::selectOneRow()
{
    QFETCH(QString, query);
    QFETCH(long, code);
    QFETCH(QStringList, values);
    QFETCH(QString, error);
    Session s;
    useDataSource(s, QStringLiteral("main"));
    s.connect();
    QCOMPARE(s.sqlCode(), 0L);
    QString first = QStringLiteral("keep1");
    QString second = QStringLiteral("keep2");
    s.selectOneRow(query, {&first, &second});
    QCOMPARE(s.sqlCode(), code);
    QCOMPARE(s.sqlErrText(), error);
    // Both receivers are compared as one list, so a mismatch in either shows up in the same check.
    QCOMPARE((QStringList{first, second}), values);
}

void TestSession::executeImmediate_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<long>("code");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("namesAfter"); // group_concat of names, ordered

    // By UTF-8 bytes x is 78, y is 79, 中 starts with E4 and 新 with E6, which gives the order used
    // in this table. The NULL name of id 2 does not appear, since group_concat skips NULLs.
    const QString all = QStringLiteral("x,y,中文"); // byte order
    QTest::newRow("insert") << QStringLiteral("insert into items values (4, '新', 'e')") << 0L << QString()
                            << QStringLiteral("x,y,中文,新");
    QTest::newRow("update touching a row") << QStringLiteral("update items set name = 'z' where id = 1") << 0L
                                           << QString() << QStringLiteral("x,y,z");
    // The statement succeeds, yet the code is 100 because no row matched. The "create" row below
    // also touches no row but expects 0, so 100 is kept for updates and deletes that find nothing.
    QTest::newRow("update touching no row") << QStringLiteral("update items set name = 'z' where id = 99") << 100L
                                            << QString() << all;
    QTest::newRow("delete touching no row") << QStringLiteral("delete from items where id = 99") << 100L << QString()
                                            << all;
    // Removes x and y. The row with the NULL name remains but is not listed, which leaves a single
    // name.
    QTest::newRow("delete touching rows") << QStringLiteral("delete from items where id = 3") << 0L << QString()
                                          << QStringLiteral("中文");
    QTest::newRow("create") << QStringLiteral("create table fresh (a int)") << 0L << QString() << all;
    QTest::newRow("syntax error") << QStringLiteral("selec x") << -1L
                                  << QStringLiteral("SQLSTATE=HY000\n[SQLite]near \"selec\": syntax error (1)") << all;
    QTest::newRow("missing table") << QStringLiteral("drop table missing") << -1L
                                   << QStringLiteral("SQLSTATE=HY000\n[SQLite]no such table: missing (1)") << all;
}

void TestSession::executeImmediate()
{
    QFETCH(QString, statement);
    QFETCH(long, code);
    QFETCH(QString, error);
    QFETCH(QString, namesAfter);
    Session s;
    useDataSource(s, QStringLiteral("main"));
    s.connect();
    s.executeImmediate(statement);
    // Code and text are compared before value runs, because its query sets both anew.
    QCOMPARE(s.sqlCode(), code);
    QCOMPARE(s.sqlErrText(), error);
    // Reads over the same session, so its uncommitted change is visible, and after a failed
    // statement this also shows that the session still works. The inner select sorts the names
    // before they are joined.
    QCOMPARE(value(s, QStringLiteral("select group_concat(name) from (select name from items order by name)")),
             namesAfter);
}

void TestSession::transactions_data()
{
    QTest::addColumn<bool>("autoCommit");
    QTest::addColumn<QString>("seenBeforeDisconnect");
    // A second connection sees committed work only, so it counts 0 while the writer's insert is
    // still open and 1 when the insert was committed at once.
    QTest::newRow("automatic commit off") << false << QStringLiteral("0");
    QTest::newRow("automatic commit on") << true << QStringLiteral("1");
}

void TestSession::transactions()
{
    QFETCH(bool, autoCommit);
    QFETCH(QString, seenBeforeDisconnect);
    const QString count = QStringLiteral("select count(*) from items where id = 7");
    Session writer;
    writer.properties.autoCommit = autoCommit;
    useDataSource(writer, QStringLiteral("main"));
    writer.connect();
    writer.executeImmediate(QStringLiteral("insert into items values (7, 'n', 'n')"));
    QCOMPARE(writer.sqlCode(), 0L);

    Session reader;
    reader.properties.autoCommit = true;
    useDataSource(reader, QStringLiteral("main"));
    reader.connect();
    QCOMPARE(value(reader, count), seenBeforeDisconnect);
    // The reader leaves before the writer commits, because in SQLite a read lock held by another
    // connection can keep a commit from finishing.
    reader.disconnect();

    writer.disconnect();
    QCOMPARE(writer.sqlCode(), 0L);
    // In both modes the row must be there after reconnecting, so disconnect commits open work and
    // does not roll it back.
    writer.connect();
    QCOMPARE(value(writer, count), QStringLiteral("1"));
}

void TestSession::connectWhileConnected()
{
    Session s;
    useDataSource(s, QStringLiteral("main"));
    s.connect();
    s.executeImmediate(QStringLiteral("insert into items values (8, 'n', 'n')"));
    useDataSource(s, QStringLiteral("other"));
    // A connect on an open session ends the old connection and takes up the changed properties.
    s.connect();
    QCOMPARE(s.sqlCode(), 0L);
    QVERIFY(s.isConnected());
    QCOMPARE(value(s, QStringLiteral("select file from pragma_database_list")), dbFile("other.db"));
    // The work of the first connection was committed on the way.
    useDataSource(s, QStringLiteral("main"));
    s.connect();
    QCOMPARE(value(s, QStringLiteral("select count(*) from items where id = 8")), QStringLiteral("1"));
}

void TestSession::connectFailures_data()
{
    QTest::addColumn<QString>("dbms");
    QTest::addColumn<QString>("dbParm");
    QTest::addColumn<QString>("error");

    const QString odbc = QStringLiteral("ODBC");
    QTest::newRow("missing data source") << odbc << QStringLiteral("ConnectString='DSN=nowhere;UID=;PWD='") << kMissing;
    // "main" exists and would connect, so trimming the blank would turn this into a success. The
    // name has to be looked up exactly as it was given.
    QTest::newRow("leading blank does not reach main")
        << odbc << QStringLiteral("ConnectString='DSN= main;UID=;PWD='") << kMissing;
    // Cutting the name at the first semicolon would leave "main" and open the wrong database. The
    // refusal shows that this does not happen.
    QTest::newRow("semicolon does not reach main")
        << odbc << QStringLiteral("ConnectString='DSN=main;x;UID=;PWD='") << kMissing;
    QTest::newRow("user data source in system mode")
        << odbc << QStringLiteral("ConnectString='DSN=useronly;UID=;PWD='") << kMissing;
    // An empty name is refused with the session's own text and state 08001, unlike the names
    // above, which the driver manager turns down.
    QTest::newRow("empty data source") << odbc << QStringLiteral("ConnectString='DSN=;UID=;PWD='")
                                       << QStringLiteral("SQLSTATE=08001\nConnectString 中没有数据源名称.");
    QTest::newRow("oracle") << QStringLiteral("O90 Oracle9i (9.0.1)") << QString()
                            << QStringLiteral("SQLSTATE=08001\n数据库接口 \"O90 Oracle9i (9.0.1)\" 需要 Oracle 客户端, 本系统没有安装.");
    QTest::newRow("no interface") << QString() << QString()
                                  << QStringLiteral("SQLSTATE=08001\n未设置数据库接口.");
}

void TestSession::connectFailures()
{
    QFETCH(QString, dbms);
    QFETCH(QString, dbParm);
    QFETCH(QString, error);
    Session s;
    s.properties.dbms = dbms;
    s.properties.dbParm = dbParm;
    s.connect();
    QCOMPARE(s.sqlCode(), -1L);
    QCOMPARE(s.sqlErrText(), error);
    // A failed connect must leave the session closed, whichever side refused it.
    QVERIFY(!s.isConnected());
}

void TestSession::systemDataSourceHidesUserOne()
{
    Session s;
    useDataSource(s, QStringLiteral("shadow"));
    s.connect();
    QCOMPARE(s.sqlCode(), 0L);
    // user.db here would mean that the user file had won, as it defines the same name.
    QCOMPARE(value(s, QStringLiteral("select file from pragma_database_list")), dbFile("shadow.db"));
}

// The driver manager keeps data-source look-ups for 20 s and more; the session
// must still see what the tools have just written.
void TestSession::connectsToWhatWasJustWritten()
{
    Session s;
    useDataSource(s, QStringLiteral("moving"));
    // On the second pass the session is still connected to first.db. The rewritten entry must take
    // effect in the same process at once, so a remembered look-up would show up as first.db again.
    for (const char *name : {"first.db", "second.db"}) {
        QVERIFY(writeDataSource("moving", dbFile(name)));
        s.connect();
        QCOMPARE(s.sqlCode(), 0L);
        QCOMPARE(value(s, QStringLiteral("select file from pragma_database_list")), dbFile(name));
    }
    s.disconnect();
    // The opposite direction: an entry that has been taken out must be refused even though it
    // worked a moment ago.
    QVERIFY(writeDataSource(nullptr, {}));
    s.connect();
    QCOMPARE(s.sqlErrText(), kMissing);
}

void TestSession::registeredAfterFailedConnect()
{
    Session s;
    useDataSource(s, QStringLiteral("later"), QStringLiteral("sa"), QStringLiteral("pw"));
    // Makes the driver manager look the name up in vain first. That result must not stick, or the
    // connect after the entry is written would fail too.
    s.connect();
    QCOMPARE(s.sqlErrText(), kMissing);
    QVERIFY(writeDataSource("later", dbFile("later.db")));
    s.connect();
    QCOMPARE(s.sqlErrText(), QString());
    QCOMPARE(value(s, QStringLiteral("select file from pragma_database_list")), dbFile("later.db"));
    // Takes the added source out again, so later cases find the file as initTestCase wrote it.
    QVERIFY(writeDataSource(nullptr, {}));
}

// A password that needs braces goes through SQLConnect and so through the
// driver manager's look-up; a data source gone since is still refused.
void TestSession::removedAfterConnectWithBracedPassword()
{
    Session s;
    // The semicolon would end the value in a connection string, which is why this password takes
    // the other route.
    useDataSource(s, QStringLiteral("gone"), QStringLiteral("sa"), QStringLiteral("p;w"));
    QVERIFY(writeDataSource("gone", dbFile("gone.db")));
    s.connect();
    QCOMPARE(s.sqlCode(), 0L);
    s.disconnect();
    QVERIFY(writeDataSource(nullptr, {}));
    s.connect();
    QCOMPARE(s.sqlCode(), -1L);
    // This text comes from the session and names the source, whereas the same state from the
    // driver manager reads as in kMissing.
    QCOMPARE(s.sqlErrText(), QStringLiteral("SQLSTATE=IM002\n数据源 \"gone\" 已不存在."));
    QVERIFY(!s.isConnected());
}

void TestSession::notConnected()
{
    const QString text = QStringLiteral("SQLSTATE=08003\n未连接数据库.");
    Session s;
    s.disconnect();
    QCOMPARE(s.sqlCode(), -1L);
    QCOMPARE(s.sqlErrText(), text);

    QString target = QStringLiteral("keep");
    s.selectOneRow(QStringLiteral("select 1"), {&target});
    QCOMPARE(s.sqlCode(), -1L);
    // A call that fails for want of a connection leaves its receiver alone, as a failing query
    // does.
    QCOMPARE(target, QStringLiteral("keep"));
    s.executeImmediate(QStringLiteral("select 1"));
    QCOMPARE(s.sqlErrText(), text);

    useDataSource(s, QStringLiteral("main"));
    s.connect();
    s.disconnect();
    QCOMPARE(s.sqlCode(), 0L);
    // The first disconnect succeeded and closed the session, so a second one fails in the same way
    // as on a session that was never connected.
    s.disconnect();
    QCOMPARE(s.sqlCode(), -1L);
    QCOMPARE(s.sqlErrText(), text);
}

void TestSession::passwordsStayOutOfMessages()
{
    const QString password = QStringLiteral("secret_Pw1");
    Session s;
    useDataSource(s, QStringLiteral("broken"), QStringLiteral("sa"), password);
    s.connect();
    QCOMPARE(s.sqlCode(), -1L);
    // "broken" passes the look-up and fails in the driver, so the password has gone all the way
    // down when this message is made.
    QCOMPARE(s.sqlErrText(), QStringLiteral("SQLSTATE=HY000\n[SQLite]connect failed"));
    QVERIFY(!s.sqlErrText().contains(QLatin1String("secret")));

    // The MDB driver repeats a connection string it cannot use, password and all.
    s.properties.dbParm = QStringLiteral("ConnectString='DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so;"
                                         "Database=/nowhere.mdb;PWD=secret_Pw1'");
    s.connect();
    // The driver's message is dropped whole, its state included, which is why nothing follows the
    // equals sign.
    QCOMPARE(s.sqlErrText(), QStringLiteral("SQLSTATE=\n驱动程序的信息中含有连接字符串, 已略去."));

    // Messages are made without the password, so nothing in them is masked:
    // a password of one letter leaves the driver's words whole.
    useDataSource(s, QStringLiteral("broken"), QStringLiteral("sa"), QStringLiteral("e"));
    s.connect();
    QCOMPARE(s.sqlErrText(), QStringLiteral("SQLSTATE=HY000\n[SQLite]connect failed"));
}

// Runs the cases under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
