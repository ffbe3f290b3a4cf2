/*
 * Drives the console window the way a user would, with mouse clicks and key presses, and compares
 * what it shows with what the session and the database say. The Console fixture joins a real
 * session on a SQLite file, scripted file dialogs and the window. Tests that need a database call
 * connect, then show, bring SQL into mle_1 through cb_3 or by typing, click cb_1 and read the
 * report in mle_2. The cases share one odbc.ini, to which each connected fixture adds a section
 * under its own name. initTestCase has to come first, because it writes the driver entry those
 * sections refer to.
 */
#include "platform/gui/connect_progress.h"
#include "platform/odbc/session.h"
#include "sqlconsole/console_report.h"
#include "sqlconsole/w_dosql.h"
#include "tests/support/accessible.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

using namespace Qt::StringLiterals;
using testsupport::ScriptedDialogs;

namespace {

// unixODBC reads ODBCSYSINI once per process, so the data sources live in
// the ODBC folder of the whole run (set by scripts/sandbox-run), one per
// case; each case keeps its database and files in a folder of its own.
QString odbcFolder()
{
    return qEnvironmentVariable("ODBCSYSINI");
}

// True when the folder exists or could be made, the file opened and write took every byte. The
// folder comes first because open does not create missing parents. The file is closed on return,
// so callers can read it at once.
bool writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(mode) && file.write(bytes) == bytes.size();
}

// A real console: a session on a SQLite data source, scripted dialogs.
struct Console
{
    // The window gets references to session and dialogs, so both have to be declared, and thereby
    // constructed, before it.
    Console()
        : window(session, dialogs)
    {
    }

    // Declared first and so destroyed last: window and session are gone before the folder with the
    // database file is removed.
    QTemporaryDir dir;
    platform::Session session;
    ScriptedDialogs dialogs;
    sqlconsole::w_dosql window;
    // The driver manager keeps what it read from odbc.ini for 20 s: a name
    // per case.
    const QString dsn = u"testdb%1"_s.arg(++dataSources);
    // Counted up before use, so the first fixture of the process gets testdb1, the second testdb2.
    static inline int dataSources = 0;
    // Set once the section for dsn is in odbc.ini. Further sessions of the same case, such as an
    // observer, then reuse it instead of appending a duplicate.
    bool registered = false;

    QString path(const QString &relative) const { return dir.filePath(relative); }

    // False when the window is not exposed in time; tests check the result before they send input.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // Connects target to this case's database; the session's error text when
    // that fails.
    QString connect(platform::Session &target, bool autoCommit = false)
    {
        // For the first fixture this gives [testdb1], Driver=SQLite3 and the path of test.db in
        // the case's folder. SQLite3 must match the section name initTestCase writes to
        // odbcinst.ini.
        const QByteArray section =
            '[' + dsn.toUtf8() + "]\nDriver=SQLite3\nDatabase=" + path(u"test.db"_s).toUtf8() + '\n';
        // Appending keeps the sections of earlier cases, which share this file. The section has to
        // be there before target.connect() looks the name up.
        if (!registered && !writeFile(odbcFolder() + u"/odbc.ini"_s, section, QIODevice::Append))
            return u"cannot add the data source to odbc.ini"_s;
        registered = true;
        target.properties.dbms = u"ODBC"_s;
        target.properties.dbParm = u"ConnectString='DSN=%1'"_s.arg(dsn);
        target.properties.autoCommit = autoCommit;
        target.connect();
        // An empty string means connected. Comparing the result with QString() makes a failing
        // test print the driver's message instead of a bare false.
        return target.sqlCode() == 0 ? QString() : target.sqlErrText();
    }

    // The window's controls are private members, so the tests find them by object name.
    QPushButton *button(const QString &name) { return window.findChild<QPushButton *>(name); }
    QPlainTextEdit *mle_1() { return window.findChild<QPlainTextEdit *>(u"mle_1"_s); }
    QPlainTextEdit *mle_2() { return window.findChild<QPlainTextEdit *>(u"mle_2"_s); }
    QLabel *st_2() { return window.findChild<QLabel *>(u"st_2"_s); }

    // The click is delivered synchronously: when this returns, the slot has run, including a
    // statement started by cb_1.
    void click(const QString &name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Opens a file of this case through cb_3.
    void open(const QString &relative)
    {
        // The answer has to be in place before the click, because the dialog is asked for inside
        // it.
        dialogs.chooseFile(path(relative));
        click(u"cb_3"_s);
    }

    // Returns void because QVERIFY leaves the function with a plain return.
    void load(const QString &relative, const QByteArray &bytes)
    {
        QVERIFY(writeFile(path(relative), bytes));
        open(relative);
    }

    // The report as the user sees it: one entry per line.
    QStringList reportLines()
    {
        QStringList lines;
        // Each line break of the report starts a new block, so the success report "0\r\n" gives
        // two entries, "0" and an empty one.
        for (QTextBlock b = mle_2()->document()->begin(); b.isValid(); b = b.next())
            lines << b.text();
        return lines;
    }
};

// Reads through the given session, so it sees that session's uncommitted work. The query also
// replaces sqlCode, so check the code of an earlier statement before calling this.
QString oneValue(platform::Session &session, const QString &query)
{
    QString value;
    session.selectOneRow(query, {&value});
    return value;
}

} // namespace

// Qt Test runs the private slots in the order declared here, initTestCase before the others. A
// slot ending in _data supplies the rows its namesake reads with QFETCH, and the test runs once
// per row, with a fresh Console each time.
class TestW_dosql : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void window();
    void controls_data();
    void controls();
    void startsEmptyAndProtected();
    void colours();
    void tabOrder();
    void accessibleNames();
    void editToggle();
    void loadFile_data();
    void loadFile();
    void noFileChosen_data();
    void noFileChosen();
    void runStatement_data();
    void runStatement();
    void severalStatementsAsOneText();
    void failingStatement_data();
    void failingStatement();
    void runEmptyEditor();
    void neverCommits();
    void cancelRunningStatement();
    void closing_data();
    void closing();
    void consoleReport_data();
    void consoleReport();
};

// If this fails, Qt Test runs none of the test functions. The driver file is written anew, while
// odbc.ini grows by appending.
void TestW_dosql::initTestCase()
{
    // Without it unixODBC falls back to /etc.
    QVERIFY2(!odbcFolder().isEmpty(), "ODBCSYSINI must name the run's own folder (scripts/sandbox-run)");
    QVERIFY(writeFile(odbcFolder() + u"/odbcinst.ini"_s,
                      "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"));
}

void TestW_dosql::window()
{
    Console c;
    QCOMPARE(c.window.windowTitle(), u"SQL处理器"_s);
    // The constructor asks for 2080 x 1732 layout units: 2080 / 4.57 = 455.1 and 1732 / 4 = 433.
    // Equal minimum and maximum sizes keep the user from resizing the window.
    QCOMPARE(c.window.size(), QSize(455, 433));
    QCOMPARE(c.window.minimumSize(), QSize(455, 433));
    QCOMPARE(c.window.maximumSize(), QSize(455, 433));
    QVERIFY(c.window.isModal());
    const Qt::WindowFlags flags = c.window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    const QPoint offCentre = c.window.geometry().center() - c.window.screen()->availableGeometry().center();
    // The allowance covers integer rounding of the two centres, one pixel on each axis.
    QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(u"%1,%2"_s.arg(offCentre.x()).arg(offCentre.y())));
}

void TestW_dosql::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");

    // Layout units converted: x and width / 4.57, y and height / 4, rounded.
    QTest::newRow("cb_3") << u"cb_3"_s << u"QPushButton"_s << u"打开"_s << QRect(16, 7, 56, 24);
    QTest::newRow("cb_1") << u"cb_1"_s << u"QPushButton"_s << u"运行"_s << QRect(79, 7, 56, 24);
    QTest::newRow("cb_4") << u"cb_4"_s << u"QPushButton"_s << u"允许"_s << QRect(142, 7, 56, 24);
    QTest::newRow("cb_2") << u"cb_2"_s << u"QPushButton"_s << u"关闭"_s << QRect(205, 7, 56, 24);
    // From 27, 156, 2021, 152 in the constructor: 27 / 4.57 = 5.9 gives 6, 156 / 4 = 39, 2021 /
    // 4.57 = 442.2 gives 442, 152 / 4 = 38.
    QTest::newRow("gb_1") << u"gb_1"_s << u"QGroupBox"_s << u" 文件名称 "_s << QRect(6, 39, 442, 38);
    QTest::newRow("st_2") << u"st_2"_s << u"QLabel"_s << QString() << QRect(17, 55, 425, 16);
    // The editors' x of 9 units becomes 2 pixels, and the width of 2030 becomes 444.
    QTest::newRow("mle_1") << u"mle_1"_s << u"QPlainTextEdit"_s << QString() << QRect(2, 83, 444, 258);
    QTest::newRow("mle_2") << u"mle_2"_s << u"QPlainTextEdit"_s << QString() << QRect(2, 347, 444, 57);
}

void TestW_dosql::controls()
{
    QFETCH(QString, name);
    Console c;
    QWidget *control = c.window.findChild<QWidget *>(name);
    QVERIFY(control);
    // The geometry is relative to the parent, so the expected rectangles hold only for direct
    // children of the window. Even st_2, drawn inside gb_1, is a sibling of it.
    QCOMPARE(control->parentWidget(), &c.window);
    // Compares the exact class; a subclass with its own meta-object would fail here.
    QTEST(QString::fromLatin1(control->metaObject()->className()), "className");
    QString caption;
    if (auto *b = qobject_cast<QPushButton *>(control))
        caption = b->text();
    else if (auto *g = qobject_cast<QGroupBox *>(control))
        caption = g->title();
    else if (auto *l = qobject_cast<QLabel *>(control))
        caption = l->text();
    else if (auto *e = qobject_cast<QPlainTextEdit *>(control))
        caption = e->toPlainText();
    // Buttons, group boxes, labels and editors keep their text in different properties, so the
    // caption was collected by type above. An editor's caption is its content, which starts empty.
    QTEST(caption, "caption");
    QTEST(control->geometry(), "geometry");
    QCOMPARE(control->font().family(), u"Arial"_s);
    QCOMPARE(control->font().pointSize(), 9);
    QCOMPARE(control->font().weight(), QFont::Normal);
}

void TestW_dosql::startsEmptyAndProtected()
{
    Console c;
    QVERIFY(c.mle_1()->isReadOnly());
    QVERIFY(c.mle_2()->isReadOnly());
    QVERIFY(c.mle_1()->toPlainText().isEmpty());
    QVERIFY(c.mle_2()->toPlainText().isEmpty());
    QVERIFY(c.st_2()->text().isEmpty());
    QCOMPARE(c.button(u"cb_4"_s)->text(), u"允许"_s);
    for (QPlainTextEdit *e : {c.mle_1(), c.mle_2()}) {
        QCOMPARE(e->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(e->frameShadow(), QFrame::Sunken);
    }
    // Building the window must not ask for a file by itself.
    QVERIFY(c.dialogs.fileDialogs().isEmpty());
}

void TestW_dosql::colours()
{
    Console c;
    // The reference for the checks below: window, file name label and report are all meant to
    // share this one grey.
    const QColor buttonFace = c.window.palette().color(QPalette::Button);
    QCOMPARE(c.window.palette().color(QPalette::Window), buttonFace);
    auto *gb_1 = c.window.findChild<QGroupBox *>(u"gb_1"_s);
    QVERIFY(gb_1);
    QCOMPARE(gb_1->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    // A label does not paint its palette's window colour unless it fills its background, so the
    // colour check alone would prove little.
    QVERIFY(c.st_2()->autoFillBackground());
    QCOMPARE(c.st_2()->palette().color(QPalette::Window), buttonFace);
    QCOMPARE(c.st_2()->palette().color(QPalette::WindowText), c.window.palette().color(QPalette::WindowText));
    QCOMPARE(c.mle_2()->palette().color(QPalette::Base), buttonFace);
}

void TestW_dosql::accessibleNames()
{
    Console c;
    QVERIFY(c.show());
    // An empty list means that no control was reported as lacking a name.
    QCOMPARE(testsupport::unnamedControls(&c.window), QStringList());
    // The file name label is read by the path it shows.
    QCOMPARE(testsupport::accessibleName(c.st_2()), QString());
    QCOMPARE(testsupport::accessibleDescription(c.st_2()), u"文件名称"_s);
    QCOMPARE(testsupport::accessibleName(c.mle_1()), u"SQL语句"_s);
    QCOMPARE(testsupport::accessibleName(c.mle_2()), u"执行结果"_s);
    // The constructor names the two editors explicitly; a button is read by its caption.
    QCOMPARE(testsupport::accessibleName(c.button(u"cb_1"_s)), u"运行"_s);
}

void TestW_dosql::tabOrder()
{
    Console c;
    QVERIFY(c.show());
    c.window.activateWindow();
    // Focus exists only in an active window; without this wait focusWidget() could be null below.
    QVERIFY(QTest::qWaitForWindowActive(&c.window));
    QStringList order{QApplication::focusWidget()->objectName()};
    // Six controls take part, so six Tabs lead back to cb_1 and the list has seven entries. Both
    // editors are read-only here, which lets Tab leave them; an editable one would take it as
    // text.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{u"cb_1"_s, u"mle_1"_s, u"cb_4"_s, u"cb_2"_s, u"mle_2"_s, u"cb_3"_s, u"cb_1"_s}));
}

void TestW_dosql::editToggle()
{
    Console c;
    QVERIFY(c.show());
    // The keys go straight to mle_1, so an unchanged text shows that the editor refused them, not
    // that the focus was elsewhere.
    QTest::keyClicks(c.mle_1(), u"ab"_s);
    QVERIFY(c.mle_1()->toPlainText().isEmpty());

    c.click(u"cb_4"_s);
    // The caption names what the next click does: 允许 while the editor is locked, 禁止 while it can
    // be edited.
    QCOMPARE(c.button(u"cb_4"_s)->text(), u"禁止"_s);
    QVERIFY(!c.mle_1()->isReadOnly());
    QTest::keyClicks(c.mle_1(), u"ab"_s);
    QCOMPARE(c.mle_1()->toPlainText(), u"ab"_s);

    c.click(u"cb_4"_s);
    QCOMPARE(c.button(u"cb_4"_s)->text(), u"允许"_s);
    QVERIFY(c.mle_1()->isReadOnly());
    QTest::keyClicks(c.mle_1(), u"cd"_s);
    // Locking again keeps what was typed and merely refuses the new "cd".
    QCOMPARE(c.mle_1()->toPlainText(), u"ab"_s);
    QVERIFY(c.mle_2()->isReadOnly());
}

void TestW_dosql::loadFile_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QByteArray>("bytes"); // null: no such file
    QTest::addColumn<QString>("expected");

    QTest::newRow("read-only editor") << false << QByteArray("SELECT 1;\n") << u"SELECT 1;\n"_s;
    QTest::newRow("editable editor") << true << QByteArray("SELECT 1;\n") << u"SELECT 1;\n"_s;
    QTest::newRow("UTF-8 Chinese") << false << QByteArray("-- 客户资料\nSELECT '仓库';\n")
                                   << u"-- 客户资料\nSELECT '仓库';\n"_s;
    // The same text as in the row above in another encoding. Both rows expect one result, so the
    // reader has to tell the encodings apart by the bytes.
    QTest::newRow("GB18030 Chinese")
        << false << QByteArray("-- \xbf\xcd\xbb\xa7\xd7\xca\xc1\xcf\nSELECT '\xb2\xd6\xbf\xe2';\n")
        << u"-- 客户资料\nSELECT '仓库';\n"_s;
    // The null array makes loadFile skip writing the file, and the editor is expected to end up
    // empty.
    QTest::newRow("file that cannot be read") << false << QByteArray() << QString();
}

void TestW_dosql::loadFile()
{
    QFETCH(bool, editable);
    QFETCH(QByteArray, bytes);
    Console c;
    QVERIFY(c.show());
    if (editable)
        c.click(u"cb_4"_s);
    // Loading a first file gives the second something to replace. In the row without a file, the
    // empty editor then shows that the old text was really cleared.
    c.load(u"old.sql"_s, "SELECT 'old';");
    QCOMPARE(c.mle_1()->toPlainText(), u"SELECT 'old';"_s);

    // A subfolder, Chinese characters and a space in one path, so that each has to survive the
    // dialog, the label and the reading.
    const QString relative = u"scripts/统计 报表.sql"_s;
    if (!bytes.isNull())
        QVERIFY(writeFile(c.path(relative), bytes));
    c.open(relative);

    QTEST(c.mle_1()->toPlainText(), "expected");
    // Holds for the unreadable file too, because cb_3_clicked sets the label before it reads.
    QCOMPARE(c.st_2()->text(), c.path(relative));
    QCOMPARE(testsupport::accessibleName(c.st_2()), c.path(relative));
    // Loading replaces the text without changing the edit mode the user chose.
    QCOMPARE(c.mle_1()->isReadOnly(), !editable);
    QCOMPARE(c.button(u"cb_4"_s)->text(), editable ? u"禁止"_s : u"允许"_s);
    // Opening a file must not run it.
    QVERIFY(c.mle_2()->toPlainText().isEmpty());
    const ScriptedDialogs::FileDialog shown{u"打开SQL文件"_s, u"SQL"_s, u"SQL 文件 (*.sql),*.sql"_s, QString()};
    // One entry for old.sql and one for the second file, both asked for with the same title and
    // filter.
    QCOMPARE(c.dialogs.fileDialogs(), (QList<ScriptedDialogs::FileDialog>{shown, shown}));
    QVERIFY(c.dialogs.boxes().isEmpty());
}

void TestW_dosql::noFileChosen_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("cancelled") << 0;
    QTest::newRow("dialog failed") << -1;
}

void TestW_dosql::noFileChosen()
{
    QFETCH(int, result);
    Console c;
    QCOMPARE(c.connect(c.session), QString());
    QVERIFY(c.show());
    // A path, a text and a report are all put in place first, so that a lost one would be noticed
    // after the dialog returns nothing.
    c.load(u"old.sql"_s, "SELECT 1");
    c.click(u"cb_1"_s);
    const QString report = c.mle_2()->toPlainText();
    QVERIFY(!report.isEmpty());

    if (result == 0)
        c.dialogs.cancelFile();
    else
        c.dialogs.failFile();
    c.click(u"cb_3"_s);

    QCOMPARE(c.st_2()->text(), c.path(u"old.sql"_s));
    QCOMPARE(c.mle_1()->toPlainText(), u"SELECT 1"_s);
    QCOMPARE(c.mle_2()->toPlainText(), report);
    // Two dialogs show that cb_3 did ask a second time and the state was not kept merely because
    // nothing happened.
    QCOMPARE(c.dialogs.fileDialogs().size(), 2);
}

void TestW_dosql::runStatement_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("read-only editor") << false;
    QTest::newRow("editable editor") << true;
}

void TestW_dosql::runStatement()
{
    QFETCH(bool, editable);
    Console c;
    QCOMPARE(c.connect(c.session), QString());
    QVERIFY(c.show());
    c.load(u"create.sql"_s, "CREATE TABLE 客户 (名称 TEXT)");
    if (editable)
        c.click(u"cb_4"_s);
    c.click(u"cb_1"_s);

    // Has to stand before oneValue, whose query sets a code of its own.
    QCOMPARE(c.session.sqlCode(), 0);
    QCOMPARE(c.reportLines(), (QStringList{u"0"_s, QString()}));
    // Asked on the same session, because the new table is not committed: connect leaves autoCommit
    // off by default.
    QCOMPARE(oneValue(c.session, u"SELECT COUNT(*) FROM sqlite_master WHERE name = '客户'"_s), u"1"_s);
    QCOMPARE(c.mle_1()->isReadOnly(), !editable);
    QVERIFY(c.session.isConnected());
}

void TestW_dosql::severalStatementsAsOneText()
{
    Console c;
    QCOMPARE(c.connect(c.session), QString());
    QVERIFY(c.show());
    // Split at semicolons, the quoted 'x;y' would break the second statement.
    c.load(u"batch.sql"_s,
           "CREATE TABLE t (v TEXT);\r\nINSERT INTO t VALUES ('x;y');\r\nINSERT INTO t VALUES ('z');\r\n");
    c.click(u"cb_1"_s);

    QCOMPARE(c.reportLines().value(0), u"0"_s);
    QString count, first;
    c.session.selectOneRow(u"SELECT COUNT(*), MIN(v) FROM t"_s, {&count, &first});
    QCOMPARE(c.session.sqlCode(), 0);
    // Two rows mean that both inserts ran after the CREATE. MIN(v) is 'x;y', since x sorts before
    // z, so the quoted semicolon arrived intact.
    QCOMPARE(count, u"2"_s);
    QCOMPARE(first, u"x;y"_s);
}

void TestW_dosql::failingStatement_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("state");

    QTest::newRow("syntax error") << true << u"SELEC 1"_s << u"SQLSTATE=HY000"_s;
    QTest::newRow("missing table") << true << u"SELECT * FROM nowhere"_s << u"SQLSTATE=HY000"_s;
    // SQLSTATE 08003 is the standard state for a connection that is not open. This row leaves out
    // connect altogether.
    QTest::newRow("session not connected") << false << u"SELECT 1"_s << u"SQLSTATE=08003"_s;
}

void TestW_dosql::failingStatement()
{
    QFETCH(bool, connected);
    QFETCH(QString, statement);
    Console c;
    if (connected)
        QCOMPARE(c.connect(c.session), QString());
    QVERIFY(c.show());
    // The statement is typed, so the editor has to be unlocked first.
    c.click(u"cb_4"_s);
    QTest::keyClicks(c.mle_1(), statement);
    c.click(u"cb_1"_s);

    QCOMPARE(c.session.sqlCode(), -1);
    QCOMPARE(c.reportLines().value(0), u"-1"_s);
    // The error text begins with its SQLSTATE line, which therefore follows the code as the
    // report's second line.
    QTEST(c.reportLines().value(1), "state");
    // The report is built with \r\n, but the editor's document hands line breaks back as \n.
    QCOMPARE(c.mle_2()->toPlainText(), u"-1\n"_s + c.session.sqlErrText());
    // A failed statement must neither drop an open connection nor open one that was missing.
    QCOMPARE(c.session.isConnected(), connected);
    QVERIFY(c.window.isVisible());
    QVERIFY(c.dialogs.boxes().isEmpty());
}

void TestW_dosql::runEmptyEditor()
{
    Console c;
    QCOMPARE(c.connect(c.session), QString());
    QVERIFY(c.show());
    c.click(u"cb_1"_s);

    // Whatever the database makes of an empty statement is shown as it is.
    QCOMPARE(c.mle_2()->toPlainText(),
             QString::number(c.session.sqlCode()) + u'\n' + c.session.sqlErrText());
    // The line break after the code is there even when the error text is empty, so there are at
    // least two lines.
    QVERIFY(c.reportLines().size() >= 2);
    QVERIFY(c.mle_1()->toPlainText().isEmpty());
}

// Three sessions use one database. setup commits the table, c.session inserts through the window,
// and observer, on its own connection, sees just what has been committed.
void TestW_dosql::neverCommits()
{
    Console c;
    {
        platform::Session setup;
        QCOMPARE(c.connect(setup, true), QString());
        setup.executeImmediate(u"CREATE TABLE t (v TEXT)"_s);
        QCOMPARE(setup.sqlCode(), 0);
        setup.disconnect();
    }
    QCOMPARE(c.connect(c.session), QString());
    platform::Session observer;
    QCOMPARE(c.connect(observer, true), QString());
    QVERIFY(c.show());
    c.load(u"insert.sql"_s, "INSERT INTO t VALUES ('x')");
    c.click(u"cb_1"_s);
    QCOMPARE(c.reportLines().value(0), u"0"_s);
    // Closing comes before the counts, so a commit made on closing would be caught as well.
    c.click(u"cb_2"_s);

    QVERIFY(c.session.isConnected());
    // 0 here and 1 on the next line belong together: the row was inserted, yet it still sits in
    // the open transaction of c.session.
    QCOMPARE(oneValue(observer, u"SELECT COUNT(*) FROM t"_s), u"0"_s);
    QCOMPARE(oneValue(c.session, u"SELECT COUNT(*) FROM t"_s), u"1"_s);
}

// A statement that would run for ever: the progress window's 取消 stops it in
// the driver, the failure is the statement's report, and the next one runs.
void TestW_dosql::cancelRunningStatement()
{
    Console c;
    {
        platform::Session setup;
        QCOMPARE(c.connect(setup, true), QString());
        setup.executeImmediate(u"CREATE TABLE t (v INTEGER)"_s);
        QCOMPARE(setup.sqlErrText(), QString());
    }
    QCOMPARE(c.connect(c.session), QString());
    platform::ConnectProgress progress(std::chrono::milliseconds(0));
    c.session.setWaiter(&progress);
    QVERIFY(c.show());
    c.click(u"cb_4"_s);
    // The recursive query has no end condition, so the insert goes on until it is interrupted.
    QTest::keyClicks(c.mle_1(), u"INSERT INTO t WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n) "
                                 "SELECT v FROM n"_s);

    QString said;
    QTimer watch; // the console keeps processing events while the statement runs
    watch.setInterval(10);
    // The click on cb_1 does not return while the statement runs, so the cancelling has to come
    // from a timer set up beforehand.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // The console is modal itself; finding it, or nothing, means that the progress window is
        // not up yet, and the next tick looks again.
        if (!modal || modal == &c.window)
            return;
        // Read before the click, as the window may be gone afterwards.
        said = modal->findChild<QLabel *>(u"st_connecting"_s)->text();
        QTest::mouseClick(modal->findChild<QPushButton *>(u"cb_cancel"_s), Qt::LeftButton);
    });
    watch.start();
    c.click(u"cb_1"_s);
    watch.stop();

    QCOMPARE(said, u"正在执行 …"_s);
    // The code is one line and the driver's error text two, hence three entries.
    QCOMPARE(c.reportLines(), (QStringList{u"-1"_s, u"SQLSTATE=HY000"_s, u"[SQLite]interrupted (9)"_s}));
    QVERIFY(c.session.isConnected());
    QVERIFY(c.window.isVisible());
    // Undone like a failed statement; the session takes the next one.
    c.mle_1()->setPlainText(u"INSERT INTO t VALUES (1)"_s);
    c.click(u"cb_1"_s);
    QCOMPARE(c.reportLines(), (QStringList{u"0"_s, QString()}));
    // Just the row inserted afterwards: those the endless insert had written before the
    // interruption are gone.
    QCOMPARE(oneValue(c.session, u"SELECT COUNT(*) FROM t"_s), u"1"_s);
}

void TestW_dosql::closing_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<bool>("stillOpen");
    QTest::newRow("cb_2") << true << false;
    // Escape closes a QDialog by default, so this row guards the override in keyPressEvent.
    QTest::newRow("Escape") << false << true;
}

void TestW_dosql::closing()
{
    QFETCH(bool, byButton);
    Console c;
    QVERIFY(c.show());
    if (byButton)
        c.click(u"cb_2"_s);
    else
        QTest::keyClick(&c.window, Qt::Key_Escape);
    QTEST(c.window.isVisible(), "stillOpen");
}

void TestW_dosql::consoleReport_data()
{
    // The column is long to match the function's parameter; Qt Test checks the type of each value,
    // hence the L suffixes below.
    QTest::addColumn<long>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The line break follows the code even without any text.
    QTest::newRow("success, no text") << 0L << QString() << u"0\r\n"_s;
    QTest::newRow("failure") << -1L << u"[SQLite]no such table: t"_s << u"-1\r\n[SQLite]no such table: t"_s;
    QTest::newRow("no row") << 100L << u"未找到"_s << u"100\r\n未找到"_s;
}

void TestW_dosql::consoleReport()
{
    QFETCH(long, code);
    QFETCH(QString, text);
    // Checks the function directly, because the \r\n can no longer be seen once the text has
    // passed through an editor.
    QTEST(sqlconsole::consoleReport(code, text), "expected");
}

// Creates the QApplication the widgets need before the tests run.
QTEST_MAIN(TestW_dosql)
#include "tst_w_dosql.moc"
