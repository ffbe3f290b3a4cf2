/*
 * Tests unloading a database, that is, deleting its data source from odbc.ini. Some tests drive
 * the window: a Fixture writes the INI files, opens w_tethra, selects an entry, and clicks the
 * button with the answers to its questions queued beforehand. Others call unloadDataSource
 * directly to check its status and the file it leaves. Answers must be queued before the click,
 * because the boxes are answered while it is being handled.
 */
#include "platform/registry/registry.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"
#include "stowa/unload.h"
#include "stowa/uo_pcb.h"
#include "stowa/w_tethra.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using Box = testsupport::ScriptedDialogs::Box;
using Icon = platform::Dialogs::Icon;
using Buttons = platform::Dialogs::Buttons;

namespace {

const QByteArray drivers = "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";

// The section [sale1] is in lower case while its entry under [ODBC Data Sources] says SALE1, so
// the tests cover matching without regard to case. [other] has a driver but none of the database
// keys, and stands for a data source of another program.
const QByteArray dataSources = "; made by hand\n"
                               "[ODBC Data Sources]\n"
                               "SALE1=SQL Anywhere 9.0\n"
                               "\n"
                               "[sale1]\n"
                               "DatabaseName=SALE1\n"
                               "DatabaseFile=/data/sale1.db\n"
                               "dbTYPE=DB\n"
                               "\n"
                               "[FINANCE]\n"
                               "DatabaseName=FINANCE\n"
                               "Driver=/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so\n"
                               "DatabaseFile=/data/finance.mdb\n"
                               "Database=/data/finance.mdb\n"
                               "dbTYPE=MDB\n"
                               "\n"
                               "[other]\n"
                               "Driver=SQLite3\n";

// The section goes together with the blank line after it. The SALE1 line under [ODBC Data Sources]
// stays, since unloading deletes nothing but the section itself.
const QByteArray withoutSale1 = "; made by hand\n"
                                "[ODBC Data Sources]\n"
                                "SALE1=SQL Anywhere 9.0\n"
                                "\n"
                                "[FINANCE]\n"
                                "DatabaseName=FINANCE\n"
                                "Driver=/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so\n"
                                "DatabaseFile=/data/finance.mdb\n"
                                "Database=/data/finance.mdb\n"
                                "dbTYPE=MDB\n"
                                "\n"
                                "[other]\n"
                                "Driver=SQLite3\n";

const QByteArray withoutFinance = "; made by hand\n"
                                  "[ODBC Data Sources]\n"
                                  "SALE1=SQL Anywhere 9.0\n"
                                  "\n"
                                  "[sale1]\n"
                                  "DatabaseName=SALE1\n"
                                  "DatabaseFile=/data/sale1.db\n"
                                  "dbTYPE=DB\n"
                                  "\n"
                                  "[other]\n"
                                  "Driver=SQLite3\n";

// A window on a fresh sandbox, shown, with a marker in st_8 that only a
// refresh of the list replaces.
struct Fixture
{
    // folder: a database folder offering an unregistered database (ARCHIVE
    // unless told); empty for none.
    explicit Fixture(const QByteArray &odbcIni, const QString &folder = u"archive"_s)
    {
        QVERIFY(box.writeFile(u"odbc/odbcinst.ini"_s, drivers));
        // A null array means that there is no odbc.ini at all.
        if (!odbcIni.isNull())
            QVERIFY(box.writeFile(u"odbc/odbc.ini"_s, odbcIni));
        // For "archive" this writes cwd/archive/archive.ini, which makes the list offer ARCHIVE.
        if (!folder.isEmpty())
            QVERIFY(box.writeFile(u"cwd/"_s + folder + u'/' + folder + u".ini"_s, "[System]\nDBLOC=1\n"));
        // The files have to be in place before the registry and the window are made, so that the
        // list shows them.
        registry = std::make_unique<platform::Registry>();
        settings = std::make_unique<platform::Settings>(u"stowa"_s);
        window = std::make_unique<stowa::w_tethra>(platform::Services{*registry, dialogs, session, *settings});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Selects the entry of plb_1 with this text; an empty text clears the selection.
    void select(const QString &text)
    {
        if (text.isEmpty()) {
            window->plb_1->clearSelection();
            return;
        }
        // Looks for all rows with exactly this text (-1 sets no limit), so the check below fails
        // on a duplicate as well as on an absent entry. The text is the one displayed, SALE1, and
        // not the section name sale1.
        const QModelIndexList found = window->plb_1->model()->match(window->plb_1->model()->index(0, 0),
                                                                    Qt::DisplayRole, text, -1, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        window->plb_1->setCurrentIndex(found.first());
    }

    // Puts the marker into st_8 and clicks the button. Posted events are delivered before
    // returning, so work the click has queued is done when a test compares.
    void unload()
    {
        window->st_8->setText(u"提示: 未刷新"_s);
        QTest::mouseClick(window->uo_2->cb_1, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
    }

    // Gives each entry as text, colon, picture number: "SALE1:1" is a registered database,
    // "ARCHIVE:2" one that is merely offered by a folder.
    QStringList plb_1() const
    {
        QStringList out;
        for (int row = 0; row < window->plb_1->model()->rowCount(); ++row) {
            const QModelIndex item = window->plb_1->model()->index(row, 0);
            out << item.data().toString() + u':' + item.data(Qt::UserRole).toString();
        }
        return out;
    }

    // The order of members matters: they are destroyed from the last to the first, so the window
    // goes before the services it was given, and the sandbox goes last.
    testsupport::Sandbox box;
    testsupport::ScriptedDialogs dialogs;
    platform::Session session;
    std::unique_ptr<platform::Registry> registry;
    std::unique_ptr<platform::Settings> settings;
    std::unique_ptr<stowa::w_tethra> window;
};

// The Yes/No box of both questions; the scripted answer 1 means Yes and 2 means No.
Box question(const QString &text)
{
    return Box{u"提示"_s, text, Icon::Question, Buttons::YesNo};
}

} // namespace

class TestUnload : public QObject
{
    Q_OBJECT

private slots:
    void anotherProgramsDataSourceIsAskedFor_data();
    void anotherProgramsDataSourceIsAskedFor();
    void unload_data();
    void unload();
    void missingDataSourceSaysSo();
    void nonAsciiName();
    void failingDeletion();
    void keysOnly_data();
    void keysOnly();
    void reservedSectionsStay_data();
    void reservedSectionsStay();
};

// The st_8 column tells whether the list was refreshed: a plain "提示:" means it was, the marker
// text means it was not.
void TestUnload::unload_data()
{
    QTest::addColumn<QByteArray>("odbcIni");
    QTest::addColumn<QString>("selected"); // empty: nothing selected
    QTest::addColumn<int>("answer"); // 0: no question expected
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<QByteArray>("odbcIniAfter");
    QTest::addColumn<QStringList>("plb_1");
    QTest::addColumn<QString>("st_8");

    // The full list for dataSources. [other] does not appear, as no database folder carries its
    // name here.
    const QStringList all{u"FINANCE:1"_s, u"SALE1:1"_s, u"ARCHIVE:2"_s};
    QTest::newRow("yes removes the data source, its key spelled in lower case")
        << dataSources << u"SALE1"_s << 1 << QList<Box>{question(u"是否要卸载数据库 SALE1 ?"_s)} << withoutSale1
        << QStringList{u"FINANCE:1"_s, u"ARCHIVE:2"_s} << u"提示:"_s;
    QTest::newRow("yes removes an Access data source")
        << dataSources << u"FINANCE"_s << 1 << QList<Box>{question(u"是否要卸载数据库 FINANCE ?"_s)}
        << withoutFinance << QStringList{u"SALE1:1"_s, u"ARCHIVE:2"_s} << u"提示:"_s;
    // After No the marker must still be there: the list is not even read again.
    QTest::newRow("no changes nothing")
        << dataSources << u"SALE1"_s << 2 << QList<Box>{question(u"是否要卸载数据库 SALE1 ?"_s)} << dataSources
        << all << u"提示: 未刷新"_s;
    // The folder offers ARCHIVE, but odbc.ini has no such section. The user is asked first and
    // then told of the failure, and the list is refreshed although nothing was deleted.
    QTest::newRow("an unregistered database says there is nothing to unload")
        << dataSources << u"ARCHIVE"_s << 1
        << QList<Box>{question(u"是否要卸载数据库 ARCHIVE ?"_s),
                      Box{u"提示"_s, u"数据库 ARCHIVE 卸载失败: 数据源 ARCHIVE 不存在"_s, Icon::StopSign, Buttons::Ok}}
        << dataSources << all << u"提示:"_s;
    // Without a selection the click does nothing: no question, no refresh.
    QTest::newRow("selection cleared") << dataSources << u""_s << 0 << QList<Box>{} << dataSources << all
                                       << u"提示: 未刷新"_s;
    QTest::newRow("empty list") << QByteArray() << u""_s << 0 << QList<Box>{} << QByteArray() << QStringList{}
                                << u"提示: 未刷新"_s;
}

// An unknown name must give a failed status with a reason, and must not rewrite the file.
void TestUnload::missingDataSourceSaysSo()
{
    testsupport::Sandbox box;
    QVERIFY(box.writeFile(u"odbc/odbc.ini"_s, dataSources));
    platform::Registry registry;
    const platform::Status status = stowa::unloadDataSource(registry, u"NOWHERE"_s);
    QVERIFY(!status.ok());
    QCOMPARE(status.reason(), u"数据源 NOWHERE 不存在"_s);
    QCOMPARE(box.readFile(u"odbc/odbc.ini"_s), dataSources);
}

// The list shows a full-width name upper-cased; unloading removes the data
// source of the name odbc.ini holds.
void TestUnload::nonAsciiName()
{
    // Full-width letters have upper and lower case too, but outside ASCII, so matching them needs
    // Unicode case rules.
    const QByteArray fullWidth = "[ｓａｌｅ]\nDatabaseName=ｓａｌｅ\nDatabaseFile=/data/ｓａｌｅ.db\ndbTYPE=DB\n";
    Fixture f(dataSources + '\n' + fullWidth, QString());
    f.select(u"ＳＡＬＥ"_s);
    // The path keeps the lower-case spelling of the file; upper case is for display in the list.
    QCOMPARE(f.window->st_2->text(), u"/data/ｓａｌｅ.db"_s);
    f.dialogs.answerBox(1);
    f.unload();
    QCOMPARE(f.dialogs.boxes(), QList<Box>{question(u"是否要卸载数据库 ＳＡＬＥ ?"_s)});
    // The line break added before the section stays, because a section takes along what follows
    // its header, not the blank line ahead of it.
    QCOMPARE(f.box.readFile(u"odbc/odbc.ini"_s), dataSources + '\n');
    QCOMPARE(f.plb_1(), (QStringList{u"FINANCE:1"_s, u"SALE1:1"_s}));
}

void TestUnload::unload()
{
    QFETCH(QByteArray, odbcIni);
    QFETCH(QString, selected);
    QFETCH(int, answer);
    QFETCH(QList<Box>, boxes);
    QFETCH(QByteArray, odbcIniAfter);
    QFETCH(QStringList, plb_1);
    QFETCH(QString, st_8);

    // With no data-source file no folder offers a database either: the list is empty.
    Fixture f(odbcIni, odbcIni.isNull() ? QString() : u"archive"_s);
    f.select(selected);
    // Zero means that no box may appear, so no answer is queued.
    if (answer)
        f.dialogs.answerBox(answer);
    // The first box is the question and has its answer already; every further one needs an OK. For
    // ARCHIVE two boxes are expected, so the loop runs once.
    for (qsizetype told = 1; told < boxes.size(); ++told)
        f.dialogs.answerBox(1);
    f.unload();

    QCOMPARE(f.dialogs.boxes(), boxes);
    QCOMPARE(f.box.readFile(u"odbc/odbc.ini"_s), odbcIniAfter);
    QCOMPARE(f.box.readFile(u"odbc/odbcinst.ini"_s), drivers);
    QCOMPARE(f.plb_1(), plb_1);
    QCOMPARE(f.window->st_8->text(), st_8);
}

// The entry is selected while odbc.ini is still intact; the file is turned into a folder
// afterwards, so the failure comes from the deletion and not from listing.
void TestUnload::failingDeletion()
{
    Fixture f(dataSources);
    f.select(u"SALE1"_s);
    // The data-source file cannot be rewritten once it is a folder.
    QVERIFY(QFile::remove(f.box.odbcIni()));
    QVERIFY(QDir().mkpath(f.box.odbcIni()));
    // The first answer is Yes to the question, the second closes the failure box.
    f.dialogs.answerBox(1);
    f.dialogs.answerBox(1);
    f.unload();

    QCOMPARE(f.dialogs.boxes().size(), 2);
    QCOMPARE(f.dialogs.boxes().at(0), question(u"是否要卸载数据库 SALE1 ?"_s));
    const Box failure = f.dialogs.boxes().at(1);
    QCOMPARE(failure.title, u"提示"_s);
    QCOMPARE(failure.icon, Icon::StopSign);
    QCOMPARE(failure.buttons, Buttons::Ok);
    QCOMPARE(failure.text, u"数据库 SALE1 卸载失败: "_s + f.box.odbcIni() + u" 是文件夹, 不是文件"_s);
    // Refreshed all the same: the data sources can no longer be listed, and
    // then the list stays empty.
    QCOMPARE(f.plb_1(), QStringList{});
}

void TestUnload::keysOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("odbcIniAfter");

    QTest::newRow("a data source of this system") << u"SALE1"_s << withoutSale1;
    // Lower-case "finance" must remove [FINANCE], the reverse of the [sale1] case above.
    QTest::newRow("name in another case") << u"finance"_s << withoutFinance;
}

// Only the data source's own section goes; the list of data sources and the
// driver file keep every line.
void TestUnload::keysOnly()
{
    // Calls unloadDataSource without a window, so no question is involved and the given name
    // decides.
    QFETCH(QString, name);
    QFETCH(QByteArray, odbcIniAfter);

    testsupport::Sandbox box;
    QVERIFY(box.writeFile(u"odbc/odbc.ini"_s, dataSources));
    QVERIFY(box.writeFile(u"odbc/odbcinst.ini"_s, drivers));
    platform::Registry registry;
    const platform::Status status = stowa::unloadDataSource(registry, name);
    QVERIFY2(status.ok(), qPrintable(status.reason()));
    QCOMPARE(box.readFile(u"odbc/odbc.ini"_s), odbcIniAfter);
    QCOMPARE(box.readFile(u"odbc/odbcinst.ini"_s), drivers);
}

void TestUnload::reservedSectionsStay_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("the list of data sources") << u"ODBC Data Sources"_s;
    QTest::newRow("the default data source, in another case") << u"DEFAULT"_s;
}

// The driver manager's own sections are no data sources to unload.
void TestUnload::reservedSectionsStay()
{
    QFETCH(QString, name);
    testsupport::Sandbox box;
    // Adds [Default] to the sections. The row passes DEFAULT, so the reserved names must be
    // recognised in any letter case; [ODBC Data Sources] is in the file already.
    const QByteArray withDefault = dataSources + "\n[Default]\nDriver=SQLite3\n";
    QVERIFY(box.writeFile(u"odbc/odbc.ini"_s, withDefault));
    platform::Registry registry;
    const platform::Status status = stowa::unloadDataSource(registry, name);
    QVERIFY(!status.ok());
    // The message quotes the name as the caller spelled it, not as the file does.
    QCOMPARE(status.reason(), u"名称 \""_s + name + u"\" 是 ODBC 配置文件中有专门用途的节, 不能用作数据源名称"_s);
    QCOMPARE(box.readFile(u"odbc/odbc.ini"_s), withDefault);
}

// A database folder named like another program's data source lists it with
// picture 2; unloading it deletes that data source only when the user says
// so a second time.
void TestUnload::anotherProgramsDataSourceIsAskedFor_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << 2;
    QTest::newRow("Yes") << 1;
}

void TestUnload::anotherProgramsDataSourceIsAskedFor()
{
    QFETCH(int, answer);
    // The folder "other" bears the name of the section [other], which brings that data source into
    // the list as OTHER.
    Fixture f(dataSources, u"other"_s);
    f.select(u"OTHER"_s);
    // The first question gets Yes in both rows; otherwise the second, whose answer the row varies,
    // would not be asked.
    f.dialogs.answerBox(1);
    f.dialogs.answerBox(answer);
    f.unload();
    QCOMPARE(f.dialogs.boxes(),
             (QList<Box>{question(u"是否要卸载数据库 OTHER ?"_s),
                         question(u"数据源 OTHER 是其他程序的数据源, 不是本程序加载的. 是否仍要卸载它?"_s)}));
    // The file must be unchanged after No and changed after Yes; one comparison covers both rows.
    QCOMPARE(f.box.readFile(u"odbc/odbc.ini"_s) == dataSources, answer == 2);
}

// Needs a full application object, unlike a test without a window, because real widgets are shown
// and clicked.
QTEST_MAIN(TestUnload)
#include "tst_unload.moc"
