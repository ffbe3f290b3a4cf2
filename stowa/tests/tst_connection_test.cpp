/*
 * Exercises the window's connection test and its SQL console against real SQLite files reached
 * through unixODBC. In a typical case runOn() fills a database file, open() writes the ini files
 * and builds the window, select() picks a list entry, and act() starts the test or the console.
 * The case then compares the boxes shown, the labels, the session and the cursor. Box answers have
 * to be scripted before act(), since the boxes come up while it runs. Window, services and files
 * are renewed for each row, while the sandbox lasts for the whole run.
 */
#include "platform/registry/registry.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"
#include "stowa/globals.h"
#include "stowa/uo_pcb.h"
#include "stowa/w_tethra.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"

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
using Icon = platform::Dialogs::Icon;
using Buttons = platform::Dialogs::Buttons;

namespace {

// Data sources and connect strings name the driver by its library, so no driver entry in
// odbcinst.ini is needed.
const QString sqliteDriver = u"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"_s;
// The default settings of open(). The address is the one failedConnect() expects in the loader's
// message; rows that need more settings append their section to this text.
const QByteArray footer = "[about]\nsupportEmail=help@example.org\n";

// What the window looked like each time a box came up.
struct Moment
{
    QString st_8;
    bool busyCursor = false;
    // Lets QCOMPARE compare whole lists of moments.
    friend bool operator==(const Moment &, const Moment &) = default;
};

// Scripted dialogs that also note the window's result line and the cursor
// whenever a box is shown.
class WatchingDialogs : public testsupport::ScriptedDialogs
{
public:
    // Set by open() once the window exists. A box shown before that is noted with an empty text.
    std::function<QString()> st_8;
    QList<Moment> moments;

    int messageBox(const QString &title, const QString &text, Icon icon, Buttons buttons,
                   const QString &details) override
    {
        // Noted before the base class answers, so an entry holds the state in which the box came
        // up, and the entries keep the order of the boxes.
        moments << Moment{st_8 ? st_8() : QString(), QGuiApplication::overrideCursor() != nullptr};
        return ScriptedDialogs::messageBox(title, text, icon, buttons, details);
    }
};

// Runs statements on a SQLite file directly, not through a data source.
void runOn(const QString &file, const QStringList &statements)
{
    // A session of its own, so that the one under test keeps its properties and its connection
    // state.
    platform::Session s;
    s.properties.dbms = u"ODBC"_s;
    // DRIVER= in place of DSN= names the library directly. No data source has to exist yet, which
    // matters because the cases call runOn() before open() writes odbc.ini. SQLite creates the
    // database file if it is missing.
    s.properties.dbParm = u"ConnectString='DRIVER="_s + sqliteDriver + u";Database="_s + file + u"'"_s;
    s.connect();
    // A failed check leaves only this helper: the test is marked as failed, but its remaining
    // lines still run.
    QCOMPARE(s.sqlErrText(), QString());
    for (const QString &statement : statements) {
        s.executeImmediate(statement);
        QCOMPARE(s.sqlErrText(), QString());
    }
    // Closing also ends any work still open, so its outcome is checked as well.
    s.disconnect();
    QCOMPARE(s.sqlCode(), 0L);
}

// Reads one value over a fresh connection, so the result is what reached the file and not what
// another session still holds.
QString valueIn(const QString &file, const QString &query)
{
    platform::Session s;
    s.properties.dbms = u"ODBC"_s;
    s.properties.dbParm = u"ConnectString='DRIVER="_s + sqliteDriver + u";Database="_s + file + u"'"_s;
    s.connect();
    // No test expects this text, so a read that leaves the variable untouched fails the
    // comparison.
    QString value = u"(none)"_s;
    s.selectOneRow(query, {&value});
    s.disconnect();
    return value;
}

// The table from which the loader fills st_11 and st_12. It is a list so that cases can append
// their own inserts to a copy.
const QStringList infoTable{u"create table sys_sysinfo (db_name varchar(40), db_mdbversion varchar(20))"_s};

// infoRows(0) gives the table alone and infoRows(2) two equal rows. Both are cases of their own in
// probe_data(), because the loader fills its fields from a single row.
QStringList infoRows(int rows)
{
    QStringList statements = infoTable;
    for (int i = 0; i < rows; ++i)
        statements << u"insert into sys_sysinfo values ('销售库', '5.6 B20151120')"_s;
    return statements;
}

// The two ways into the loader's connect: the button that tests and closes again, and the banner's
// right-click that opens the console on the connection.
enum class Path { Test, Console };

} // namespace

// Needed for Path as a column type in the _data() tables. The macro has to stand outside any
// namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(Path)

// The driver manager reads ODBCSYSINI and HOME once per process: one sandbox
// serves every case, and each case has data sources of its own names.
class TestConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void accounts_data();
    void accounts();
    void probe_data();
    void probe();
    void failedConnect_data();
    void failedConnect();
    void notLoaded_data();
    void notLoaded();
    void earlierConnectionClosed();
    void consoleWorksOnTheConnection();

private:
    // A SQLite data source of this system: file below the sandbox, dbTYPE
    // written unless type is null.
    QByteArray sqliteSource(const QString &name, const QString &type) const;
    // dbFile("SHOP") is data/SHOP.db below the sandbox root, in the folder that cleanup() empties
    // after each row.
    QString dbFile(const QString &name) const { return m_box->path(u"data/"_s + name + u".db"_s); }
    void open(const QByteArray &odbcIni, const QByteArray &settings = footer);
    void select(const QString &text);
    // Clicks 测试, or right-clicks the banner and then, once the console is
    // up, does inConsole and closes it.
    void act(Path path, const std::function<void(QDialog *)> &inConsole = {});

    // The order of these members counts: they are destroyed from the last one up, so the window
    // goes before the services it was built from, and the sandbox goes last. cleanup() follows the
    // same order.
    std::unique_ptr<testsupport::Sandbox> m_box;
    std::unique_ptr<WatchingDialogs> m_dialogs;
    std::unique_ptr<platform::Session> m_session;
    std::unique_ptr<platform::Registry> m_registry;
    std::unique_ptr<platform::Settings> m_settings;
    std::unique_ptr<stowa::w_tethra> m_window;
    // These three are written by the watcher in act() while the console is up. init() clears them,
    // so a row in which no console appears finds false and an empty text.
    bool m_consoleOpened = false;
    bool m_connectedInConsole = false;
    QString m_st_8InConsole;
};

void TestConnectionTest::initTestCase()
{
    // Comes before the first connect, as does the sandbox: the driver manager would not take up a
    // later change of its environment.
    platform::Session::useSystemDataSourcesOnly();
    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
    // SQLite creates a missing database file but not a missing folder. The LOST row of
    // failedConnect_data() rests on that difference.
    QVERIFY(QDir().mkpath(m_box->path(u"data"_s)));
}

void TestConnectionTest::init()
{
    m_consoleOpened = false;
    m_connectedInConsole = false;
    m_st_8InConsole.clear();
    // A marker that no data source here yields. With it notLoaded() can tell a global the loader
    // left alone from one it set to an empty text.
    stowa::gs_dbtype = u"未设"_s;
    m_dialogs = std::make_unique<WatchingDialogs>();
    m_session = std::make_unique<platform::Session>();
}

// Runs after each row, also after a failed one. The window goes first, then the services it uses,
// and then the row's files, so that the next window does not list them.
void TestConnectionTest::cleanup()
{
    m_window.reset();
    m_settings.reset();
    m_registry.reset();
    m_session.reset();
    m_dialogs.reset();
    // Removes the parameter-file folders of notLoaded(), which would otherwise be offered in the
    // next row's list.
    QDir(m_box->currentDir()).removeRecursively();
    QVERIFY(QDir().mkpath(m_box->currentDir()));
    // The folder the process was in has been deleted. The new one has the same path but is another
    // folder, so the process has to enter it again.
    QDir::setCurrent(m_box->currentDir());
    QFile::remove(m_box->store());
    QDir(m_box->path(u"data"_s)).removeRecursively();
    QVERIFY(QDir().mkpath(m_box->path(u"data"_s)));
}

void TestConnectionTest::cleanupTestCase()
{
    m_box.reset();
}

// DatabaseName repeats the section's name, since that is what gets a data source listed.
// sqliteSource("SHOP", QString()) gives [SHOP] with Driver, Database and DatabaseName=SHOP. The
// blank line at the end lets sections be joined, as earlierConnectionClosed() does.
QByteArray TestConnectionTest::sqliteSource(const QString &name, const QString &type) const
{
    QString section = u"["_s + name + u"]\nDriver="_s + sqliteDriver + u"\nDatabase="_s + dbFile(name)
        + u"\nDatabaseName="_s + name + u"\n"_s;
    // Null and empty differ here: an empty type would still write a dbTYPE line, only without a
    // value.
    if (!type.isNull())
        section += u"dbTYPE="_s + type + u"\n"_s;
    return section.toUtf8() + "\n";
}

// The files are written first, so that whatever the services and the window read while they are
// built already belongs to the row.
void TestConnectionTest::open(const QByteArray &odbcIni, const QByteArray &settings)
{
    QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s, odbcIni));
    QVERIFY(m_box->writeFile(u"config/norvix/stowa.ini"_s, settings));
    m_registry = std::make_unique<platform::Registry>();
    m_settings = std::make_unique<platform::Settings>(u"stowa"_s);
    m_window = std::make_unique<stowa::w_tethra>(platform::Services{*m_registry, *m_dialogs, *m_session, *m_settings});
    m_dialogs->st_8 = [this] { return m_window->st_8->text(); };
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The text has to be spelled as the list shows it, in upper case. An empty list cannot be used
// here, as no entry would be found.
void TestConnectionTest::select(const QString &text)
{
    // Qt::MatchExactly replaces the default match by prefix, under which SALE1 would find SALE12
    // too. The -1 asks for all hits, so the size check below catches a duplicate entry as well as
    // a missing one.
    const QModelIndexList found = m_window->plb_1->model()->match(m_window->plb_1->model()->index(0, 0),
                                                                  Qt::DisplayRole, text, -1, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    m_window->plb_1->setCurrentIndex(found.first());
}

void TestConnectionTest::act(Path path, const std::function<void(QDialog *)> &inConsole)
{
    if (path == Path::Test) {
        QTest::mouseClick(m_window->uo_3->cb_1, Qt::LeftButton);
        // Delivers what the click left in the event queue, so that the caller sees the labels and
        // the session in their final state.
        QCoreApplication::sendPostedEvents();
        return;
    }
    // The console is modal: the right-click returns only once it is closed.
    QTimer watcher;
    // The timer fires within the console's own event loop, as act() itself is held in the
    // right-click until then. Polling is needed because the moment at which the console appears is
    // not known beforehand.
    watcher.setInterval(10);
    // Capturing by reference holds because the timer is local to act() and cannot fire once the
    // function has returned.
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto *console = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A turn before the console is on screen does nothing, and the timer tries again 10 ms
        // later.
        if (!console || !console->isVisible())
            return;
        // Stopped before anything else: should inConsole or the click run events, a further
        // timeout would start this block a second time.
        watcher.stop();
        m_consoleOpened = true;
        // Has to be read while the console is up, because the connection is closed again by the
        // time act() returns.
        m_connectedInConsole = m_session->isConnected();
        m_st_8InConsole = m_window->st_8->text();
        if (inConsole)
            inConsole(console);
        // cb_2 closes the console, which lets the right-click below return.
        QTest::mouseClick(console->findChild<QPushButton *>(u"cb_2"_s), Qt::LeftButton);
    });
    // When the loader does not connect, no console appears. The right-click then returns by
    // itself, the timer ends with act(), and m_consoleOpened stays false, which failedConnect()
    // and notLoaded() check.
    watcher.start();
    QTest::mouseClick(m_window->p_1, Qt::RightButton, {}, QPoint(20, 20));
    QVERIFY(!QApplication::activeModalWidget());
}

// The FDB rows run on SQLite too. It has no accounts, so the connect succeeds with any user, and
// the choice of the account can be checked without a Firebird server.
void TestConnectionTest::accounts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type"); // null: no dbTYPE value
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("gs_dbtype");
    QTest::addColumn<QString>("dbParm");

    // Replaces all three account settings. The first user applies to FDB, the second to the other
    // types, and the password is shared by both, as the two rows that use this text show.
    const QByteArray accounts = footer
        + "[loader]\nfirebirdUser=fbadmin\ndatabaseUser=installer\npassword=geheim\n";
    QTest::newRow("FDB: Firebird user") << u"FBSALE"_s << u"FDB"_s << footer << u"FDB"_s
                                        << u"ConnectString='DSN=FBSALE;UID=sysdba;PWD=pemtor'"_s;
    // The type is upper-cased before it is stored and compared: fdb in odbc.ini becomes FDB in
    // gs_dbtype and gets the Firebird user.
    QTest::newRow("fdb in lower case: Firebird user") << u"FBLOWER"_s << u"fdb"_s << footer << u"FDB"_s
                                                      << u"ConnectString='DSN=FBLOWER;UID=sysdba;PWD=pemtor'"_s;
    QTest::newRow("DB: database user") << u"SALE1"_s << u"DB"_s << footer << u"DB"_s
                                       << u"ConnectString='DSN=SALE1;UID=corvane;PWD=pemtor'"_s;
    QTest::newRow("MDB: database user") << u"FINANCE"_s << u"MDB"_s << footer << u"MDB"_s
                                        << u"ConnectString='DSN=FINANCE;UID=corvane;PWD=pemtor'"_s;
    // A missing type falls to the database user, as DB and MDB do, and gs_dbtype becomes empty
    // instead of keeping the marker from init().
    QTest::newRow("no dbTYPE: database user") << u"SHOP"_s << QString() << footer << u""_s
                                              << u"ConnectString='DSN=SHOP;UID=corvane;PWD=pemtor'"_s;
    QTest::newRow("FDB with other settings") << u"FBSET"_s << u"FDB"_s << accounts << u"FDB"_s
                                             << u"ConnectString='DSN=FBSET;UID=fbadmin;PWD=geheim'"_s;
    QTest::newRow("DB with other settings") << u"DBSET"_s << u"DB"_s << accounts << u"DB"_s
                                            << u"ConnectString='DSN=DBSET;UID=installer;PWD=geheim'"_s;
    // The whole connect string stands in single quotes, so a quote within the password has to be
    // doubled. One quote in the settings becomes two in dbParm.
    QTest::newRow("quote in the password")
        << u"QUOTED"_s << u"DB"_s << footer + "[loader]\npassword=it's\n" << u"DB"_s
        << u"ConnectString='DSN=QUOTED;UID=corvane;PWD=it''s'"_s;
}

// Each data source is a real SQLite database; which account the loader used
// shows in the parameters the session was given.
void TestConnectionTest::accounts()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QByteArray, settings);
    QFETCH(QString, gs_dbtype);
    QFETCH(QString, dbParm);

    runOn(dbFile(name), infoRows(1));
    open(sqliteSource(name, type), settings);
    select(name);
    act(Path::Test);

    // Success is reported in the result line alone; a box would have found no scripted answer.
    QCOMPARE(m_dialogs->boxes(), QList<Box>{});
    QCOMPARE(stowa::gs_dbtype, gs_dbtype);
    QCOMPARE(m_session->properties.dbms, u"ODBC"_s);
    QCOMPARE(m_session->properties.autoCommit, false);
    QCOMPARE(m_session->properties.dbParm, dbParm);
    QCOMPARE(m_window->st_11->text(), u"销售库"_s);
    QCOMPARE(m_window->st_12->text(), u"5.6 B20151120"_s);
    QCOMPARE(m_window->st_8->text(), u"提示: "_s + name + u" 数据库连接成功."_s);
    // A successful test closes its connection again and takes back the wait cursor.
    QVERIFY(!m_session->isConnected());
    QVERIFY(!QGuiApplication::overrideCursor());
}

// The two ways end with different texts. The test reports success whatever the read found, while
// the console path keeps the text left by the read: a message of its own for an empty table, and
// the bare prompt in the other cases.
void TestConnectionTest::probe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("database");
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("st_11");
    QTest::addColumn<QString>("st_12");
    QTest::addColumn<QString>("st_8");

    QTest::newRow("one row, test") << u"ROWT"_s << infoRows(1) << Path::Test << u"销售库"_s << u"5.6 B20151120"_s
                                   << u"提示: ROWT 数据库连接成功."_s;
    QTest::newRow("one row, console") << u"ROWC"_s << infoRows(1) << Path::Console << u"销售库"_s
                                      << u"5.6 B20151120"_s << u"提示:"_s;
    QTest::newRow("no row, test") << u"EMPTYT"_s << infoRows(0) << Path::Test << u""_s << u""_s
                                  << u"提示: EMPTYT 数据库连接成功."_s;
    QTest::newRow("no row, console") << u"EMPTYC"_s << infoRows(0) << Path::Console << u""_s << u""_s
                                     << u"未找到相关数据库信息."_s;
    // A database without the table still counts as connected: no box comes up, and the two fields
    // stay empty.
    QTest::newRow("no table, test") << u"BARET"_s << QStringList{u"create table t (v int)"_s} << Path::Test << u""_s
                                    << u""_s << u"提示: BARET 数据库连接成功."_s;
    QTest::newRow("no table, console") << u"BAREC"_s << QStringList{u"create table t (v int)"_s} << Path::Console
                                       << u""_s << u""_s << u"提示:"_s;
    // Two rows are no usable answer even though they are equal. The fields stay empty, and the
    // text is not the one for an empty table.
    QTest::newRow("two rows, console") << u"TWICEC"_s << infoRows(2) << Path::Console << u""_s << u""_s
                                       << u"提示:"_s;
    // NULL arrives as an empty text and does not cost the name that was read with it.
    QTest::newRow("null version, test")
        << u"NULLT"_s << (QStringList(infoTable) << u"insert into sys_sysinfo values ('库', NULL)"_s) << Path::Test
        << u"库"_s << u""_s << u"提示: NULLT 数据库连接成功."_s;
}

// What the database says about itself, and what the result line says after
// the test and after the console.
void TestConnectionTest::probe()
{
    QFETCH(QString, name);
    QFETCH(QStringList, database);
    QFETCH(Path, path);
    QFETCH(QString, st_11);
    QFETCH(QString, st_12);
    QFETCH(QString, st_8);

    runOn(dbFile(name), database);
    // The type is the same for each row, so the outcomes differ by the database's content and the
    // path alone.
    open(sqliteSource(name, u"DB"_s));
    select(name);
    act(path);

    QCOMPARE(m_dialogs->boxes(), QList<Box>{});
    QCOMPARE(m_window->st_11->text(), st_11);
    QCOMPARE(m_window->st_12->text(), st_12);
    QCOMPARE(m_window->st_8->text(), st_8);
    QCOMPARE(m_consoleOpened, path == Path::Console);
    // The result line already has its final text while the console is up, and closing the console
    // does not change it.
    if (path == Path::Console) {
        QVERIFY(m_connectedInConsole);
        QCOMPARE(m_st_8InConsole, st_8);
    }
    QVERIFY(!m_session->isConnected());
}

// Qt calls this after initTestCase() but before init(), so the sandbox can be used here, while the
// session and the window cannot.
void TestConnectionTest::failedConnect_data()
{
    QTest::addColumn<QByteArray>("odbcIni");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("gs_dbtype");
    QTest::addColumn<QString>("driverText");
    QTest::addColumn<QString>("layers"); // behind 显示详情, before the failed connect

    // The first layer when both ini files can be read. Its line break is included, so the next
    // layer can be appended directly.
    const QString files = u"文件: 正常, "_s + m_box->odbcIni() + u", "_s + m_box->odbcinstIni() + u'\n';
    // No test creates this file, which is what makes the driver manager fail to load it.
    const QString missingLib = m_box->path(u"engine/libOdbcFb.so"_s);
    const QByteArray firebird = u"[FBGONE]\nDatabaseName=FBGONE\nDriver=%1\nDbname=/data/fbgone.fdb\ndbTYPE=FDB\n"_s
                                    .arg(missingLib)
                                    .toUtf8();
    const QString cannotOpen =
        u"SQLSTATE=01000\n[unixODBC][Driver Manager]Can't open lib '"_s + missingLib + u"' : file not found"_s;
    // Then the database through Firebird's own client, which finds no file either.
    const QString libraryGone = files + u"驱动程序: 失败, 驱动程序库 "_s + missingLib
        + u" 不存在\n数据库 (Firebird 客户端): 失败, 连接失败: SQLSTATE=08001 GDS=335544344 I/O error during "
          u"\"open\" operation for file \"/data/fbgone.fdb\" Error while trying to open file No such file or directory"_s;
    // Both ways have to give the same two boxes and the same details; on the console path, no
    // console may follow.
    QTest::newRow("driver library missing, test")
        << firebird << u"FBGONE"_s << Path::Test << u"FDB"_s << cannotOpen << libraryGone;
    QTest::newRow("driver library missing, console")
        << firebird << u"FBGONE"_s << Path::Console << u"FDB"_s << cannotOpen << libraryGone;

    // Here the driver loads and the database cannot be opened. The details therefore call the
    // driver good, name the local file as the failing layer, and have no line from a Firebird
    // client.
    const QByteArray folderGone = u"[LOST]\nDatabaseName=LOST\nDriver=%1\nDatabase=%2\ndbTYPE=DB\n"_s
                                      .arg(sqliteDriver, m_box->path(u"gone/lost.db"_s))
                                      .toUtf8();
    QTest::newRow("database folder missing") << folderGone << u"LOST"_s << Path::Test << u"DB"_s
                                             << u"SQLSTATE=HY000\n[SQLite]connect failed"_s
                                             << files + u"驱动程序: 正常, "_s + sqliteDriver + u"\n本地文件: 失败, "_s
            + m_box->path(u"gone/lost.db"_s) + u" 不存在"_s;

    // Without a Driver value the check ends at the first layer, so no driver or database line
    // follows. There is no dbTYPE either, hence the empty gs_dbtype.
    const QByteArray noDriver = "[NODRV]\nDatabaseName=NODRV\n";
    QTest::newRow("data source without a driver")
        << noDriver << u"NODRV"_s << Path::Test << u""_s
        << u"SQLSTATE=IM002\n[unixODBC][Driver Manager]Data source name not found and no default driver specified"_s
        << u"文件: 失败, 数据源 NODRV 不存在或没有 Driver 值"_s;
}

// First the driver's code and text, then the result line and the loader's
// own message with the layers behind its details; the database fields keep
// what they showed.
void TestConnectionTest::failedConnect()
{
    QFETCH(QByteArray, odbcIni);
    QFETCH(QString, name);
    QFETCH(Path, path);
    QFETCH(QString, gs_dbtype);
    QFETCH(QString, driverText);
    QFETCH(QString, layers);

    open(odbcIni);
    select(name);
    // Texts no database here contains, so it shows if the loader clears or overwrites the fields.
    m_window->st_11->setText(u"旧名称"_s);
    m_window->st_12->setText(u"旧版本"_s);
    // One answer for each of the two boxes.
    m_dialogs->answerBox(1);
    m_dialogs->answerBox(1);
    act(path);

    // The driver's text is expected twice: as the text of the first box, and again in the last
    // line of the second box's details, after the layers of the row.
    const QList<Box> boxes{
        Box{u"Code=-1"_s, driverText, Icon::Information, Buttons::Ok},
        Box{u"提示"_s, u"数据库连接失败, 请重新加载数据库或者联系系统管理员或软件作者(help@example.org)."_s,
            Icon::StopSign, Buttons::Ok, layers + u"\n连接: 失败, "_s + driverText},
    };
    QCOMPARE(m_dialogs->boxes(), boxes);
    // No wait cursor over a box; the result line is set before the second.
    QCOMPARE(m_dialogs->moments, (QList<Moment>{{u"提示:"_s, false}, {u"提示: 数据库连接失败."_s, false}}));
    QCOMPARE(stowa::gs_dbtype, gs_dbtype);
    QCOMPARE(m_window->st_8->text(), u"提示: 数据库连接失败."_s);
    QCOMPARE(m_window->st_11->text(), u"旧名称"_s);
    QCOMPARE(m_window->st_12->text(), u"旧版本"_s);
    QVERIFY(!m_session->isConnected());
    QVERIFY(!m_consoleOpened);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestConnectionTest::notLoaded_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("folder"); // offers a database through its parameter file
    QTest::addColumn<QString>("selected"); // empty: the list is empty
    QTest::addColumn<QString>("text");

    QTest::newRow("unregistered database, test") << Path::Test << u"archive"_s << u"ARCHIVE"_s
                                                 << u"数据库< ARCHIVE >未加载."_s;
    QTest::newRow("unregistered database, console") << Path::Console << u"archive"_s << u"ARCHIVE"_s
                                                    << u"数据库< ARCHIVE >未加载."_s;
    // SALE12 is the one data source notLoaded() registers. A search by prefix or substring would
    // take SALE1 for registered.
    QTest::newRow("the whole name counts: SALE1 while SALE12 is registered")
        << Path::Test << u"sale1"_s << u"SALE1"_s << u"数据库< SALE1 >未加载."_s;
    // With nothing selected the name in the message is empty, which leaves two spaces between the
    // brackets.
    QTest::newRow("empty list") << Path::Test << u""_s << u""_s << u"数据库<  >未加载."_s;
}

// A database the list offers but that is not registered: a message, and no
// connect at all.
void TestConnectionTest::notLoaded()
{
    QFETCH(Path, path);
    QFETCH(QString, folder);
    QFETCH(QString, selected);
    QFETCH(QString, text);

    // DBLOC=1 in a parameter file named like its folder gets the folder into the list, in upper
    // case: archive becomes ARCHIVE.
    if (!folder.isEmpty())
        QVERIFY(m_box->writeFile(u"cwd/"_s + folder + u'/' + folder + u".ini"_s, "[System]\nDBLOC=1\n"));
    runOn(dbFile(u"SALE12"_s), infoRows(1));
    // For the empty list odbc.ini exists but has no sections. Otherwise SALE12 is registered, and
    // together with the folder the list has two rows.
    open(selected.isEmpty() ? QByteArray() : sqliteSource(u"SALE12"_s, u"DB"_s));
    if (!selected.isEmpty())
        select(selected);
    QCOMPARE(m_window->plb_1->model()->rowCount(), selected.isEmpty() ? 0 : 2);
    m_dialogs->answerBox(1);
    act(path);

    QCOMPARE(m_dialogs->boxes(), (QList<Box>{Box{u"提示"_s, text, Icon::Information, Buttons::Ok}}));
    // Untouched properties show that the loader stopped before preparing a connect, and the marker
    // in gs_dbtype shows that it did not read the type either.
    QCOMPARE(m_session->properties.dbParm, u""_s);
    QCOMPARE(stowa::gs_dbtype, u"未设"_s);
    QCOMPARE(m_window->st_8->text(), u"提示:"_s);
    QVERIFY(!m_consoleOpened);
    QVERIFY(!m_session->isConnected());
}

// A session left connected to another database is closed before the test
// connects, and the test reads the database it was asked for.
void TestConnectionTest::earlierConnectionClosed()
{
    // The two databases hold different names, so st_11 tells which one was read.
    runOn(dbFile(u"FIRST"_s), QStringList(infoTable) << u"insert into sys_sysinfo values ('其他库', '1.0')"_s);
    runOn(dbFile(u"SECOND"_s), infoRows(1));
    open(sqliteSource(u"FIRST"_s, u"DB"_s) + sqliteSource(u"SECOND"_s, u"DB"_s));
    // Uses the session the window was given, so the loader finds it connected when the test
    // starts.
    m_session->properties.dbms = u"ODBC"_s;
    m_session->properties.dbParm = u"ConnectString='DSN=FIRST;UID=;PWD='"_s;
    m_session->connect();
    QCOMPARE(m_session->sqlErrText(), QString());
    // Work left open on the first connection is committed as it closes.
    m_session->executeImmediate(u"update sys_sysinfo set db_mdbversion = '1.1'"_s);
    QCOMPARE(m_session->sqlCode(), 0L);

    select(u"SECOND"_s);
    act(Path::Test);

    QCOMPARE(m_window->st_11->text(), u"销售库"_s);
    QCOMPARE(m_window->st_8->text(), u"提示: SECOND 数据库连接成功."_s);
    QVERIFY(!m_session->isConnected());
    // Read from the file after the session has closed: 1.1 instead of 1.0 means the open update
    // was kept and not rolled back.
    QCOMPARE(valueIn(dbFile(u"FIRST"_s), u"select db_mdbversion from sys_sysinfo"_s), u"1.1"_s);
}

// The console runs statements on the loader's connection, and what it
// changed is there once it has been closed.
void TestConnectionTest::consoleWorksOnTheConnection()
{
    runOn(dbFile(u"WORK"_s), infoRows(1));
    open(sqliteSource(u"WORK"_s, u"DB"_s));
    select(u"WORK"_s);
    QString report;
    // Runs inside act() while the console is up, so report is filled when act() returns.
    act(Path::Console, [&](QDialog *console) {
        // The wait cursor of the connect has to be gone before the console takes input.
        QVERIFY(!QGuiApplication::overrideCursor());
        console->findChild<QPlainTextEdit *>(u"mle_1"_s)->setPlainText(u"update sys_sysinfo set db_name = '新名称'"_s);
        // cb_1 runs the text of mle_1 and writes the outcome to mle_2, which is read at once, as
        // the click is handled before it returns.
        QTest::mouseClick(console->findChild<QPushButton *>(u"cb_1"_s), Qt::LeftButton);
        report = console->findChild<QPlainTextEdit *>(u"mle_2"_s)->toPlainText();
    });

    QVERIFY(m_consoleOpened);
    QCOMPARE(report, u"0\n"_s);
    QVERIFY(!m_session->isConnected());
    // The statement contained no commit. Finding the new name over a fresh connection shows that
    // closing the console kept the change.
    QCOMPARE(valueIn(dbFile(u"WORK"_s), u"select db_name from sys_sysinfo"_s), u"新名称"_s);
}

// The window and the console are widgets, so this main has to create a full QApplication.
QTEST_MAIN(TestConnectionTest)
#include "tst_connection_test.moc"
