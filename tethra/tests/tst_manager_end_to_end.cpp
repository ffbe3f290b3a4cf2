/*
 * Runs the manager window against real database drivers and servers: SQLite files through ODBC,
 * PostgreSQL, Firebird, and the FreeTDS driver facing ports where no server answers. One sandbox
 * with its driver and data source files is prepared for the whole run, while each case writes its
 * own registry file and gets a new registry, session and window through openOn(). The cases then
 * fill in the form, press the test button or open the SQL console, and compare the labels, the
 * recorded boxes and the session's error text. Modal windows block the click that opens them, so
 * their handling is queued on timers first.
 */
#include "platform/gui/connect_progress.h"
#include "platform/registry/registry.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"
#include "sqlconsole/w_dosql.h"
#include "tests/support/accessible.h"
#include "tests/support/loopback.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/servers.h"
#include "tethra/kvt_sle.h"
#include "tethra/profile_store.h"
#include "tethra/server_type_box.h"
#include "tethra/session_rules.h"
#include "tethra/w_tethra.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using Box = testsupport::ScriptedDialogs::Box;
using Icon = platform::Dialogs::Icon;

namespace {

const QString odbcFolder = u"/usr/lib/x86_64-linux-gnu/odbc"_s;

// Statements on a SQLite file, straight through its driver.
void runOn(const QString &file, const QString &statement)
{
    platform::Session s;
    s.properties.dbms = u"ODBC"_s;
    // Names the driver file itself and not a data source, so no entry in odbc.ini is needed for
    // preparing a file.
    s.properties.dbParm = u"ConnectString='DRIVER="_s + odbcFolder + u"/libsqlite3odbc.so;Database="_s + file + u"'"_s;
    s.connect();
    QCOMPARE(s.sqlErrText(), QString());
    s.executeImmediate(statement);
    QCOMPARE(s.sqlErrText(), QString());
    // Ends the session's transaction, so the statement's work is in the file before the window
    // opens it through its own session.
    s.disconnect();
}

} // namespace

// The driver manager reads its files once per process: one sandbox for the
// whole run, a data source name per case.
class TestManagerEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void testOdbcProfile_data();
    void testOdbcProfile();
    void testPostgreSQL_data();
    void testPostgreSQL();
    void consoleFromTheBanner();
    void testFirebird_data();
    void testFirebird();
    void consoleOnFirebird();
    void tdsDriverAnswers_data();
    void tdsDriverAnswers();
    void savedSybaseSourceOpensItsDriver();

private:
    void openOn(const QByteArray &profiles);
    // The FBTEST profile on the Firebird test server, filled in on the form.
    void openFirebird();
    void pressTest();
    QString file(const QString &name) const { return m_box->path(name); }

    // The order matters: members are destroyed from last to first, so the window goes before the
    // session, settings, registry and dialogs it works with, and the sandbox goes last.
    std::unique_ptr<testsupport::Sandbox> m_box;
    std::unique_ptr<testsupport::ScriptedDialogs> m_dialogs;
    std::unique_ptr<platform::Registry> m_registry;
    std::unique_ptr<platform::Settings> m_settings;
    std::unique_ptr<platform::Session> m_session;
    std::unique_ptr<tethra::w_tethra> m_window;
};

void TestManagerEndToEnd::initTestCase()
{
    m_box = std::make_unique<testsupport::Sandbox>();
    // Gives the three driver names their library files. The names matter, as the expected texts
    // below show "PostgreSQL Unicode" together with the path of its library.
    QVERIFY(m_box->writeFile(u"odbc/odbcinst.ini"_s, "[SQLite3]\nDriver=" + odbcFolder.toUtf8()
                                                          + "/libsqlite3odbc.so\n\n[PostgreSQL Unicode]\nDriver="
                                                          + odbcFolder.toUtf8() + "/psqlodbcw.so\n\n[FreeTDS]\nDriver="
                                                          + odbcFolder.toUtf8() + "/libtdsodbc.so\n"));
    QByteArray sources;
    // Each source points to a SQLite file of its own name: DEMO becomes a section [DEMO] whose
    // database is DEMO.db in the sandbox.
    for (const char *name : {"DEMO", "BARE", "CONSOLE"})
        sources += "["_ba + name + "]\nDriver=SQLite3\nDatabase=" + file(QString::fromLatin1(name) + u".db"_s).toUtf8()
            + "\n\n";
    QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s, sources));
    // The three files differ on purpose: DEMO has the information table with one row, BARE lacks
    // the table, and CONSOLE has it empty so that the console case can fill it.
    runOn(file(u"DEMO.db"_s), u"create table sys_dbinfo (db_version text, db_name text)"_s);
    runOn(file(u"DEMO.db"_s), u"insert into sys_dbinfo values ('6.0', '演示数据库')"_s);
    runOn(file(u"BARE.db"_s), u"create table other (x int)"_s);
    runOn(file(u"CONSOLE.db"_s), u"create table sys_dbinfo (db_version text, db_name text)"_s);
    // A short login timeout keeps the server that never answers short.
    QVERIFY(m_box->writeFile(u"config/norvix/tethra.ini"_s, "[session]\nloginTimeoutSeconds=3\n"));
}

void TestManagerEndToEnd::cleanupTestCase()
{
    // The window is closed while the sandbox's files still exist.
    m_window.reset();
    m_box.reset();
}

void TestManagerEndToEnd::init()
{
    // The old window must go first: the dialogs are replaced on the next line and the other
    // services in openOn(), and a window still alive would be left with destroyed ones.
    m_window.reset();
    // A new object for each case, so neither unused answers nor recorded boxes carry over to the
    // next.
    m_dialogs = std::make_unique<testsupport::ScriptedDialogs>();
}

void TestManagerEndToEnd::openOn(const QByteArray &profiles)
{
    // Replaces the whole file, so the window sees exactly the profiles passed in; an empty
    // argument gives an empty list.
    QVERIFY(m_box->writeFile(u"registry.reg"_s, "Windows Registry Editor Version 5.00\n" + profiles));
    m_registry = std::make_unique<platform::Registry>();
    m_settings = std::make_unique<platform::Settings>(u"tethra"_s);
    // The session takes its configuration from the settings, which is how the three-second login
    // timeout in the sandbox's ini file reaches it.
    m_session = std::make_unique<platform::Session>(m_settings->sessionConfig());
    m_window = std::make_unique<tethra::w_tethra>(platform::Services{*m_registry, *m_dialogs, *m_session, *m_settings});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestManagerEndToEnd::pressTest()
{
    QTest::mouseClick(m_window->cb_2, Qt::LeftButton);
}

void TestManagerEndToEnd::testOdbcProfile_data()
{
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QStringList>("shown"); // st_11, st_12, st_8
    QTest::newRow("with sys_dbinfo") << u"DEMO"_s
                                     << QStringList{u"演示数据库"_s, u"6.0"_s, u"提示: P 数据库连接成功."_s};
    // A database without the table is still a successful connection: no box appears, both labels
    // stay empty and the status line says what is missing.
    QTest::newRow("without sys_dbinfo") << u"BARE"_s
                                        << QStringList{u""_s, u""_s, u"提示: P 数据库未安装norvix应用模块."_s};
}

void TestManagerEndToEnd::testOdbcProfile()
{
    QFETCH(QString, dataSource);
    QFETCH(QStringList, shown);
    openOn("\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\P]\n\"Server_Type\"=\"ODBC\"\n\"DB_Name\"=\""
           + dataSource.toUtf8() + "\"\n");
    QCOMPARE(m_window->ddlb_srvtype->text(), u"ODBC"_s);
    pressTest();
    QVERIFY(m_dialogs->boxes().isEmpty());
    QCOMPARE((QStringList{m_window->st_11->text(), m_window->st_12->text(), m_window->st_8->text()}), shown);
    // Screen readers read the results themselves, by their captions.
    QCOMPARE((QStringList{testsupport::accessibleName(m_window->st_11), testsupport::accessibleName(m_window->st_12)}),
             shown.first(2));
    QCOMPARE(testsupport::accessibleDescription(m_window->st_11), u"数据库名称"_s);
    QCOMPARE(testsupport::accessibleDescription(m_window->st_12), u"数据库版本号"_s);
    // The test button connects just for the query and leaves no connection open behind it.
    QVERIFY(!m_session->isConnected());
}

void TestManagerEndToEnd::testPostgreSQL_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::newRow("right password") << true;
    QTest::newRow("wrong password") << false;
}

void TestManagerEndToEnd::testPostgreSQL()
{
    QFETCH(bool, rightPassword);
    NORVIX_REQUIRE_SERVER("NORVIX_PG_HOST", "NORVIX_PG_PORT", "NORVIX_PG_USER", "NORVIX_PG_PASSWORD", "NORVIX_PG_DB");
    // Only the type is stored. The rest is typed into the form, so the test must use what the form
    // shows and not what was saved.
    openOn("\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\PGTEST]\n\"Server_Type\"=\"JPostgreSQL\"\n");
    m_window->sle_dbsrvname->setText(qEnvironmentVariable("NORVIX_PG_HOST") + u':' + qEnvironmentVariable("NORVIX_PG_PORT"));
    m_window->sle_dbname->setText(qEnvironmentVariable("NORVIX_PG_DB"));
    m_window->sle_usr->setText(qEnvironmentVariable("NORVIX_PG_USER"));
    // The quote and the semicolon have a meaning in connection strings. The server's own refusal
    // is expected below, so such a password has to arrive as a value and not break the string.
    const QString password = rightPassword ? qEnvironmentVariable("NORVIX_PG_PASSWORD") : u"Wr0ng'pass;word"_s;
    m_window->sle_pwd->setText(password);

    if (rightPassword) {
        // The product's information table, made afresh in the test database
        // through the same rule the window uses.
        platform::Session admin(m_settings->sessionConfig());
        tethra::applySessionRule(admin.properties, {u"JPostgreSQL"_s, m_window->sle_usr->text(), password,
                                                    m_window->sle_dbsrvname->text(), m_window->sle_dbname->text()});
        admin.connect();
        QCOMPARE(admin.sqlErrText(), QString());
        QCOMPARE(testsupport::makeProductInfoTable(admin), QString());
        // Disconnecting ends this session's work on the table before the window reads it through a
        // session of its own.
        admin.disconnect();
    } else {
        // Queued before the button is pressed, because the failure box appears during the click.
        m_dialogs->answerBox(1);
    }
    pressTest();
    QVERIFY(!m_session->isConnected());
    if (!rightPassword) {
        // The box's own words; behind its button the layers that held and
        // the server's reason.
        const QString reason = u"SQLSTATE=08001\nconnection to server at \"127.0.0.1\", port %1 failed: FATAL:  "
                               u"password authentication failed for user \"%2\""_s.arg(
                                   qEnvironmentVariable("NORVIX_PG_PORT"), qEnvironmentVariable("NORVIX_PG_USER"));
        const QString layers = u"文件: 正常, %1, %2\n驱动程序: 正常, PostgreSQL Unicode → %3/psqlodbcw.so\n"
                               u"网络: 正常, 127.0.0.1 端口 %4 接受连接\n连接: 失败, "_s.arg(
                                   m_box->store(), m_box->odbcinstIni(), odbcFolder, qEnvironmentVariable("NORVIX_PG_PORT"));
        QCOMPARE(m_dialogs->boxes(), (QList<Box>{{u"提示"_s, u"PGTEST 数据库连接失败, 请更改数据库连接参数后重试."_s,
                                                   Icon::StopSign, platform::Dialogs::Buttons::Ok, layers + reason}}));
        QCOMPARE(m_window->st_8->text(), u"提示: PGTEST 数据库连接失败."_s);
        // The error text is shown to users, so it must carry the reason without the password that
        // was tried.
        QVERIFY(!m_session->sqlErrText().contains(password));
        QVERIFY(!m_session->sqlErrText().isEmpty());
        return;
    }
    QVERIFY(m_dialogs->boxes().isEmpty());
    QCOMPARE((QStringList{m_window->st_11->text(), m_window->st_12->text(), m_window->st_8->text()}),
             (QStringList{u"测试库"_s, u"15.0"_s, u"提示: PGTEST 数据库连接成功."_s}));
}

void TestManagerEndToEnd::consoleFromTheBanner()
{
    openOn("\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\C]\n\"Server_Type\"=\"ODBC\"\n\"DB_Name\"=\"CONSOLE\"\n");
    // Recorded while the console is open, because the session is disconnected again by the time
    // the click returns.
    bool consoleSawConnection = false;
    // Queued before the right click, which does not return until the console has been closed.
    QTimer::singleShot(0, [this, &consoleSawConnection] {
        auto *console = qobject_cast<sqlconsole::w_dosql *>(QApplication::activeModalWidget());
        QVERIFY(console);
        consoleSawConnection = m_session->isConnected();
        console->findChild<QPushButton *>(u"cb_4"_s)->click(); // 允许: the editor takes text
        console->findChild<QPlainTextEdit *>(u"mle_1"_s)->insertPlainText(
            u"insert into sys_dbinfo values ('1.0', '控制台')"_s);
        console->findChild<QPushButton *>(u"cb_1"_s)->click();
        // Closes the console, which ends its modal loop and lets the right click below return.
        console->findChild<QPushButton *>(u"cb_2"_s)->click();
    });
    QTest::mouseClick(m_window->p_1, Qt::RightButton);
    QVERIFY(consoleSawConnection);
    QVERIFY(!m_session->isConnected());
    QCOMPARE(m_window->st_8->text(), u"提示: "_s);
    // The statement was committed when the session disconnected.
    pressTest();
    // The table was empty before, so these values can only come from the row inserted in the
    // console, read back over a new connection.
    QCOMPARE(m_window->st_11->text(), u"控制台"_s);
    QCOMPARE(m_window->st_12->text(), u"1.0"_s);
}

void TestManagerEndToEnd::openFirebird()
{
    openOn("\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\FBTEST]\n\"Server_Type\"=\"JFireBird\"\n");
    // Confirms that the profile was loaded and its type selected before the other fields are typed
    // over it.
    QCOMPARE(m_window->ddlb_srvtype->text(), u"JFireBird"_s);
    m_window->sle_dbsrvname->setText(qEnvironmentVariable("NORVIX_FB_HOST") + u':' + qEnvironmentVariable("NORVIX_FB_PORT"));
    m_window->sle_dbname->setText(qEnvironmentVariable("NORVIX_FB_DB"));
    m_window->sle_usr->setText(qEnvironmentVariable("NORVIX_FB_USER"));
    m_window->sle_pwd->setText(qEnvironmentVariable("NORVIX_FB_PASSWORD"));
}

void TestManagerEndToEnd::testFirebird_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::newRow("right password") << true;
    QTest::newRow("wrong password") << false;
}

// A "JFireBird" profile goes through Firebird's own client to the server.
void TestManagerEndToEnd::testFirebird()
{
    QFETCH(bool, rightPassword);
    NORVIX_REQUIRE_FIREBIRD();
    openFirebird();
    if (!rightPassword) {
        // Overwrites the right password filled in by openFirebird(), so the two rows differ in
        // nothing else.
        m_window->sle_pwd->setText(u"Wr0ng'pass;word"_s);
        m_dialogs->answerBox(1);
    }
    pressTest();
    QVERIFY(!m_session->isConnected());
    if (!rightPassword) {
        // No ODBC driver layer: the client is Firebird's own.
        const QString layers = u"文件: 正常, %1, %2\n网络: 正常, 127.0.0.1 端口 %3 接受连接\n连接: 失败, "_s.arg(
            m_box->store(), m_box->odbcinstIni(), qEnvironmentVariable("NORVIX_FB_PORT"));
        // The client's answer is expected word for word, with the SQLSTATE and the GDS code on
        // lines of their own before the message.
        const QString reason = u"SQLSTATE=28000\nGDS=335544472\nYour user name and password are not defined. "
                               "Ask your database administrator to set up a Firebird login."_s;
        QCOMPARE(m_dialogs->boxes(), (QList<Box>{{u"提示"_s, u"FBTEST 数据库连接失败, 请更改数据库连接参数后重试."_s,
                                                   Icon::StopSign, platform::Dialogs::Buttons::Ok, layers + reason}}));
        QCOMPARE(m_window->st_8->text(), u"提示: FBTEST 数据库连接失败."_s);
        return;
    }
    QVERIFY(m_dialogs->boxes().isEmpty());
    QCOMPARE((QStringList{m_window->st_11->text(), m_window->st_12->text(), m_window->st_8->text()}),
             (QStringList{u"测试库"_s, u"V5.1.0"_s, u"提示: FBTEST 数据库连接成功."_s}));
}

// The console on a "JFireBird" profile: a failed statement undoes only
// itself, a loop of minutes is cancelled with 取消, the next statement runs,
// and closing commits.
void TestManagerEndToEnd::consoleOnFirebird()
{
    NORVIX_REQUIRE_FIREBIRD();
    openFirebird();
    // The process number in the name keeps two runs against the same server from using one table.
    const QString table = u"norvix_console_%1"_s.arg(QCoreApplication::applicationPid());
    platform::Session admin(m_settings->sessionConfig());
    tethra::applySessionRule(admin.properties, {u"JFireBird"_s, m_window->sle_usr->text(), m_window->sle_pwd->text(),
                                                m_window->sle_dbsrvname->text(), m_window->sle_dbname->text()});
    // Each statement commits by itself, so the new table is visible at once to the window's
    // separate session.
    admin.properties.autoCommit = true;
    admin.connect();
    QCOMPARE(admin.sqlErrText(), QString());
    admin.executeImmediate(u"create table %1 (n integer primary key)"_s.arg(table));
    QCOMPARE(admin.sqlErrText(), QString());
    platform::ConnectProgress progress(std::chrono::milliseconds(0));
    // The session keeps a pointer to this local object, so it has to be taken back before the
    // function ends.
    m_session->setWaiter(&progress);

    QList<QStringList> reports;
    qint64 cancelledAfter = -1;
    QTimer opened; // the connect runs through the progress window first
    opened.setInterval(10);
    QObject::connect(&opened, &QTimer::timeout, [&] {
        auto *console = qobject_cast<sqlconsole::w_dosql *>(QApplication::activeModalWidget());
        // While connecting, another window or none is the active modal one; the timer then simply
        // tries again 10 ms later.
        if (!console)
            return;
        // Stopped at once, since the console stays the window looked for and the steps below run
        // event loops of their own.
        opened.stop();
        auto *editor = console->findChild<QPlainTextEdit *>(u"mle_1"_s);
        auto *report = console->findChild<QPlainTextEdit *>(u"mle_2"_s);
        console->findChild<QPushButton *>(u"cb_4"_s)->click();
        QElapsedTimer shown;
        QElapsedTimer givenUp;
        bool armed = false; // only the long statement is given up
        QTimer watch; // gives the long statement up once it has run a while
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // Waits for a modal window other than the console, and only during the long statement.
            // Once givenUp has started, the cancel button is not pressed a second time.
            if (!modal || modal == console || !armed || givenUp.isValid())
                return;
            if (!shown.isValid())
                shown.start();
            // The clock starts when the window is first seen, so the statement has been running
            // for at least 300 ms when it is cancelled.
            if (shown.elapsed() < 300)
                return;
            givenUp.start();
            QTest::mouseClick(modal->findChild<QPushButton *>(u"cb_cancel"_s), Qt::LeftButton);
        });
        watch.start();
        // The second statement repeats key 1 and must fail, the third loops until cancelled, and
        // the fourth shows that the session is still usable after both.
        for (const QString &statement :
             {u"insert into %1 values (1)"_s, u"insert into %1 values (1)"_s,
              u"execute block as declare i bigint = 0; begin while (i < 2000000000) do i = i + 1; end"_s,
              u"insert into %1 values (2)"_s}) {
            editor->setPlainText(statement.arg(table));
            // Set before the click, because the click returns only after the statement has ended
            // and the watch timer has to act in between.
            armed = statement.startsWith(u"execute block"_s);
            console->findChild<QPushButton *>(u"cb_1"_s)->click();
            // Taken once, right after the cancelled statement's click returns, so it measures the
            // time from pressing cancel to getting the console back.
            if (givenUp.isValid() && cancelledAfter < 0)
                cancelledAfter = givenUp.elapsed();
            reports << report->toPlainText().split(u'\n');
        }
        watch.stop();
        console->findChild<QPushButton *>(u"cb_2"_s)->click();
    });
    opened.start();
    QTest::mouseClick(m_window->p_1, Qt::RightButton);
    // Taken back here, after the console has closed and before the checks, because a failing check
    // leaves the function and destroys the progress object.
    m_session->setWaiter(nullptr);
    QVERIFY(!m_session->isConnected());
    QCOMPARE(reports.size(), 4);
    // Success is reported as 0 with an empty line after it.
    QCOMPARE(reports[0], (QStringList{u"0"_s, QString()}));
    // Only the first three lines are compared; the message after them goes into the details of the
    // violated key.
    QCOMPARE(reports[1].first(3), (QStringList{u"-1"_s, u"SQLSTATE=23000"_s, u"GDS=335544665"_s}));
    QCOMPARE(reports[2], (QStringList{u"-1"_s, u"SQLSTATE=HY008"_s, u"GDS=335544794"_s, u"operation was cancelled"_s}));
    // The value stays -1 if nothing was cancelled, so the lower bound catches that, and the upper
    // one shows that cancelling did not wait for the loop to finish.
    QVERIFY2(cancelledAfter >= 0 && cancelledAfter < 5000, qPrintable(u"%1 ms"_s.arg(cancelledAfter)));
    QCOMPARE(reports[3], (QStringList{u"0"_s, QString()}));
    QString count, sum;
    admin.selectOneRow(u"select count(*), sum(n) from "_s + table, {&count, &sum});
    // Rows 1 and 2 give count 2 and sum 3. The failed insert and the cancelled loop thus undid
    // neither, and the other session sees both, so closing the console committed them.
    QCOMPARE((QStringList{count, sum}), (QStringList{u"2"_s, u"3"_s}));
    admin.executeImmediate(u"drop table "_s + table);
    admin.disconnect();
}

// The SQL Server and Sybase types go through the FreeTDS driver: it takes the
// connection string, and a server that is not there or never answers comes
// back as its own diagnostic.
void TestManagerEndToEnd::tdsDriverAnswers_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("silent"); // a port that takes the connection and never answers
    QTest::newRow("SQL, closed port") << u"SQL"_s << false;
    QTest::newRow("SQL, silent port") << u"SQL"_s << true;
    QTest::newRow("SQLOLE, closed port") << u"SQLOLE"_s << false;
    QTest::newRow("JMS-SQL, silent port") << u"JMS-SQL"_s << true;
    // Not against a silent port: after its login times out, FreeTDS 1.3
    // keeps waiting for the TDS 5.0 logout to be answered.
    QTest::newRow("Sybase, closed port") << u"Sybase"_s << false;
}

void TestManagerEndToEnd::tdsDriverAnswers()
{
    QFETCH(QString, type);
    QFETCH(bool, silent);
    // Listens in the rows for a closed port too, which leave it aside and use port 1.
    const testsupport::LoopbackSocket port(true); // takes connections, never answers
    QVERIFY(port.port() > 0);
    // No profile is stored, so the test runs on the bare form without a name.
    openOn(QByteArray());
    m_window->ddlb_srvtype->setText(type);
    // Port 1 on loopback: nothing listens there.
    const QString portText = silent ? QString::number(port.port()) : u"1"_s;
    m_window->sle_dbsrvname->setText(u"127.0.0.1"_s + (type == u"JMS-SQL" ? u':' : u',') + portText);
    m_window->sle_dbname->setText(u"erp"_s);
    m_window->sle_usr->setText(u"sa"_s);
    m_window->sle_pwd->setText(u"Secret1"_s);
    m_dialogs->answerBox(1);
    pressTest();
    QCOMPARE(m_dialogs->boxes().size(), 1);
    // Two blanks follow the colon because the profile name between them is empty.
    QCOMPARE(m_window->st_8->text(), u"提示:  数据库连接失败."_s);
    const QString error = m_session->sqlErrText();
    // The driver's mark must be there and the driver manager's must not: that tells a driver which
    // was loaded and tried the network from one that could not be loaded or rejected the string.
    QVERIFY2(error.contains(u"[FreeTDS]"_s), qPrintable(error));
    QVERIFY2(!error.contains(u"Driver Manager"_s), qPrintable(error));
    QVERIFY2(!error.contains(u"Secret1"_s), qPrintable(error));
}

// A saved "SybaseASE12.5" profile gives a data source that isql opens: the
// driver file in the current folder is loaded, and it is the network that
// fails, not the driver manager.
void TestManagerEndToEnd::savedSybaseSourceOpensItsDriver()
{
    // The FreeTDS library is linked under the name that the saved profile expects in the current
    // folder, so a driver that really loads stands behind it.
    QVERIFY(QFile::link(odbcFolder + u"/libtdsodbc.so"_s, m_box->path(u"cwd/libSYODASE.so"_s)));
    QVERIFY(m_box->writeFile(u"cwd/libSYODASES.so"_s, {}));
    openOn("\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\main]\n\"Server_Type\"=\"SybaseASE12.5\"\n");
    // Port 1 on loopback, where no server listens, so the attempt ends at the network as intended.
    m_window->sle_dbsrvname->setText(u"127.0.0.1,1"_s);
    m_window->sle_dbname->setText(u"sybase_erp"_s);
    m_window->cb_1->click();
    QVERIFY(m_dialogs->boxes().isEmpty());
    // The stored driver is the full path in the sandbox, so opening the source does not depend on
    // the folder a program runs in.
    QCOMPARE(m_registry->getString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\sybase_erp"_s, u"Driver"_s),
             std::optional(m_box->path(u"cwd/libSYODASE.so"_s)));

    // A separate process reads the data source files afresh, while this one may still hold what it
    // read before the save.
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(u"isql"_s, {u"-b"_s, u"-v"_s, u"sybase_erp"_s, u"sa"_s, u"pw"_s});
    // Closes its standard input, so that isql cannot sit waiting for statements.
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished(60000));
    const QString said = QString::fromUtf8(isql.readAll());
    QVERIFY2(said.contains(u"[FreeTDS]"_s), qPrintable(said));
    QVERIFY2(!said.contains(u"Driver Manager"_s), qPrintable(said));
    // The exit code backs up the text: isql must have failed, and the checks before it show that
    // the failure came from the driver.
    QVERIFY(isql.exitCode() != 0);
}

QTEST_MAIN(TestManagerEndToEnd)
#include "tst_manager_end_to_end.moc"
