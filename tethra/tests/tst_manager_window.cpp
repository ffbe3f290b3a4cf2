/*
 * Tests the window that lists database connection profiles, covering layout, look, accessibility,
 * start-up state, keyboard use and saving. Each test builds its own Fixture, so no window, store
 * file or dialog script passes from one test to the next. Where a test needs a store file, it
 * writes it before open(), because the list and form are filled from it on opening; show() follows
 * where visibility or focus matters. Saving goes through wf_toreg(), and any message box it raises
 * takes an answer queued beforehand and is then compared with the expected box.
 */
#include "tests/support/accessible.h"
#include "tests/support/appearance.h"
#include "tests/support/desktop_links.h"
#include "tethra/kvt_sle.h"
#include "tethra/server_type_box.h"
#include "tethra/tests/manager_fixture.h"
#include "tethra/w_tethra.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;
using tethra::w_tethra;
using Box = testsupport::ScriptedDialogs::Box;
using Icon = platform::Dialogs::Icon;
using managertest::Fixture;
using managertest::profile;

namespace {

// Returns the text a control shows, trying one widget class after another with qobject_cast, which
// gives null for a class that does not match. controls() hands this function to placement(), so a
// control class without a branch here can only be compared as having no caption.
QString caption(QWidget *control)
{
    if (auto *button = qobject_cast<QPushButton *>(control))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *box = qobject_cast<QGroupBox *>(control))
        return box->title();
    if (auto *field = qobject_cast<QLineEdit *>(control))
        return field->text();
    if (auto *types = qobject_cast<tethra::ServerTypeBox *>(control))
        return types->text();
    // The list plb_1 ends up here, which is why its row in controls_data() expects an empty
    // caption.
    return QString();
}


} // namespace

// Qt Test runs the slots in the order declared here. A slot named like a test plus "_data" fills
// that test's table first, and the test then runs once per row, so a test and its data slot have
// to be renamed together.
class TestManagerWindow : public QObject
{
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void window();
    void appearance_data();
    void appearance();
    void serverTypes();
    void accessibleNames();
    void startUp_data();
    void startUp();
    void tabOrder();
    void passwordTakesWhatAProfileKeeps();
    void storeRefusesWhatCannotComeBack_data();
    void storeRefusesWhatCannotComeBack();
    void closeButton();
    void storeFailureIsReported();
};

void TestManagerWindow::controls_data()
{
    // QFETCH in controls() finds these columns by name and type, while the rows are filled by
    // position. Both have to follow a change made here.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    // The parameters put the caption before the rectangle to keep the rows readable, but the
    // values are streamed in column order, with the geometry ahead of the caption. The name serves
    // both as the row's tag and as its first column.
    const auto row = [](const char *name, const char *className, const QString &caption, QRect geometry) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className) << geometry << caption;
    };
    // Two pixels larger each way than the 400 by 40 pixmap that window() expects in this label.
    row("p_1", "QLabel", u""_s, QRect(0, 0, 402, 42));
    row("st_10", "QLabel", u"数据库连接列表"_s, QRect(8, 41, 86, 16));
    row("plb_1", "QListWidget", u""_s, QRect(5, 60, 110, 171));
    row("st_1", "QLabel", u"数据库类型:"_s, QRect(115, 56, 80, 17));
    row("st_2", "QLabel", u"登陆用户:"_s, QRect(139, 85, 56, 16));
    row("sle_usr", "tethra::kvt_sle", u""_s, QRect(196, 82, 119, 23));
    row("st_5", "QLabel", u"登陆密码:"_s, QRect(140, 110, 55, 16));
    row("sle_pwd", "tethra::kvt_sle", u""_s, QRect(196, 107, 119, 23));
    row("st_7", "QLabel", u"数据库服务器:"_s, QRect(115, 135, 80, 16));
    row("sle_dbsrvname", "tethra::kvt_sle", u""_s, QRect(196, 132, 119, 23));
    row("st_6", "QLabel", u"数据库名称:"_s, QRect(121, 160, 74, 16));
    row("sle_dbname", "tethra::kvt_sle", u""_s, QRect(196, 157, 119, 23));
    // Has the same caption as st_6, so controls must be looked up by object name and not by what
    // they show.
    row("st_3", "QLabel", u"数据库名称:"_s, QRect(130, 189, 65, 15));
    // This label and st_12 start out empty. They show results later, and accessibleNames() fills
    // them itself to see how they are read out.
    row("st_11", "QLabel", u""_s, QRect(196, 189, 128, 15));
    row("st_4", "QLabel", u"数据库版本号:"_s, QRect(118, 208, 77, 15));
    row("st_12", "QLabel", u""_s, QRect(196, 208, 128, 15));
    row("cb_6", "QPushButton", u"缺省"_s, QRect(330, 50, 55, 24));
    row("cb_4", "QPushButton", u"新增"_s, QRect(330, 78, 55, 24));
    row("cb_5", "QPushButton", u"删除"_s, QRect(330, 106, 55, 24));
    row("cb_2", "QPushButton", u"测试"_s, QRect(330, 134, 55, 24));
    row("cb_1", "QPushButton", u"保存"_s, QRect(330, 162, 55, 24));
    row("cb_7", "QPushButton", u"关闭"_s, QRect(330, 190, 55, 24));
    row("st_8", "QLabel", u"提示:"_s, QRect(0, 242, 399, 20));
    // Ends at x = 407 while the window is 403 wide, so its right edge is cut off. With a height of
    // 12 and no title it serves as a dividing line, which is also its accessible name.
    row("gb_1", "QGroupBox", u""_s, QRect(0, 267, 407, 12));
    row("shl_1", "QLabel", u"示例软件"_s, QRect(11, 269, 76, 16));
    row("st_9", "QLabel", u"V6.0 B20210101"_s, QRect(295, 270, 105, 15));
    row("shl_2", "QLabel", u"版权所有 (C) 示例软件公司"_s, QRect(5, 285, 353, 16));
}

void TestManagerWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);

    Fixture f;
    f.open();
    QVERIFY(f.show());
    // QFETCH has declared a local variable called caption, which hides the function, so the
    // function needs the leading colons. Actual and expected placement are compared as one value,
    // which covers class, text and rectangle together.
    QCOMPARE(testsupport::placement(f.window.get(), name, ::caption), testsupport::placement(className, caption, geometry, true));
}

void TestManagerWindow::window()
{
    Fixture f;
    w_tethra &window = f.open();
    QVERIFY(f.show());
    QCOMPARE(window.windowTitle(), u"tethra"_s);
    QVERIFY(window.isModal());
    QCOMPARE(window.size(), QSize(403, 323));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // Centres are whole pixels, so an odd difference in size can leave each axis one pixel off. A
    // width of 403 has its centre at 201 and a screen 800 wide has it at 399; the sum over both
    // axes may therefore reach 2.
    const QPoint offCentre = window.geometry().center() - window.screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(QString::number(offCentre.manhattanLength())));
    QCOMPARE(window.palette().color(QPalette::Window), window.palette().color(QPalette::Button));
    QVERIFY(!window.windowIcon().isNull());
    // The banner at its own size, not stretched to the label.
    QCOMPARE(window.p_1->pixmap().size(), QSize(400, 40));
    QVERIFY(!window.p_1->hasScaledContents());
    QCOMPARE(window.p_1->frameShadow(), QFrame::Sunken);
    QCOMPARE(window.sle_pwd->echoMode(), QLineEdit::Password);
    // Of the four fields only the server field scrolls, so it alone can hold text longer than its
    // width. passwordTakesWhatAProfileKeeps() checks that the password field still has enough
    // room.
    QVERIFY(window.sle_dbsrvname->autoHScroll());
    for (tethra::kvt_sle *field : {window.sle_usr, window.sle_pwd, window.sle_dbname})
        QVERIFY(!field->autoHScroll());
    QCOMPARE(window.st_8->palette().color(QPalette::Window), QColor(166, 202, 240));
    QCOMPARE(window.st_8->frameShadow(), QFrame::Sunken);
    // A label paints its palette's Window colour only when this flag is set, so the colour check
    // above would pass even if the user saw no coloured bar.
    QVERIFY(window.st_8->autoFillBackground());

    // The helper returns a list of problems, so comparing it with an empty list prints what is
    // wrong instead of a bare failure.
    QCOMPARE(testsupport::footerLinkProblems(&window), QStringList());
}

void TestManagerWindow::appearance_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("textColor");
    QTest::addColumn<int>("horizontalAlignment"); // -1: not a text
    const QColor green(0, 128, 0);
    const QColor navy(0, 0, 128);
    // Taken from the application palette and not fixed as RGB, so these rows mean "the default
    // text colour" under whatever theme the test runs.
    const QColor black = QApplication::palette().color(QPalette::WindowText);
    // The alignment column holds int, and Qt Test checks the type of each streamed value, so the
    // enumerators are converted first.
    const int left = Qt::AlignLeft;
    const int centre = Qt::AlignHCenter;
    QTest::newRow("st_10") << u"st_10"_s << 9 << false << green << left;
    QTest::newRow("st_1") << u"st_1"_s << 9 << false << black << centre;
    QTest::newRow("st_2") << u"st_2"_s << 9 << false << black << centre;
    QTest::newRow("st_5") << u"st_5"_s << 9 << false << black << centre;
    QTest::newRow("st_7") << u"st_7"_s << 9 << false << black << centre;
    QTest::newRow("st_6") << u"st_6"_s << 9 << false << black << centre;
    QTest::newRow("st_3") << u"st_3"_s << 9 << false << green << centre;
    QTest::newRow("st_11") << u"st_11"_s << 9 << false << navy << left;
    QTest::newRow("st_4") << u"st_4"_s << 9 << false << green << centre;
    QTest::newRow("st_12") << u"st_12"_s << 9 << false << navy << left;
    QTest::newRow("st_8") << u"st_8"_s << 9 << true << QColor(255, 0, 0) << left;
    QTest::newRow("st_9") << u"st_9"_s << 9 << true << QColor(128, 128, 128) << int(Qt::AlignRight);
    QTest::newRow("shl_1") << u"shl_1"_s << 8 << false << QColor(0, 0, 255) << left;
    QTest::newRow("shl_2") << u"shl_2"_s << 8 << false << QColor(0, 0, 255) << left;
    // From here on the rows are lists, fields and buttons. An invalid QColor and -1 stand for
    // properties that do not apply, leaving font size and weight to be checked.
    QTest::newRow("plb_1") << u"plb_1"_s << 10 << false << QColor() << -1;
    QTest::newRow("ddlb_srvtype") << u"ddlb_srvtype"_s << 10 << false << QColor() << -1;
    QTest::newRow("sle_usr") << u"sle_usr"_s << 10 << false << QColor() << -1;
    QTest::newRow("sle_pwd") << u"sle_pwd"_s << 10 << false << QColor() << -1;
    QTest::newRow("sle_dbsrvname") << u"sle_dbsrvname"_s << 9 << false << QColor() << -1;
    QTest::newRow("sle_dbname") << u"sle_dbname"_s << 10 << false << QColor() << -1;
    QTest::newRow("cb_6") << u"cb_6"_s << 9 << false << QColor() << -1;
    QTest::newRow("cb_7") << u"cb_7"_s << 9 << false << QColor() << -1;
}

void TestManagerWindow::appearance()
{
    QFETCH(QString, name);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFETCH(QColor, textColor);
    QFETCH(int, horizontalAlignment);

    Fixture f;
    QCOMPARE(testsupport::differences(&f.open(), name, {pointSize, bold, textColor, horizontalAlignment}), QStringList());
}

// Pins the exact entries and their order, because these strings are also what a profile stores as
// its type. The match is case-sensitive elsewhere, so changing the spelling of an entry would
// change its meaning.
void TestManagerWindow::serverTypes()
{
    Fixture f;
    w_tethra &window = f.open();
    QStringList items;
    for (int i = 0; i < window.ddlb_srvtype->count(); ++i)
        items << window.ddlb_srvtype->itemText(i);
    QCOMPARE(items, (QStringList{u"DB2"_s, u"FireBird"_s, u"JFireBird"_s, u"JMS-SQL"_s, u"JPostgreSQL"_s,
                                 u"Oracle8i"_s, u"Oracle9i"_s, u"SQL"_s, u"SQLOLE"_s, u"Sybase"_s,
                                 u"SybaseASE12.5"_s}));
    // With no store file the form starts on SQL, the same default that startUp_data() expects in
    // its empty form.
    QCOMPARE(window.ddlb_srvtype->currentText(), u"SQL"_s);
    QVERIFY(!window.ddlb_srvtype->isEditable());
    for (const QString &item : items)
        QVERIFY2(window.ddlb_srvtype->showsWhole(item), qPrintable(item));
}

// Every control reaches screen readers under its caption, or its label's.
void TestManagerWindow::accessibleNames()
{
    Fixture f;
    w_tethra &window = f.open();
    QVERIFY(f.show());
    // Fields are named after their labels without the trailing colon. st_8 keeps its colon because
    // there it belongs to the label's own text.
    const QList<std::pair<const char *, QString>> expected{
        {"p_1", u"tethra"_s},          {"st_10", u"数据库连接列表"_s},       {"plb_1", u"数据库连接列表"_s},
        {"sle_usr", u"登陆用户"_s},       {"sle_pwd", u"登陆密码"_s},          {"sle_dbsrvname", u"数据库服务器"_s},
        {"sle_dbname", u"数据库名称"_s},    {"cb_6", u"缺省"_s},              {"cb_7", u"关闭"_s},
        {"st_8", u"提示:"_s},           {"gb_1", u"分隔线"_s},             {"shl_1", u"示例软件"_s},
        {"st_9", u"V6.0 B20210101"_s},
    };
    for (const auto &[name, text] : expected) {
        auto *control = window.findChild<QWidget *>(QString::fromLatin1(name));
        // findChild() gives null for a name that does not exist, so this has to come before the
        // control is used.
        QVERIFY2(control, name);
        QCOMPARE(testsupport::accessibleName(control), text);
    }
    // Catches controls that the table above does not list, such as one added later without a name.
    QCOMPARE(testsupport::unnamedControls(&window), QStringList());
    // The result labels are read by what they show, their captions being
    // their descriptions.
    for (const auto &[result, caption] :
         {std::pair{window.st_11, u"数据库名称"_s}, std::pair{window.st_12, u"数据库版本号"_s}}) {
        // The labels are empty at first and need some text to be read by. It differs from both
        // captions, so name and description cannot be mistaken for each other.
        result->setText(u"销售库"_s);
        QCOMPARE(testsupport::accessibleName(result), u"销售库"_s);
        QCOMPARE(testsupport::accessibleDescription(result), caption);
    }
    // Qt names a drop-down list by its text here; its caption is its label.
    QCOMPARE(testsupport::accessibleLabel(window.ddlb_srvtype), u"数据库类型:"_s);
}

void TestManagerWindow::startUp_data()
{
    QTest::addColumn<QByteArray>("store"); // after the header; empty: no file
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("selected");
    // The five strings are type, user, password, server and database, in the order in which
    // Fixture::form() gives them.
    QTest::addColumn<QStringList>("form");
    QTest::addColumn<bool>("serverShown");

    const QStringList empty{u"SQL"_s, u""_s, u""_s, u""_s, u""_s};
    // An empty store and a root key holding only values must look the same: nothing listed,
    // nothing selected and the default form.
    QTest::newRow("no store") << QByteArray() << QStringList() << QString() << empty << true;
    QTest::newRow("root with values only")
        << "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA]\n\"Last\"=\"Test\"\n"_ba << QStringList() << QString()
        << empty << true;
    // The list keeps the order of the file and selects its first entry. Sorting by name would put
    // Test before Test2 and fail this row.
    QTest::newRow("Test2 then Test") << profile("Test2", "Sybase", "syb01", "erp") + profile("Test", "SQL", "mss", "x")
                                     << QStringList{u"Test2"_s, u"Test"_s} << u"Test2"_s
                                     << QStringList{u"Sybase"_s, u"sa"_s, u"pw1"_s, u"syb01"_s, u"erp"_s} << true;
    // ODBC is not among the entries checked in serverTypes(), yet the form must still report it.
    // For this type the server field and its label are hidden.
    QTest::newRow("ODBC first") << profile("Demo", "ODBC", "", "DEMO") + profile("Other", "SQL")
                                << QStringList{u"Demo"_s, u"Other"_s} << u"Demo"_s
                                << QStringList{u"ODBC"_s, u"sa"_s, u"pw1"_s, u""_s, u"DEMO"_s} << false;
    // Lower-case "sql" matches no entry of the drop-down list. It must come back as stored and not
    // turn into "SQL", or saving the profile again would change its type.
    QTest::newRow("type no item") << profile("Odd", "sql", "h", "d") << QStringList{u"Odd"_s} << u"Odd"_s
                                  << QStringList{u"sql"_s, u"sa"_s, u"pw1"_s, u"h"_s, u"d"_s} << true;
    QTest::newRow("type only")
        << "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\Bare]\n\"Server_Type\"=\"FireBird\"\n"_ba
        << QStringList{u"Bare"_s} << u"Bare"_s << QStringList{u"FireBird"_s, u""_s, u""_s, u""_s, u""_s} << true;
    // The database name is given as four raw bytes that are not valid UTF-8, and must be read as
    // two Chinese characters.
    QTest::newRow("a GB18030 line edited on Chinese Windows")
        << profile("Main", "SQL", "mss", "\xD6\xD0\xCE\xC4") + profile("Other", "SQL") << QStringList{u"Main"_s, u"Other"_s}
        << u"Main"_s << QStringList{u"SQL"_s, u"sa"_s, u"pw1"_s, u"mss"_s, u"中文"_s} << true;
}

void TestManagerWindow::startUp()
{
    QFETCH(QByteArray, store);
    QFETCH(QStringList, listed);
    QFETCH(QString, selected);
    QFETCH(QStringList, form);
    QFETCH(bool, serverShown);

    Fixture f;
    // Empty bytes mean that no file is written at all, which is a different case from a store
    // without profiles.
    if (!store.isEmpty())
        f.store(store);
    w_tethra &window = f.open();
    QVERIFY(f.show());
    QCOMPARE(f.listed(), listed);
    QCOMPARE(window.currentProfile(), selected);
    // The selected row and currentProfile() are checked separately, so a highlighted entry that
    // differs from the profile in the form is noticed. An empty selection is handled before
    // first(), which needs at least one item.
    const QList<QListWidgetItem *> items = window.plb_1->selectedItems();
    QCOMPARE(items.isEmpty() ? QString() : items.first()->text(), selected);
    QCOMPARE(f.form(), form);
    // isVisible() is true only while the window itself is shown, so this depends on the show()
    // above.
    QCOMPARE(window.sle_dbsrvname->isVisible(), serverShown);
    QCOMPARE(window.st_7->isVisible(), serverShown);
    QCOMPARE(window.st_8->text(), u"提示:"_s);
    QCOMPARE(window.st_11->text(), QString());
    QVERIFY(f.dialogs.boxes().isEmpty());
    for (int row = 0; row < window.plb_1->count(); ++row)
        QVERIFY(!window.plb_1->item(row)->icon().isNull());
}

// Walks the focus chain by key presses and records object names, so a failure prints the whole
// path and not just the first wrong step.
void TestManagerWindow::tabOrder()
{
    Fixture f;
    // An SQL profile keeps the server field visible. Hidden widgets are skipped by Tab, so with an
    // ODBC profile sle_dbsrvname would be missing from the path.
    f.store(profile("Test", "SQL"));
    w_tethra &window = f.open();
    QVERIFY(f.show());
    window.sle_pwd->setText(u"secret"_s);
    QStringList order{QApplication::focusWidget()->objectName()};
    // There are twelve stops, so twelve presses give thirteen names, with the list both first and
    // last. The focus widget is asked for anew each time because every press moves it.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{u"plb_1"_s, u"ddlb_srvtype"_s, u"sle_usr"_s, u"sle_pwd"_s, u"sle_dbsrvname"_s,
                                 u"sle_dbname"_s, u"cb_6"_s, u"cb_4"_s, u"cb_5"_s, u"cb_2"_s, u"cb_1"_s, u"cb_7"_s,
                                 u"plb_1"_s}));

    // Enter in the fields walks the same way and keeps the password.
    window.sle_usr->setFocus();
    QStringList byEnter{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        byEnter << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(byEnter, (QStringList{u"sle_usr"_s, u"sle_pwd"_s, u"sle_dbsrvname"_s, u"sle_dbname"_s}));
    // The text set before the first Tab must have survived both walks through the field.
    QCOMPARE(window.sle_pwd->text(), u"secret"_s);
}

// The password field does not scroll, yet 20 characters, as many as a
// profile keeps, fit its width behind the mask.
void TestManagerWindow::passwordTakesWhatAProfileKeeps()
{
    Fixture f;
    w_tethra &window = f.open();
    QVERIFY(f.show());
    window.sle_pwd->setFocus();
    // Exactly 20 characters, including wide letters such as W and M. They are typed key by key so
    // that they pass through the field's own input handling.
    const QString password = u"W@ssw0rd!M@ssw0rd!12"_s;
    QTest::keyClicks(window.sle_pwd, password);
    QCOMPARE(window.sle_pwd->text(), password);
    // One asterisk for each character shows that the mask hides the text without dropping any of
    // it.
    QCOMPARE(window.sle_pwd->displayText(), QString(20, u'*'));
}

void TestManagerWindow::storeRefusesWhatCannotComeBack_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // empty: stored
    const QString rule = u"最多20个字符, 只能使用英文字母、数字、空格和常用符号."_s;
    QTest::newRow("stored") << u"sa"_s << u"pw1"_s << QString();
    // One character over the limit of 20, all of them allowed letters, so only the length can
    // cause the refusal.
    QTest::newRow("user of 21") << QString(21, u'u') << u"pw"_s << u"登陆用户无法保存: "_s + rule;
    // Two characters are well within the limit, so here the kind of character is what gets
    // refused. The message names the password and not the user.
    QTest::newRow("Chinese password") << u"sa"_s << u"密码"_s << u"登陆密码无法保存: "_s + rule;
}

void TestManagerWindow::storeRefusesWhatCannotComeBack()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);

    Fixture f;
    f.store(profile("Test", "Sybase", "syb01", "erp"));
    // Kept so that a refused save can be shown to leave the file as it was, byte for byte.
    const QByteArray before = f.box.readFile(u"registry.reg"_s);
    w_tethra &window = f.open();
    window.sle_usr->setText(user);
    window.sle_pwd->setText(password);
    // Has to be queued before wf_toreg() raises the box. The number is that of the button, here
    // the only one, OK.
    if (!message.isEmpty())
        f.dialogs.answerBox(1);
    window.wf_toreg();
    if (message.isEmpty()) {
        QVERIFY(f.dialogs.boxes().isEmpty());
        // User and password are written as digits and not as typed. Only these two neighbouring
        // lines are compared, so the other values of the profile do not matter here.
        QVERIFY(f.box.readFile(u"registry.reg"_s).contains("\"DB_User\"=\"420345\"\n\"DB_PWD\"=\"405455120\"\n"));
        return;
    }
    QCOMPARE(f.dialogs.boxes(), (QList<Box>{{u"提示"_s, message, Icon::StopSign, platform::Dialogs::Buttons::Ok}}));
    // The check comes before any writing: a bad password must not leave a new user name behind in
    // the store.
    QCOMPARE(f.box.readFile(u"registry.reg"_s), before);
}

void TestManagerWindow::storeFailureIsReported()
{
    Fixture f;
    w_tethra &window = f.open();
    // A folder cannot be opened for writing as a file, so the save fails whatever rights the test
    // runs with.
    QVERIFY(QDir().mkpath(f.box.store())); // a folder where the store file should be
    f.dialogs.answerBox(1);
    window.wf_toreg();
    // Checked first because front() on an empty list is undefined.
    QCOMPARE(f.dialogs.boxes().size(), 1);
    const Box failed = f.dialogs.boxes().front();
    QCOMPARE(failed.icon, Icon::StopSign);
    // Only the beginning and the path are compared, leaving the wording of the reason open.
    QVERIFY2(failed.text.startsWith(u"数据库连接  保存失败: "_s), qPrintable(failed.text));
    QVERIFY2(failed.text.contains(f.box.store()), qPrintable(failed.text));
}

void TestManagerWindow::closeButton()
{
    Fixture f;
    w_tethra &window = f.open();
    QVERIFY(f.show());
    QTest::mouseClick(window.cb_7, Qt::LeftButton);
    // Waits in the event loop for a short time, so the test does not depend on the window closing
    // within the click itself.
    QTRY_VERIFY(!window.isVisible());
}


// Creates a QApplication, which the widgets need. The include below brings in the meta-object code
// for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(TestManagerWindow)
#include "tst_manager_window.moc"
