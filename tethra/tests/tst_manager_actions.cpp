/*
 * Drives the connection manager's window through its buttons and its type box, then compares the
 * list, the form, the message boxes and the stored data with what each action should leave behind.
 * A case usually stores profiles first, opens the window on them, queues the answers to coming
 * boxes and only then clicks, since a click returns after its boxes have been answered. Answer 1
 * stands for OK or Yes and 2 for No. Comparing the registry file byte for byte shows that an
 * action wrote nothing.
 */
#include "tethra/kvt_sle.h"
#include "tethra/server_type_box.h"
#include "tethra/tests/manager_fixture.h"
#include "tethra/w_tethra.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using managertest::Fixture;
using managertest::profile;
using Box = testsupport::ScriptedDialogs::Box;
using Buttons = platform::Dialogs::Buttons;
using Icon = platform::Dialogs::Icon;

namespace {

// Ends with a backslash so that a profile name can be appended directly: root + "FB" is the key of
// profile FB.
const QString root = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\"_s;

// Builds the whole expected box, title and buttons included, so comparing it with the recorded one
// checks every part and not just the text.
Box note(const QString &text, Icon icon = Icon::Information)
{
    return {u"提示"_s, text, icon, Buttons::Ok};
}

Box question(const QString &text)
{
    return {u"提示"_s, text, Icon::Question, Buttons::YesNo};
}

// The user picks a server type in the box.
void choose(tethra::w_tethra &window, const QString &type)
{
    const int index = window.ddlb_srvtype->findText(type);
    QVERIFY(index >= 0);
    window.ddlb_srvtype->setCurrentIndex(index);
    // setCurrentIndex() alone does not emit activated(), which a combo box keeps for choices made
    // by the user, so the signal is sent by hand after the index is in place.
    emit window.ddlb_srvtype->activated(index);
}

} // namespace

class TestManagerActions : public QObject
{
    Q_OBJECT

private slots:
    void newConnection_data();
    void newConnection();
    void newNameIsNotStored();
    void saveWithoutType();
    void saveWithEmptyList();
    void saveFirebirdBeforeItsRefusal();
    void saveOverAnotherProgramsDataSource_data();
    void saveOverAnotherProgramsDataSource();
    void defaultTwice();
    void deleteProfile_data();
    void deleteProfile();
    void deleteWithEmptyListDoesNothing();
    void deleteFailureIsReported();
    void chooseServerType();
};

void TestManagerActions::newConnection_data()
{
    QTest::addColumn<QString>("answer"); // null: cancelled
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QList<Box>>("boxes");
    const QList<Box> none;
    // A null string stands for cancelling and the row of blanks for an accepted but blank name.
    // Both must leave the list as it was and show no box.
    QTest::newRow("cancelled") << QString() << QStringList{u"test"_s} << none;
    QTest::newRow("blank") << u"   "_s << QStringList{u"test"_s} << none;
    QTest::newRow("duplicate in another case")
        << u"Test"_s << QStringList{u"test"_s} << QList<Box>{note(u"数据库连接 Test 已存在."_s)};
    QTest::newRow("backslash") << u"ERP\\2016"_s << QStringList{u"test"_s}
                               << QList<Box>{note(u"数据库连接名称不能包含 \\ 字符."_s, Icon::StopSign)};
    // The blanks around the name are part of it: " Test2 " is expected in the list untrimmed.
    QTest::newRow("accepted with blanks") << u" Test2 "_s << QStringList{u"test"_s, u" Test2 "_s} << none;
}

void TestManagerActions::newConnection()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, listed);
    QFETCH(QList<Box>, boxes);
    Fixture f;
    f.store(profile("test", "Sybase", "syb01", "erp"));
    const QByteArray before = f.box.readFile(u"registry.reg"_s);
    tethra::w_tethra &window = f.open();
    QVERIFY(f.show());
    // One OK for each box the row expects, queued ahead of the click that raises them.
    for (int i = 0; i < boxes.size(); ++i)
        f.dialogs.answerBox(1);
    f.answerNewConnection(answer);
    window.cb_4->click();
    QCOMPARE(f.dialogs.boxes(), boxes);
    QCOMPARE(f.listed(), listed);
    // Holds for the accepted name too: adding to the list does not write to the store.
    QCOMPARE(f.box.readFile(u"registry.reg"_s), before);
    // Only the accepted row lists two names. There the form must be reset to type SQL with empty
    // fields; in the other rows the stored profile must still be selected and shown.
    if (listed.size() == 2) {
        QCOMPARE(f.selected(), answer);
        QCOMPARE(window.currentProfile(), answer);
        QCOMPARE(f.form(), (QStringList{u"SQL"_s, u""_s, u""_s, u""_s, u""_s}));
        QVERIFY(window.sle_dbsrvname->isVisibleTo(&window));
    } else {
        QCOMPARE(f.selected(), u"test"_s);
        QCOMPARE(f.form(), (QStringList{u"Sybase"_s, u"sa"_s, u"pw1"_s, u"syb01"_s, u"erp"_s}));
    }
}

// A new name lives in the list until saved: the next start does not show it.
void TestManagerActions::newNameIsNotStored()
{
    Fixture f;
    f.store(profile("test", "SQL"));
    tethra::w_tethra &window = f.open();
    QVERIFY(f.show());
    f.answerNewConnection(u"Fresh"_s);
    window.cb_4->click();
    window.sle_dbname->setText(u"erp"_s);
    window.close();
    // Opening again builds the list from the store, where only "test" was written, so neither the
    // new name nor the edit made under it comes back.
    QCOMPARE(f.open().plb_1->count(), 1);
}

void TestManagerActions::saveWithoutType()
{
    Fixture f;
    // A profile stored with an empty type leaves the type box empty, which is the state that
    // saving has to refuse.
    f.store(profile("Odd", ""));
    const QByteArray before = f.box.readFile(u"registry.reg"_s);
    tethra::w_tethra &window = f.open();
    QCOMPARE(window.ddlb_srvtype->text(), QString());
    f.dialogs.answerBox(1);
    window.cb_1->click();
    QCOMPARE(f.dialogs.boxes(), QList<Box>{note(u"请选择数据库类型."_s)});
    QCOMPARE(f.box.readFile(u"registry.reg"_s), before);
}

void TestManagerActions::saveWithEmptyList()
{
    Fixture f;
    tethra::w_tethra &window = f.open();
    window.sle_usr->setText(u"sa"_s);
    window.sle_dbsrvname->setText(u"mss01"_s);
    window.sle_dbname->setText(u"erp"_s);
    window.cb_1->click();
    QVERIFY(f.dialogs.boxes().isEmpty());
    // With no profile to save to, the form is stored under the name Default, which then appears in
    // the list and is selected.
    QCOMPARE(f.listed(), QStringList{u"Default"_s});
    QCOMPARE(f.selected(), u"Default"_s);
    QCOMPARE(f.registry->getString(root + u"Default"_s, u"Server_Type"_s), std::optional(u"SQL"_s));
    // The user typed as "sa" is stored in another form, so the expected value differs from the
    // text in the field.
    QCOMPARE(f.registry->getString(root + u"Default"_s, u"DB_User"_s), std::optional(u"420345"_s));
    QCOMPARE(f.registry->getString(root + u"Default"_s, u"DB_Name"_s), std::optional(u"erp"_s));
    // Saving a profile of type SQL creates no data source, so the file must not come into being.
    QVERIFY(!QFile::exists(f.box.odbcIni()));
}

// The profile is stored before the data source's checks refuse.
void TestManagerActions::saveFirebirdBeforeItsRefusal()
{
    Fixture f;
    // The database name is left empty, which is what the data source check objects to after the
    // profile has been written.
    f.store(profile("FB", "FireBird", "srv01", ""));
    tethra::w_tethra &window = f.open();
    window.sle_dbsrvname->setText(u"srv02"_s);
    f.dialogs.answerBox(1);
    window.cb_1->click();
    QCOMPARE(f.dialogs.boxes(), QList<Box>{note(u"数据库名称未输入, 请输入后保存."_s, Icon::StopSign)});
    // The new server name proves the order: srv02 is already in the registry although the box
    // reported a refusal.
    QCOMPARE(f.registry->getString(root + u"FB"_s, u"DB_Server"_s), std::optional(u"srv02"_s));
    QVERIFY(!QFile::exists(f.box.odbcIni()));
}

void TestManagerActions::saveOverAnotherProgramsDataSource_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No writes nothing") << 2;
    QTest::newRow("Yes saves both") << 1;
}

// A data source DEMO that another program made is replaced only when the
// user says so; No leaves the profile and odbc.ini as they were.
void TestManagerActions::saveOverAnotherProgramsDataSource()
{
    QFETCH(int, answer);
    Fixture f;
    // Empty files with the driver names are enough for this case, as it only saves and does not
    // connect.
    for (const char *file : {"libSYODASE.so", "libSYODASES.so"})
        QVERIFY(f.box.writeFile(u"cwd/"_s + QLatin1StringView(file), {}));
    const QByteArray foreign = "[DEMO]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\nServer=db1\n";
    QVERIFY(f.box.writeFile(u"odbc/odbc.ini"_s, foreign));
    f.store(profile("SYB", "SybaseASE12.5", "srv01", "erp"));
    tethra::w_tethra &window = f.open();
    // The database name doubles as the data source name, so changing erp to DEMO makes the save
    // collide with the foreign entry.
    window.sle_dbname->setText(u"DEMO"_s);
    f.dialogs.answerBox(answer);
    window.cb_1->click();
    QCOMPARE(f.dialogs.boxes(),
             QList<Box>{question(u"数据源 DEMO 是其他程序的数据源, 不是本程序创建的. 是否仍要保存到它?"_s)});
    QCOMPARE(f.registry->getString(root + u"SYB"_s, u"DB_Name"_s), std::optional(answer == 1 ? u"DEMO"_s : u"erp"_s));
    const QByteArray after = f.box.readFile(u"odbc/odbc.ini"_s);
    // Works in both directions: after No the file must be identical, and after Yes it must have
    // changed.
    QCOMPARE(after == foreign, answer == 2);
    QCOMPARE(after.contains("NetworkLibraryName=Winsock"), answer == 1);
}

void TestManagerActions::defaultTwice()
{
    Fixture f;
    f.store(profile("Test", "Sybase", "syb01", "erp"));
    tethra::w_tethra &window = f.open();
    // The first click copies the shown profile to a new entry named Default and selects it.
    window.cb_6->click();
    QCOMPARE(f.listed(), (QStringList{u"Test"_s, u"Default"_s}));
    window.sle_dbname->setText(u"erp2"_s);
    window.sle_pwd->setText(u"new"_s);
    // The name exists by now, so the second click must overwrite it with the edited form and
    // neither ask nor add a third entry.
    window.cb_6->click();
    QVERIFY(f.dialogs.boxes().isEmpty());
    QCOMPARE(f.listed(), (QStringList{u"Test"_s, u"Default"_s}));
    QCOMPARE(f.selected(), u"Default"_s);
    QCOMPARE(window.currentProfile(), u"Default"_s);
    QCOMPARE(f.form(), (QStringList{u"Sybase"_s, u"sa"_s, u"new"_s, u"syb01"_s, u"erp2"_s}));
    QCOMPARE(f.registry->getString(root + u"Default"_s, u"DB_Name"_s), std::optional(u"erp2"_s));
    QCOMPARE(window.st_8->text(), u"提示:"_s);
}

void TestManagerActions::deleteProfile_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("form");
    QTest::addColumn<QString>("selected");
    const QStringList five{u"P1"_s, u"P2"_s, u"P3"_s, u"P4"_s, u"P5"_s};
    // Rows count from 0, so row 2 is P3. Answering No keeps all five names and leaves P3 on the
    // form.
    QTest::newRow("answered No") << 2 << 2 << five << QStringList{u"DB2"_s, u"sa"_s, u"pw1"_s, u"h3"_s, u"d3"_s}
                                 << u"P3"_s;
    // After a deletion the selection goes to the first profile and not to a neighbour of the
    // deleted one, hence P1 with h1 and d1.
    QTest::newRow("item 3 of 5") << 2 << 1 << QStringList{u"P1"_s, u"P2"_s, u"P4"_s, u"P5"_s}
                                 << QStringList{u"SQL"_s, u"sa"_s, u"pw1"_s, u"h1"_s, u"d1"_s} << u"P1"_s;
}

void TestManagerActions::deleteProfile()
{
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, form);
    QFETCH(QString, selected);
    Fixture f;
    f.store(profile("P1", "SQL", "h1", "d1") + profile("P2", "SQL", "h2", "d2") + profile("P3", "DB2", "h3", "d3")
            + profile("P4", "SQL") + profile("P5", "SQL"));
    tethra::w_tethra &window = f.open();
    window.plb_1->setCurrentRow(row);
    // A marker text tells an untouched status line from a reset one: it survives No and is
    // replaced after Yes.
    window.st_8->setText(u"提示: 之前"_s);
    f.dialogs.answerBox(answer);
    window.cb_5->click();
    QCOMPARE(f.dialogs.boxes(), QList<Box>{question(u"是否要删除数据库连接P3?"_s)});
    QCOMPARE(f.listed(), listed);
    QCOMPARE(f.form(), form);
    QCOMPARE(f.selected(), selected);
    QCOMPARE(window.currentProfile(), selected);
    // The store must hold the same names in the same order as the list, so a deletion reaches
    // both.
    QCOMPARE(f.registry->listSubkeys(root), std::optional(listed));
    QCOMPARE(window.st_8->text(), answer == 2 ? u"提示: 之前"_s : u"提示:"_s);
}

void TestManagerActions::deleteWithEmptyListDoesNothing()
{
    Fixture f;
    // The key has a value but no subkeys. The list is therefore empty although the key exists, and
    // the value must survive the click.
    f.store("\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA]\n\"Kept\"=\"yes\"\n");
    const QByteArray before = f.box.readFile(u"registry.reg"_s);
    tethra::w_tethra &window = f.open();
    window.cb_5->click();
    QVERIFY(f.dialogs.boxes().isEmpty());
    QCOMPARE(f.box.readFile(u"registry.reg"_s), before);

    // The only profile deleted: the form starts over, the status stays.
    f.store(profile("Only", "Sybase", "syb01", "erp"));
    tethra::w_tethra &again = f.open();
    again.st_11->setText(u"erp"_s);
    f.dialogs.answerBox(1);
    again.cb_5->click();
    QCOMPARE(f.listed(), QStringList());
    QCOMPARE(f.form(), (QStringList{u"SQL"_s, u""_s, u""_s, u""_s, u""_s}));
    QCOMPARE(again.st_11->text(), u"erp"_s);
    // An optional holding an empty list means that the key can still be read and has no profiles
    // left; a missing result would not compare equal.
    QCOMPARE(f.registry->listSubkeys(root), std::optional(QStringList()));
    again.cb_5->click(); // nothing left: no question
    // Counts the boxes since the start: the one question came from the first deletion and the
    // second click added none.
    QCOMPARE(f.dialogs.boxes().size(), 1);
}

void TestManagerActions::deleteFailureIsReported()
{
    Fixture f;
    f.store(profile("Test", "SQL"));
    tethra::w_tethra &window = f.open();
    // The store can no longer be replaced: its folder is read-only, for
    // root too once the file is a folder.
    QVERIFY(QFile::remove(f.box.store()));
    // A folder with the file's own name stands in its place, so writing the store has to fail
    // whoever runs the test.
    QVERIFY(QDir().mkpath(f.box.store()));
    // Two answers are needed: Yes to the question, then OK to the report of the failure.
    f.dialogs.answerBox(1);
    f.dialogs.answerBox(1);
    window.cb_5->click();
    QCOMPARE(f.dialogs.boxes().size(), 2);
    const Box failed = f.dialogs.boxes().back();
    QCOMPARE(failed.icon, Icon::StopSign);
    // Only the start is compared, because the reason that follows comes from the failed file
    // operation.
    QVERIFY2(failed.text.startsWith(u"数据库连接 Test 删除失败: "_s), qPrintable(failed.text));
    // The name leaves the list even though the store could not be rewritten.
    QCOMPARE(f.listed(), QStringList());
}

void TestManagerActions::chooseServerType()
{
    Fixture f;
    f.store(profile("Stored", "Sybase", "syb01", "erp") + profile("Demo", "ODBC", "", "DEMO"));
    tethra::w_tethra &window = f.open();
    QVERIFY(f.show());
    window.st_11->setText(u"name"_s);
    window.st_8->setText(u"提示: 之前"_s);
    // Choosing a type sets the user and password to that type's defaults and keeps the server and
    // database names.
    choose(window, u"FireBird"_s);
    QCOMPARE(f.form(), (QStringList{u"FireBird"_s, u"sysdba"_s, u"fbsecret"_s, u"syb01"_s, u"erp"_s}));
    // The database name found by an earlier test is cleared, as it no longer belongs to the chosen
    // type, while the status line is left alone.
    QCOMPARE(window.st_11->text(), QString());
    QCOMPARE(window.st_8->text(), u"提示: 之前"_s);
    choose(window, u"SQL"_s);
    QCOMPARE(f.form(), (QStringList{u"SQL"_s, u""_s, u""_s, u"syb01"_s, u"erp"_s}));
    // A choice changes just the form; the stored type stays Sybase until the profile is saved.
    QVERIFY(f.registry->getString(root + u"Stored"_s, u"Server_Type"_s) == u"Sybase"_s);

    // Loading a profile runs none of this: its own user and password show.
    window.plb_1->setCurrentRow(1);
    // A type choice would have replaced sa and pw1. Their presence shows that setting the box
    // while loading does not count as a choice.
    QCOMPARE(f.form(), (QStringList{u"ODBC"_s, u"sa"_s, u"pw1"_s, u""_s, u"DEMO"_s}));
    QVERIFY(!window.sle_dbsrvname->isVisible());
    // The server field was hidden for ODBC and must come back for a type that connects to a server
    // by name.
    choose(window, u"JPostgreSQL"_s);
    QVERIFY(window.sle_dbsrvname->isVisible());
    QVERIFY(window.st_7->isVisible());
}

QTEST_MAIN(TestManagerActions)
#include "tst_manager_actions.moc"
