#include "platform/registry/registry.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"
#include "stowa/globals.h"
#include "stowa/uo_pcb.h"
#include "stowa/w_tethra.h"
#include "tests/support/accessible.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/servers.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using Box = testsupport::ScriptedDialogs::Box;
using FileDialog = testsupport::ScriptedDialogs::FileDialog;
using Icon = platform::Dialogs::Icon;
using Buttons = platform::Dialogs::Buttons;

namespace {

const QString mariadbDriver = u"/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so"_s;

QString fact(const char *name)
{
    return qEnvironmentVariable(name);
}

// A session on the server's database itself, past every data source.
std::unique_ptr<platform::Session> directSession()
{
    auto session = std::make_unique<platform::Session>();
    session->properties.dbms = u"ODBC"_s;
    session->properties.dbParm = u"ConnectString='DRIVER="_s + mariadbDriver + u";SERVER=localhost;SOCKET="_s
        + fact("NORVIX_MARIADB_SOCKET") + u";DATABASE="_s + fact("NORVIX_MARIADB_DB") + u";UID="_s
        + fact("NORVIX_MARIADB_USER") + u";PWD="_s + fact("NORVIX_MARIADB_PASSWORD") + u"'"_s;
    session->connect();
    return session;
}

// The one row scripts/start-servers puts there; a run that died halfway may
// have left the console's change behind.
void restoreSysinfo()
{
    const auto session = directSession();
    QCOMPARE(session->sqlErrText(), QString());
    for (const QString &statement : {u"delete from sys_sysinfo"_s,
                                     u"insert into sys_sysinfo (db_name, db_mdbversion) values ('shop', 'V5.1.0')"_s}) {
        session->executeImmediate(statement);
        QCOMPARE(session->sqlErrText(), QString());
    }
    session->disconnect();
    QCOMPARE(session->sqlCode(), 0L);
}

// The rows of sys_sysinfo as another program sees them.
QStringList sysinfoSeenByOthers()
{
    const auto session = directSession();
    QString name = u"(none)"_s;
    QString version = u"(none)"_s;
    session->selectOneRow(u"select db_name, db_mdbversion from sys_sysinfo"_s, {&name, &version});
    const QString error = session->sqlErrText();
    session->disconnect();
    return {name, version, error};
}

QStringList entries(const QListView *list)
{
    QStringList out;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex item = list->model()->index(row, 0);
        out << item.data().toString() + u':' + item.data(Qt::UserRole).toString();
    }
    return out;
}

} // namespace

// The loader's real window on a sandbox, against the real MariaDB server and
// driver and the SQL Anywhere registration. The driver manager reads ODBCSYSINI
// and HOME once per process: one sandbox for the whole run, and every case
// registers data sources of its own names.
class TestLoaderEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void mysqlLoadTestAndConsole();
    void chosenSqlAnywhereFile();
    void fullWidthName();

private:
    void open();
    void select(const QString &name);
    // Clicks a picture button; its click arrives posted.
    void click(stowa::uo_pcb *button);
    // Right-clicks the banner; once the console is up, does inConsole and
    // closes it. The right-click returns only when the console has closed.
    void useConsole(const std::function<void(QDialog *)> &inConsole);
    QString prog(const QString &file = QString()) const;

    std::unique_ptr<testsupport::Sandbox> m_box;
    std::unique_ptr<testsupport::ScriptedDialogs> m_dialogs;
    std::unique_ptr<platform::Session> m_session;
    std::unique_ptr<platform::Registry> m_registry;
    std::unique_ptr<platform::Settings> m_settings;
    std::unique_ptr<stowa::w_tethra> m_window;
    bool m_consoleClosed = false;
};

void TestLoaderEndToEnd::initTestCase()
{
    NORVIX_REQUIRE_MARIADB();
    QVERIFY2(QFile::exists(mariadbDriver), "the MariaDB ODBC driver (odbc-mariadb) is missing");
    // As the loader does, before the first ODBC call.
    platform::Session::useSystemDataSourcesOnly();

    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
    QVERIFY(QDir().mkpath(prog()));
    stowa::gs_dir = prog();
    QVERIFY(QFile::link(mariadbDriver, prog(u"libmyodbc5.so"_s)));
    // Stand-ins: the SQL Anywhere registration only checks that they are there.
    QVERIFY(m_box->writeFile(u"prog/rteng9"_s, {}));
    QVERIFY(m_box->writeFile(u"prog/libdbodbc9.so"_s, {}));

    // Lower case on disk while the list shows SHOP: the parameter file is
    // found by its name in any case.
    QVERIFY(m_box->writeFile(u"cwd/shop/shop.ini"_s, "[System]\nDBTYPE=MYSQL\nDBLOC=1\n"));
    QVERIFY(QDir().mkpath(m_box->path(u"cwd/vantry/shop"_s)));
    QVERIFY(QDir().mkpath(m_box->path(u"cwd/vantry/mysql"_s)));
    QVERIFY(m_box->writeFile(u"data/a.db"_s, {}));

    // The loader logs in with its own accounts; the server was made for them.
    const platform::Settings defaults(u"stowa"_s);
    QCOMPARE(fact("NORVIX_MARIADB_USER"), defaults.loaderDatabaseUser());
    QCOMPARE(fact("NORVIX_MARIADB_PASSWORD"), defaults.loaderPassword());
    QCOMPARE(fact("NORVIX_MARIADB_DB"), u"shop"_s);
    restoreSysinfo();
}

void TestLoaderEndToEnd::init()
{
    // Every case starts with nothing registered.
    QFile::remove(m_box->odbcIni());
    QFile::remove(m_box->odbcinstIni());
    QFile::remove(m_box->store());
    m_consoleClosed = false;
    m_dialogs = std::make_unique<testsupport::ScriptedDialogs>();
    m_session = std::make_unique<platform::Session>();
}

void TestLoaderEndToEnd::cleanup()
{
    m_window.reset();
    m_settings.reset();
    m_registry.reset();
    m_session.reset();
    m_dialogs.reset();
}

void TestLoaderEndToEnd::cleanupTestCase()
{
    if (m_box)
        restoreSysinfo();
    m_box.reset();
}

QString TestLoaderEndToEnd::prog(const QString &file) const
{
    return m_box->path(file.isEmpty() ? u"prog"_s : u"prog/"_s + file);
}

void TestLoaderEndToEnd::open()
{
    m_registry = std::make_unique<platform::Registry>();
    m_settings = std::make_unique<platform::Settings>(u"stowa"_s);
    m_window = std::make_unique<stowa::w_tethra>(platform::Services{*m_registry, *m_dialogs, *m_session, *m_settings});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestLoaderEndToEnd::select(const QString &name)
{
    const QModelIndexList found = m_window->plb_1->model()->match(m_window->plb_1->model()->index(0, 0),
                                                                  Qt::DisplayRole, name, -1, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    m_window->plb_1->setCurrentIndex(found.first());
}

void TestLoaderEndToEnd::click(stowa::uo_pcb *button)
{
    QTest::mouseClick(button->cb_1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
}

void TestLoaderEndToEnd::useConsole(const std::function<void(QDialog *)> &inConsole)
{
    m_consoleClosed = false;
    int tries = 0;
    // Timers still pending when the right-click returns go with it.
    const QObject scope;
    // Looks for the console until it is up: the connect before it may take a
    // while.
    std::function<void()> drive = [&] {
        auto *console = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!console || !console->isVisible()) {
            if (++tries < 1000)
                QTimer::singleShot(10, &scope, drive);
            return;
        }
        inConsole(console);
        QTest::mouseClick(console->findChild<QPushButton *>(u"cb_2"_s), Qt::LeftButton);
        m_consoleClosed = !console->isVisible();
    };
    QTimer::singleShot(0, &scope, drive);
    QTest::mouseClick(m_window->p_1, Qt::RightButton, {}, QPoint(20, 20));
    QVERIFY(m_consoleClosed);
    QVERIFY(!QApplication::activeModalWidget());
}

// Select SHOP, load it, test it, change it in the console and see the change.
void TestLoaderEndToEnd::mysqlLoadTestAndConsole()
{
    open();
    QCOMPARE(entries(m_window->plb_1), QStringList{u"SHOP:2"_s});
    QCOMPARE(m_window->plb_2, QStringList());
    select(u"SHOP"_s);

    m_dialogs->answerBox(1);
    click(m_window->uo_5);
    QCOMPARE(m_dialogs->boxes(), (QList<Box>{{u"提示"_s, u"数据库 SHOP 加载成功."_s, Icon::Information, Buttons::Ok}}));
    QCOMPARE(QString::fromUtf8(m_box->readFile(u"odbc/odbc.ini"_s)),
             u"[SHOP]\nPort=3306\nDriver="_s + prog(u"libmyodbc5.so"_s)
                 + u"\nDatabase=SHOP\nDatabaseName=SHOP\nServer=localhost\n"_s);
    QCOMPARE(entries(m_window->plb_1), QStringList{u"SHOP:1"_s});
    QCOMPARE(m_window->plb_2, QStringList{u"SHOP"_s});

    select(u"SHOP"_s);
    click(m_window->uo_3);
    QCOMPARE(m_dialogs->boxes().size(), 1);
    QCOMPARE(m_session->properties.dbParm, u"ConnectString='DSN=SHOP;UID=corvane;PWD=pemtor'"_s);
    QCOMPARE(m_window->st_11->text(), u"shop"_s);
    QCOMPARE(m_window->st_12->text(), u"V5.1.0"_s);
    QCOMPARE(m_window->st_8->text(), u"提示: SHOP 数据库连接成功."_s);
    QVERIFY(!m_session->isConnected());
    // Screen readers read the results themselves.
    QCOMPARE(testsupport::accessibleName(m_window->st_11), u"shop"_s);
    QCOMPARE(testsupport::accessibleName(m_window->st_12), u"V5.1.0"_s);

    bool connectedInConsole = false;
    QString editable;
    QString report;
    useConsole([&](QDialog *console) {
        connectedInConsole = m_session->isConnected();
        auto *mle_1 = console->findChild<QPlainTextEdit *>(u"mle_1"_s);
        auto *cb_4 = console->findChild<QPushButton *>(u"cb_4"_s);
        QTest::mouseClick(cb_4, Qt::LeftButton);
        editable = cb_4->text() + (mle_1->isReadOnly() ? u" read-only"_s : u" editable"_s);
        mle_1->setFocus();
        QTest::keyClicks(mle_1, u"update sys_sysinfo set db_mdbversion='V5.1.1'"_s);
        QTest::mouseClick(console->findChild<QPushButton *>(u"cb_1"_s), Qt::LeftButton);
        report = console->findChild<QPlainTextEdit *>(u"mle_2"_s)->toPlainText();
    });
    QVERIFY(connectedInConsole);
    QCOMPARE(editable, u"禁止 editable"_s);
    QCOMPARE(report, u"0\n"_s);
    QVERIFY(!m_session->isConnected());
    QCOMPARE(m_dialogs->boxes().size(), 1);
    // Read as the console opened, before the update.
    QCOMPARE(m_window->st_11->text(), u"shop"_s);
    QCOMPARE(m_window->st_12->text(), u"V5.1.0"_s);
    QCOMPARE(m_window->st_8->text(), u"提示: SHOP 数据库连接成功."_s);
    // Closing the console committed the change: others see it.
    QCOMPARE(sysinfoSeenByOthers(), (QStringList{u"shop"_s, u"V5.1.1"_s, QString()}));

    click(m_window->uo_3);
    QCOMPARE(m_window->st_11->text(), u"shop"_s);
    QCOMPARE(m_window->st_12->text(), u"V5.1.1"_s);
    QCOMPARE(m_window->st_8->text(), u"提示: SHOP 数据库连接成功."_s);
    QVERIFY(!m_session->isConnected());
    QCOMPARE(m_dialogs->boxes().size(), 1);

    restoreSysinfo();
}

// "选择" with a lower-case a.db: registered as a SQL Anywhere 9 database and
// listed first.
void TestLoaderEndToEnd::chosenSqlAnywhereFile()
{
    open();
    QCOMPARE(entries(m_window->plb_1), QStringList{u"SHOP:2"_s});

    const QString file = m_box->path(u"data/a.db"_s);
    m_dialogs->chooseFile(file);
    m_dialogs->answerBox(1);
    click(m_window->uo_6);

    QCOMPARE(m_dialogs->fileDialogs(),
             (QList<FileDialog>{{u"请选择数据库文件"_s, QString(),
                                 u"数据库文件 (*.MDB;*.FDB;*.DB;*.DBF),*.MDB;*.FDB;*.DB;*.DBF"_s, QString()}}));
    QCOMPARE(m_dialogs->boxes(), (QList<Box>{{u"提示"_s, u"数据库 a 加载成功."_s, Icon::Information, Buttons::Ok}}));
    QCOMPARE(QString::fromUtf8(m_box->readFile(u"odbc/odbc.ini"_s)),
             u"[a]\nDatabaseFile="_s + file + u"\ndbTYPE=DB\nDriver="_s + prog(u"libdbodbc9.so"_s)
                 + u"\nDatabaseName=a\nAutoStop=Yes\nIntegrated=No\nStart="_s + prog(u"rteng9"_s) + u" -qi\n"_s);
    QCOMPARE(QString::fromUtf8(m_box->readFile(u"odbc/odbcinst.ini"_s)),
             u"[Adaptive Server Anywhere]\nDriver="_s + prog(u"libdbodbc9.so"_s) + u"\nSetup="_s
                 + prog(u"libdbodbc9.so"_s) + u"\n\n[ODBC Drivers]\nAdaptive Server Anywhere=installed\n"_s);
    QCOMPARE(entries(m_window->plb_1), (QStringList{u"A:1"_s, u"SHOP:2"_s}));
    QCOMPARE(m_window->plb_2, QStringList{u"a"_s});
    QCOMPARE(m_window->plb_1->currentIndex().row(), 0);
    QCOMPARE(m_window->st_2->text(), file);
}

// A name typed with full-width letters is listed upper-cased, as ＳＨＯＰ;
// its details and its test reach the data source ｓｈｏｐ itself.
void TestLoaderEndToEnd::fullWidthName()
{
    QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s,
                             (u"[ｓｈｏｐ]\nPort=3306\nDriver="_s + prog(u"libmyodbc5.so"_s)
                              + u"\nDatabase=SHOP\nDatabaseName=ｓｈｏｐ\nServer=localhost\nDatabaseFile=/data/ｓｈｏｐ\n"_s)
                                 .toUtf8()));
    open();
    QCOMPARE(entries(m_window->plb_1), (QStringList{u"ＳＨＯＰ:1"_s, u"SHOP:2"_s}));
    select(u"ＳＨＯＰ"_s);
    QCOMPARE(m_window->st_2->text(), u"/data/ｓｈｏｐ"_s);

    click(m_window->uo_3);
    QCOMPARE(m_dialogs->boxes(), QList<Box>{});
    QCOMPARE(m_window->st_11->text(), u"shop"_s);
    QCOMPARE(m_window->st_12->text(), u"V5.1.0"_s);
    QCOMPARE(m_window->st_8->text(), u"提示: ＳＨＯＰ 数据库连接成功."_s);
}

QTEST_MAIN(TestLoaderEndToEnd)
#include "tst_loader_end_to_end.moc"
