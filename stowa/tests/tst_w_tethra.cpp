/*
 * Runs the w_tethra window against a sandbox and checks its controls, focus order, database lists,
 * detail labels and accessible names. A test first writes the data-source, registry and folder
 * files it needs, then calls open, which builds the registry, the settings and the window on them,
 * and then show where focus, visibility or real input matters. The list plb_1 drives the rest:
 * selecting an entry fills the location and application labels and clears the results of a
 * connection test. Expected values are mostly rows in the _data functions, while small helpers
 * turn controls and list models into comparable strings.
 */
#include "platform/registry/registry.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"
#include "stowa/uo_pcb.h"
#include "stowa/w_tethra.h"
#include "tests/support/accessible.h"
#include "tests/support/appearance.h"
#include "tests/support/desktop_links.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using stowa::w_tethra;

namespace {


// A real window on a sandbox: files are written first, then the window is
// opened on the sandbox's registry and settings.
struct Fixture
{
    Fixture() { write(u"config/norvix/stowa.ini"_s, testsupport::aboutSettings); }

    // A failed write marks the test as failed but returns from this helper only. The constructor
    // uses it too, so the settings file is in place before a test adds its own files.
    void write(const QString &relative, const QByteArray &bytes) { QVERIFY(box.writeFile(relative, bytes)); }

    // Meant to be called once per fixture, after the last write that the window should see when it
    // opens. A second call would replace the registry and settings while the first window still
    // exists.
    w_tethra &open()
    {
        registry = std::make_unique<platform::Registry>();
        settings = std::make_unique<platform::Settings>(u"stowa"_s);
        window = std::make_unique<w_tethra>(platform::Services{*registry, dialogs, session, *settings});
        return *window;
    }

    // Needs open first, as the window is null until then. Gives false if the window does not
    // become active in time; focus checks would be meaningless then.
    bool show()
    {
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    // The control that has the focus, by its name in the window.
    QString focused() const
    {
        QWidget *focus = QApplication::focusWidget();
        // The inner button of a uo_pcb takes the focus, and its name is cb_1 in each of them. The
        // parent's name tells them apart: focus on the button inside uo_5 gives "uo_5".
        if (focus && focus->objectName() == u"cb_1" && focus->parentWidget())
            return focus->parentWidget()->objectName();
        return focus ? focus->objectName() : QString();
    }

    testsupport::Sandbox box;
    testsupport::ScriptedDialogs dialogs;
    platform::Session session;
    std::unique_ptr<platform::Registry> registry;
    std::unique_ptr<platform::Settings> settings;
    // Declared last, so it is destroyed first, while the registry, settings, session and dialogs
    // it was given still exist.
    std::unique_ptr<w_tethra> window;
};

QString caption(QWidget *control)
{
    // The text sits on the inner button and includes the six spaces that make room for the
    // picture, so the expected captions carry them too.
    if (auto *button = qobject_cast<stowa::uo_pcb *>(control))
        return button->cb_1->text();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *box = qobject_cast<QGroupBox *>(control))
        return box->title();
    // Other controls, such as the list, have no caption. A null string compares equal to the empty
    // one in the rows.
    return QString();
}

// Writes each row as its text, a colon and its user data, so one comparison covers order, text and
// origin. The data is 1 for an entry from the data-source file and 2 for one from a folder, as in
// "A:1" and "C:2".
QStringList entries(const QListView *list)
{
    QStringList out;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex item = list->model()->index(row, 0);
        out << item.data().toString() + u':' + item.data(Qt::UserRole).toString();
    }
    return out;
}

QString selectedText(const QListView *list)
{
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : selected.first().data().toString();
}

// Three sections with different outcomes. A is listed with its DatabaseFile. SALEABC001 is listed
// although the first section does not name it, and with dbTYPE=fdb its location comes from Dbname,
// so /data/wrong.db must never appear. The section "other" must stay out of both lists.
const QByteArray dataSources = "[ODBC Data Sources]\n"
                               "A=SQL Anywhere 9.0\n"
                               "\n"
                               "[A]\n"
                               "DatabaseName=a\n"
                               "DatabaseFile=/data/a.db\n"
                               "dbTYPE=DB\n"
                               "\n"
                               "[other]\n"
                               "DatabaseName=xyz\n"
                               "\n"
                               "[SALEABC001]\n"
                               "DatabaseName=SALEABC001\n"
                               "DatabaseFile=/data/wrong.db\n"
                               "Dbname=/data/saleabc001.fdb\n"
                               "dbTYPE=fdb\n";

// The key shares the stem SALEABC with the data source SALEABC001, which is therefore shown with
// this Appname. A has no such key and gets the text for a missing application.
const QByteArray models = "Windows Registry Editor Version 5.00\r\n\r\n"
                          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models\\SALEABC_man]\r\n"
                          "\"Appname\"=\"销售\"\r\n";


} // namespace

class TestWTethra : public QObject
{
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void window();
    void appearance_data();
    void appearance();
    void tabOrder_data();
    void tabOrder();
    void onlyLeftDoubleClickShowsHiddenLoad_data();
    void onlyLeftDoubleClickShowsHiddenLoad();
    void accessibleNames();
    void valueLabelsOnTheBus_data();
    void valueLabelsOnTheBus();
    void folderListing();
    void selection_data();
    void selection();
    void refresh();
    void closeButton();
};

void TestWTethra::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("shown");

    // The control's name serves both as the row's tag and as its first column, so a failure names
    // the control. Only uo_1 passes false for shown.
    const auto row = [](const char *name, const char *className, const QString &caption, QRect geometry,
                        bool shown = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className) << caption << geometry
                            << shown;
    };
    row("p_1", "QLabel", u""_s, QRect(0, 0, 400, 40));
    // The five buttons stand 77 pixels apart, their width of 67 plus a gap of 10: 11, 88, 165,
    // 242, 319.
    row("uo_6", "stowa::uo_pcb", u"      选择"_s, QRect(11, 47, 67, 27));
    row("uo_5", "stowa::uo_pcb", u"      加载"_s, QRect(88, 47, 67, 27));
    row("uo_2", "stowa::uo_pcb", u"      卸载"_s, QRect(165, 47, 67, 27));
    row("uo_3", "stowa::uo_pcb", u"      测试"_s, QRect(242, 47, 67, 27));
    row("uo_4", "stowa::uo_pcb", u"      关闭"_s, QRect(319, 47, 67, 27));
    row("uo_1", "stowa::uo_pcb", u"      选择加载"_s, QRect(253, 269, 87, 27), false);
    row("st_10", "QLabel", u"== 数据库列表 =="_s, QRect(8, 81, 96, 16));
    row("plb_1", "QListView", u""_s, QRect(6, 97, 107, 170));
    row("st_6", "QLabel", u"数据库名称："_s, QRect(124, 81, 85, 15));
    row("st_7", "QLabel", u"相关应用不存在."_s, QRect(127, 99, 264, 17));
    // The compiler joins the two literals before the suffix applies, so this is one paragraph
    // without a line break.
    row("st_5", "QLabel",
        u"当单机版数据库连接有问题时，或需要使用多个单机版数据库时, 或将单机版数据库文件集中存放在指定位置时，"
        u"将需要使用《stowa》。当需要使用网络数据库时，请使用《tethra》创建网络数据库连接。"_s,
        QRect(132, 123, 253, 88));
    row("gb_2", "QGroupBox", u" 连接测试结果 "_s, QRect(121, 211, 266, 56));
    row("st_3", "QLabel", u"数据库名称:"_s, QRect(137, 227, 65, 15));
    row("st_11", "QLabel", u""_s, QRect(203, 227, 152, 15));
    row("st_4", "QLabel", u"数据库版本号:"_s, QRect(125, 246, 77, 15));
    row("st_12", "QLabel", u""_s, QRect(203, 246, 151, 15));
    row("st_1", "QLabel", u"数据库位置:"_s, QRect(10, 273, 68, 17));
    row("st_2", "QLabel", u""_s, QRect(13, 289, 377, 35));
    row("st_8", "QLabel", u"提示:"_s, QRect(3, 325, 397, 20));
    row("gb_1", "QGroupBox", u""_s, QRect(0, 352, 407, 12));
    row("st_9", "QLabel", u"版本: 5.6 B20151120"_s, QRect(265, 352, 133, 15));
    row("shl_1", "QLabel", u"示例软件"_s, QRect(20, 354, 79, 16));
    row("shl_2", "QLabel", u"版权所有 (C) 示例软件公司"_s, QRect(5, 370, 362, 16));
}

void TestWTethra::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QFETCH(bool, shown);

    Fixture f;
    f.open();
    QVERIFY(f.show());
    // The fetched variable hides the helper of the same name, so the helper has to be named with
    // the leading colons.
    QCOMPARE(testsupport::placement(f.window.get(), name, ::caption),
             testsupport::placement(className, caption, geometry, shown));
}

void TestWTethra::window()
{
    Fixture f;
    w_tethra &window = f.open();
    QVERIFY(f.show());
    QCOMPARE(window.windowTitle(), u"stowa"_s);
    QCOMPARE(window.size(), QSize(404, 408));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(window.minimumSize(), QSize(404, 408));
    QCOMPARE(window.maximumSize(), QSize(404, 408));
    QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!window.windowIcon().isNull());
    QCOMPARE(window.font().family(), u"Arial"_s);
    QCOMPARE(window.font().pointSize(), 9);
    QCOMPARE(window.p_1->pixmap().size(), QSize(400, 40));
    QVERIFY(window.p_1->hasScaledContents());
    // Measured in device-independent pixels, so the result is 16 by 16 on a high-density screen as
    // well.
    QCOMPARE(window.uo_5->p_1->pixmap().deviceIndependentSize(), QSizeF(16, 16));
    QCOMPARE(window.geometry().center(), window.screen()->availableGeometry().center());

    // The helper returns a list of problems, so comparing with an empty list prints them on
    // failure.
    QCOMPARE(testsupport::footerLinkProblems(&window), QStringList());
}

void TestWTethra::appearance_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QColor>("textColor");
    QTest::addColumn<int>("horizontalAlignment");

    const QColor black(0, 0, 0);
    const QColor green(0, 128, 0);
    const QColor darkBlue(0, 0, 128);
    // Stored as int because Qt Test checks at run time that each streamed value has exactly the
    // type of its column.
    const int left = Qt::AlignLeft;
    const int centre = Qt::AlignHCenter;
    QTest::newRow("st_10") << u"st_10"_s << 9 << green << left;
    QTest::newRow("st_6") << u"st_6"_s << 9 << black << left;
    QTest::newRow("st_7") << u"st_7"_s << 9 << darkBlue << left;
    QTest::newRow("st_5") << u"st_5"_s << 9 << black << left;
    QTest::newRow("st_3") << u"st_3"_s << 9 << green << centre;
    QTest::newRow("st_11") << u"st_11"_s << 9 << darkBlue << left;
    QTest::newRow("st_4") << u"st_4"_s << 9 << green << centre;
    QTest::newRow("st_12") << u"st_12"_s << 9 << darkBlue << left;
    QTest::newRow("st_1") << u"st_1"_s << 9 << black << centre;
    QTest::newRow("st_2") << u"st_2"_s << 9 << darkBlue << left;
    QTest::newRow("st_8") << u"st_8"_s << 9 << QColor(255, 0, 0) << left;
    QTest::newRow("st_9") << u"st_9"_s << 9 << QColor(128, 128, 128) << int(Qt::AlignRight);
    QTest::newRow("shl_1") << u"shl_1"_s << 8 << QColor(0, 0, 255) << left;
    QTest::newRow("shl_2") << u"shl_2"_s << 8 << QColor(0, 0, 255) << left;
    // Group boxes and the list have no text alignment to compare, so they carry -1, which is no Qt
    // alignment. QColor() is likewise an invalid colour, not black.
    QTest::newRow("gb_2") << u"gb_2"_s << 8 << darkBlue << -1;
    QTest::newRow("gb_1") << u"gb_1"_s << 10 << QColor() << -1;
    QTest::newRow("plb_1") << u"plb_1"_s << 10 << QColor() << -1;
}

void TestWTethra::appearance()
{
    QFETCH(QString, name);
    QFETCH(int, pointSize);
    QFETCH(QColor, textColor);
    QFETCH(int, horizontalAlignment);

    Fixture f;
    QCOMPARE(testsupport::differences(&f.open(), name, {pointSize, false, textColor, horizontalAlignment}), QStringList());
}

void TestWTethra::tabOrder_data()
{
    QTest::addColumn<bool>("showUo1");
    QTest::addColumn<QStringList>("focus"); // at the start and after each Tab

    // The last entry repeats the first to show that the order wraps round. While uo_1 is hidden
    // Tab skips it; once shown, it comes between plb_1 and uo_5.
    QTest::newRow("uo_1 hidden") << false
                                 << QStringList{u"uo_5"_s, u"uo_2"_s, u"uo_3"_s, u"uo_6"_s,
                                                u"uo_4"_s, u"plb_1"_s, u"uo_5"_s};
    QTest::newRow("uo_1 shown by a double-click on the banner")
        << true << QStringList{u"uo_5"_s, u"uo_2"_s, u"uo_3"_s, u"uo_6"_s, u"uo_4"_s, u"plb_1"_s, u"uo_1"_s, u"uo_5"_s};
}

void TestWTethra::tabOrder()
{
    QFETCH(bool, showUo1);
    QFETCH(QStringList, focus);

    Fixture f;
    w_tethra &window = f.open();
    QVERIFY(f.show());
    if (showUo1) {
        QTest::mouseDClick(window.p_1, Qt::LeftButton);
        QVERIFY(window.uo_1->isVisible());
    }
    // Also proves that the double-click left the focus where it was, and that there is a focus
    // widget to send the first Tab to.
    QCOMPARE(f.focused(), focus.first());
    for (qsizetype i = 1; i < focus.size(); ++i) {
        // The focus widget is looked up again on each pass, since the previous Tab has moved it.
        // Six presses cover the seven names of the first row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(f.focused(), focus.at(i));
    }
}

void TestWTethra::onlyLeftDoubleClickShowsHiddenLoad_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("shown");
    QTest::newRow("left") << Qt::LeftButton << true;
    QTest::newRow("middle") << Qt::MiddleButton << false;
}

void TestWTethra::onlyLeftDoubleClickShowsHiddenLoad()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, shown);
    Fixture f;
    w_tethra &window = f.open();
    // A child of a hidden window never counts as visible, so without this the left-button row
    // would fail whatever the double-click did.
    QVERIFY(f.show());
    QTest::mouseDClick(window.p_1, button);
    QCOMPARE(window.uo_1->isVisible(), shown);
}

void TestWTethra::folderListing()
{
    Fixture f;
    QVERIFY(QDir(f.box.currentDir()).mkpath(u"sale1"_s));
    QVERIFY(QDir(f.box.currentDir()).mkpath(u"Shop"_s));
    f.write(u"cwd/readme"_s, "x");
    f.write(u"cwd/notes.txt"_s, "x");
    w_tethra &window = f.open();
    // Folders come first and in brackets, ordered without regard to case: by character code "Shop"
    // would precede "sale1". The file readme is listed, notes.txt is not.
    QCOMPARE(window.lb_1, (QStringList{u"[sale1]"_s, u"[Shop]"_s, u"readme"_s}));
}

void TestWTethra::selection_data()
{
    // How the user changes the selection: "" (not at all), "click:<row>",
    // "key:down".
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("st_2");
    QTest::addColumn<QString>("st_7");

    // With no action this row checks that opening the window already selects row 0 and fills in
    // its details. The other rows start from that selection, so one Down reaches row 1, which is
    // A.
    QTest::newRow("first entry after opening")
        << u""_s << u"SALEABC001"_s << u"/data/saleabc001.fdb"_s << u"《销售》 数据库"_s;
    QTest::newRow("click on A") << u"click:1"_s << u"A"_s << u"/data/a.db"_s << u"相关应用不存在."_s;
    QTest::newRow("down key") << u"key:down"_s << u"A"_s << u"/data/a.db"_s << u"相关应用不存在."_s;
    QTest::newRow("click on an unregistered folder")
        << u"click:2"_s << u"C"_s << u""_s << u"相关应用不存在."_s;
}

void TestWTethra::selection()
{
    QFETCH(QString, action);
    QFETCH(QString, selected);
    QFETCH(QString, st_2);
    QFETCH(QString, st_7);

    Fixture f;
    f.write(u"odbc/odbc.ini"_s, dataSources);
    f.write(u"registry.reg"_s, models);
    // Both folders hold an ini file of their own name, but only the one with DBLOC=1 becomes an
    // entry, shown in upper case as C. Having no data source, it has no location to show.
    f.write(u"cwd/c/c.ini"_s, "[System]\nDBLOC=1\n");
    f.write(u"cwd/d/d.ini"_s, "[System]\nDBLOC=0\n");
    w_tethra &window = f.open();
    QVERIFY(f.show());
    // Data sources come first, in the reverse of their order in plb_2, and folders follow. plb_2
    // holds data sources only, so C is missing there.
    QCOMPARE(entries(window.plb_1), (QStringList{u"SALEABC001:1"_s, u"A:1"_s, u"C:2"_s}));
    QCOMPARE(window.plb_2, (QStringList{u"A"_s, u"SALEABC001"_s}));

    // What a connection test left behind is cleared by a new selection.
    if (!action.isEmpty()) {
        window.st_8->setText(u"提示: 连接成功"_s);
        window.st_11->setText(u"SALE"_s);
        window.st_12->setText(u"9.0"_s);
    }
    if (action.startsWith(u"click:")) {
        // The row number starts after the six characters of "click:", so "click:2" gives 2.
        const QModelIndex item = window.plb_1->model()->index(action.mid(6).toInt(), 0);
        // The viewport receives a list's mouse events, and visualRect is given in its coordinates.
        QTest::mouseClick(window.plb_1->viewport(), Qt::LeftButton, {}, window.plb_1->visualRect(item).center());
    } else if (action == u"key:down") {
        window.plb_1->setFocus();
        QTest::keyClick(window.plb_1, Qt::Key_Down);
    }
    QCOMPARE(selectedText(window.plb_1), selected);
    QCOMPARE(window.st_2->text(), st_2);
    QCOMPARE(window.st_7->text(), st_7);
    QCOMPARE(window.st_8->text(), u"提示:"_s);
    QCOMPARE(window.st_11->text(), u""_s);
    QCOMPARE(window.st_12->text(), u""_s);
}

void TestWTethra::refresh()
{
    Fixture f;
    f.write(u"odbc/odbc.ini"_s, "[A]\nDatabaseName=A\nDatabaseFile=/data/a.db\n");
    w_tethra &window = f.open();
    QCOMPARE(entries(window.plb_1), (QStringList{u"A:1"_s}));

    // The folder listing is taken once, when the window is made.
    f.write(u"cwd/late/late.ini"_s, "[System]\nDBLOC=1\n");
    f.write(u"odbc/odbc.ini"_s, "[A]\nDatabaseName=A\nDatabaseFile=/data/a.db\n\n"
                                "[B]\nDatabaseName=B\nDatabaseFile=/data/b.db\n");
    // Reads the data sources again and selects the new first entry. B now precedes A, and the
    // location follows the selection to /data/b.db. The folder written above must not appear,
    // although it has DBLOC=1.
    window.wf_inivalue();
    QCOMPARE(entries(window.plb_1), (QStringList{u"B:1"_s, u"A:1"_s}));
    QCOMPARE(window.plb_2, (QStringList{u"A"_s, u"B"_s}));
    QCOMPARE(selectedText(window.plb_1), u"B"_s);
    QCOMPARE(window.st_2->text(), u"/data/b.db"_s);

    // An unreadable data-source file leaves the lists empty and the details
    // as they were.
    QVERIFY(QFile::remove(f.box.odbcIni()));
    QVERIFY(QDir().mkpath(f.box.odbcIni()));
    window.wf_inivalue();
    QCOMPARE(window.plb_1->model()->rowCount(), 0);
    QCOMPARE(window.plb_2, QStringList());
    QCOMPARE(window.st_2->text(), u"/data/b.db"_s);
}

void TestWTethra::accessibleNames()
{
    Fixture f;
    f.write(u"odbc/odbc.ini"_s, dataSources);
    f.write(u"registry.reg"_s, models);
    w_tethra &window = f.open();
    QVERIFY(f.show());
    QCOMPARE(testsupport::unnamedControls(&window), QStringList());
    // Spoken names leave out decoration: the button is "加载" without its leading spaces, and the
    // list is named without the equals signs its heading shows. The name of uo_1's inner button
    // has to be right even while it is hidden.
    const QList<std::pair<QWidget *, QString>> expected{
        {window.uo_5, u"加载"_s},
        {window.uo_5->cb_1, u"加载"_s},
        {window.uo_1->cb_1, u"选择加载"_s},
        {window.plb_1, u"数据库列表"_s},
        {window.st_10, u"== 数据库列表 =="_s},
    };
    for (const auto &[control, name] : expected)
        QCOMPARE(testsupport::accessibleName(control), name);
    // The help paragraph is heard as the text it shows.
    QVERIFY(testsupport::accessibleName(window.st_5).startsWith(u"当单机版数据库连接有问题时，"_s));
    QCOMPARE(testsupport::accessibleDescription(window.st_5), u"说明"_s);
}

// A label that shows a value is read by what it shows, its caption being its
// description; read again after the selection changed it.
void TestWTethra::valueLabelsOnTheBus_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name"); // after selecting A
    QTest::addColumn<QString>("description");

    QTest::newRow("st_7") << u"st_7"_s << u"相关应用不存在."_s << u"数据库名称"_s;
    QTest::newRow("st_2") << u"st_2"_s << u"/data/a.db"_s << u"数据库位置"_s;
    QTest::newRow("st_11") << u"st_11"_s << u"a"_s << u"数据库名称"_s;
    // An empty value gives an empty name, and the description still says which value it is.
    QTest::newRow("st_12, showing nothing") << u"st_12"_s << u""_s << u"数据库版本号"_s;
}

void TestWTethra::valueLabelsOnTheBus()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);

    Fixture f;
    f.write(u"odbc/odbc.ini"_s, dataSources);
    f.write(u"registry.reg"_s, models);
    w_tethra &window = f.open();
    QVERIFY(f.show());
    // Reading a name before the change matters: one kept from this first reading would fail the
    // st_7 row, which expects the text for A afterwards.
    QCOMPARE(testsupport::accessibleName(window.st_7), u"《销售》 数据库"_s);
    window.plb_1->setCurrentIndex(window.plb_1->model()->index(1, 0));
    // Has to follow the selection, since a new selection empties st_11. Afterwards that label
    // shows "a", the DatabaseName of section A, not the entry's own name.
    window.wf_fromreg();
    auto *value = window.findChild<QLabel *>(control);
    // The control is looked up by a name from the row, so a wrong name has to stop here before the
    // pointer is used.
    QVERIFY(value);
    QCOMPARE(testsupport::accessibleName(value), name);
    QCOMPARE(testsupport::accessibleDescription(value), description);
}

void TestWTethra::closeButton()
{
    Fixture f;
    w_tethra &window = f.open();
    QVERIFY(f.show());
    QTest::mouseClick(window.uo_4->cb_1, Qt::LeftButton);
    // The button posts its click, so the window is still open when mouseClick returns. QTRY_VERIFY
    // then runs the event loop until the window has closed or the time limit passes.
    QVERIFY(window.isVisible());
    QTRY_VERIFY(!window.isVisible());
}


QTEST_MAIN(TestWTethra)
#include "tst_w_tethra.moc"
