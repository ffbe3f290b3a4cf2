/*
 * Runs the three load handlers, uo_6_clicked, uo_5_clicked and uo_1_clicked, with scripted dialogs
 * in place of the user and a Recorder in place of the real registrations, so no data source is
 * registered. The tables give the input, the user's answer and the expected outcome. The test
 * functions queue the dialog answers before they call the handler, then compare the recorded calls
 * and the boxes shown and, where the handler returns one, the Refresh value. A table text may hold
 * "%1" for the sandbox folder, which is known only once the row runs.
 */
#include "stowa/load_flow.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>

#include <algorithm>

using Box = testsupport::ScriptedDialogs::Box;
using Icon = platform::Dialogs::Icon;
using Buttons = platform::Dialogs::Buttons;
using stowa::Refresh;
using namespace Qt::StringLiterals;

namespace {

// Registrations that only note how they were called.
struct Recorder
{
    // One text per call, in call order. The tests compare the whole list, so a second or
    // unexpected call fails a row as surely as a missing one.
    QStringList calls;
    stowa::Registrations routines()
    {
        // The returned callables hold copies of note and through it this Recorder's address, so
        // the Recorder must stay in place until the handler has returned.
        const auto note = [this](const QString &call) { calls.append(call); };
        // Matched to the members of Registrations by position. Several entries take the same two
        // strings, so swapping them would still compile and merely record the wrong name.
        return {
            [note](const QString &n, const QString &f, const QString &t) { note(QStringLiteral("uf_stowa(%1, %2, %3)").arg(n, f, t)); },
            [note](const QString &n, const QString &f) { note(QStringLiteral("uf_mstowa(%1, %2)").arg(n, f)); },
            [note](const QString &n, const QString &f) { note(QStringLiteral("uf_fbstowa(%1, %2)").arg(n, f)); },
            [note](const QString &n) { note(QStringLiteral("uf_mysqlstowa(%1)").arg(n)); },
            [note](const QString &n) { note(QStringLiteral("uf_db2load(%1)").arg(n)); },
            [note](const QString &f, const QString &p) { note(QStringLiteral("wf_stowa(%1, %2)").arg(f, p)); },
            [note](const QString &f, const QString &p) { note(QStringLiteral("wf_mstowa(%1, %2)").arg(f, p)); },
        };
    }
};

const QString reloadQuestion = QStringLiteral("数据库< %1 >已加载, 是否重新加载?");

// Boxes are compared whole, so title, icon and buttons count as much as the text. The name is the
// one the user sees, not the spelling in plb_2: with SALES loaded, choosing Sales.db asks about
// Sales.
Box question(const QString &name)
{
    return {QStringLiteral("提示"), reloadQuestion.arg(name), Icon::Question, Buttons::YesNo};
}

Box stop(const QString &text)
{
    return {QStringLiteral("提示"), text, Icon::StopSign, Buttons::Ok};
}

} // namespace

// Qt Test runs a _data slot first and then its test function once per row. Dialogs and recorder
// are locals there, so no row sees what another left.
class tst_LoadFlow : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
    void chooseShowsItsDialog();
    void load_data();
    void load();
    void chooseLoad_data();
    void chooseLoad();
};

void tst_LoadFlow::choose_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("plb_2");
    QTest::addColumn<int>("answer"); // 0: no question expected
    // Empty means that no registration may be called.
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("refresh");
    const QStringList none;
    // The type reaches the registration upper-cased, while the path keeps the spelling of the
    // chosen file.
    QTest::newRow("lower-case db") << "a.db" << none << 0 << "uf_stowa(a, /d/a.db, DB)" << true;
    QTest::newRow("dbf") << "old.DBF" << none << 0 << "uf_stowa(old, /d/old.DBF, DBF)" << true;
    QTest::newRow("mdb") << "acc.mdb" << none << 0 << "uf_mstowa(acc, /d/acc.mdb)" << true;
    QTest::newRow("fdb") << "fb.Fdb" << none << 0 << "uf_fbstowa(fb, /d/fb.Fdb)" << true;
    // No registration is called although the name ends in .db, and no box explains it, yet the
    // list is still refreshed.
    QTest::newRow("several dots") << "sales.2016.db" << none << 0 << "" << true;
    QTest::newRow("other type") << "notes.txt" << none << 0 << "" << true;
    // Answer 1 is Yes and 2 is No. SALES matches Sales because loaded names are compared without
    // regard to case.
    QTest::newRow("loaded, Yes") << "Sales.db" << QStringList{u"SALES"_s} << 1 << "uf_stowa(Sales, /d/Sales.db, DB)" << true;
    QTest::newRow("loaded, No") << "Sales.db" << QStringList{u"sales"_s} << 2 << "" << false;
    QTest::newRow("prefix of a loaded name") << "Sales.db" << QStringList{u"SALES2"_s} << 0 << "uf_stowa(Sales, /d/Sales.db, DB)" << true;
}

void tst_LoadFlow::choose()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, plb_2);
    QFETCH(int, answer);
    QFETCH(QString, call);
    QFETCH(bool, refresh);
    testsupport::ScriptedDialogs dialogs;
    // Nothing is created under /d, so these rows also show that uo_6_clicked passes a path on
    // without needing the file to exist.
    dialogs.chooseFile(QStringLiteral("/d/") + fileName);
    if (answer)
        dialogs.answerBox(answer);
    Recorder recorder;
    QCOMPARE(stowa::uo_6_clicked(dialogs, plb_2, recorder.routines()), refresh ? Refresh::Yes : Refresh::No);
    QCOMPARE(recorder.calls, call.isEmpty() ? QStringList() : QStringList{call});
    // The question names the part before the first dot, so Sales.db gives Sales.
    const QString name = fileName.left(fileName.indexOf(QLatin1Char('.')));
    QCOMPARE(dialogs.boxes(), answer ? QList<Box>{question(name)} : QList<Box>());
}

void tst_LoadFlow::chooseShowsItsDialog()
{
    testsupport::ScriptedDialogs dialogs;
    dialogs.cancelFile();
    Recorder recorder;
    QCOMPARE(stowa::uo_6_clicked(dialogs, {}, recorder.routines()), Refresh::No);
    QVERIFY(recorder.calls.isEmpty());
    // The extra parentheses keep the commas inside the braces from being read as further arguments
    // of the QCOMPARE macro.
    QCOMPARE(dialogs.fileDialogs().front(),
             (testsupport::ScriptedDialogs::FileDialog{QStringLiteral("请选择数据库文件"), QString(),
                                                       QStringLiteral("数据库文件 (*.MDB;*.FDB;*.DB;*.DBF),*.MDB;*.FDB;*.DB;*.DBF"), QString()}));
}

void tst_LoadFlow::load_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("plb_2");
    QTest::addColumn<QString>("iniText"); // parameter file of the selected name; empty: none
    QTest::addColumn<QStringList>("files"); // made below the sandbox ("prog/..." is gs_dir)
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("message"); // stop message, "%1" is the sandbox
    QTest::addColumn<bool>("refresh");
    const QStringList none;
    const QString sys = QStringLiteral("[System]\nDBTYPE=%1\n");
    QTest::newRow("nothing selected") << "" << none << "" << none << 0 << "" << "" << false;
    // Both files exist, so this row fixes the order of the search. The path is expected as spelled
    // on disk: SALE1 finds sale1.db.
    QTest::newRow("no DBTYPE, .db first") << "SALE1" << none << "" << QStringList{u"prog/vantry/sale1.db"_s, u"prog/vantry/SALE1.mdb"_s} << 0
                                          << "uf_stowa(SALE1, %1/prog/vantry/sale1.db, DB)" << "" << true;
    // A parameter file without DBTYPE counts the same as having no parameter file.
    QTest::newRow("no DBTYPE, then .mdb") << "SALE1" << none << "[System]\nDBLOC=1\n" << QStringList{u"prog/vantry/SALE1.mdb"_s} << 0
                                          << "uf_mstowa(SALE1, %1/prog/vantry/SALE1.mdb)" << "" << true;
    QTest::newRow("no DBTYPE, no file") << "SALE1" << none << "" << none << 0 << ""
                                        << "数据库名称: SALE1\n数据库文件: %1/prog/vantry/SALE1.mdb[db] 不存在, 请确认后再进行加载." << false;
    QTest::newRow("DB looked up upper-case") << "SALE1" << none << sys.arg(u"db"_s) << QStringList{u"prog/vantry/SALE1.DB"_s} << 0
                                             << "uf_stowa(SALE1, %1/prog/vantry/SALE1.DB, DB)" << "" << true;
    // A missing database file leaves the list alone, whereas a missing MySQL folder further down
    // still refreshes it.
    QTest::newRow("DBF file missing") << "SALE1" << none << sys.arg(u"DBF"_s) << none << 0 << ""
                                      << "数据库名称: SALE1\n数据库文件: %1/prog/vantry/SALE1.DBF 不存在, 请确认后再进行加载." << false;
    QTest::newRow("mdb type") << "ACC" << none << sys.arg(u"mdb"_s) << QStringList{u"prog/vantry/acc.MDB"_s} << 0
                              << "uf_mstowa(ACC, %1/prog/vantry/acc.MDB)" << "" << true;
    QTest::newRow("fdb type") << "FB" << none << sys.arg(u"FDB"_s) << QStringList{u"prog/vantry/FB.fdb"_s} << 0
                              << "uf_fbstowa(FB, %1/prog/vantry/FB.fdb)" << "" << true;
    QTest::newRow("MySQL folders") << "SHOP" << none << sys.arg(u"MYSQL"_s) << QStringList{u"cwd/vantry/shop/"_s, u"cwd/vantry/mysql/"_s} << 0
                                   << "uf_mysqlstowa(SHOP)" << "" << true;
    // The shop folder is there and only mysql is missing, so both are required, though the message
    // names just SHOP.
    QTest::newRow("MySQL folder missing, refreshed") << "SHOP" << none << sys.arg(u"mysql"_s) << QStringList{u"cwd/vantry/shop/"_s} << 0 << ""
                                                     << "数据库 vantry/SHOP 不存在." << true;
    QTest::newRow("MySQL under gs_dir does not count") << "SHOP" << none << sys.arg(u"MYSQL"_s)
                                                       << QStringList{u"prog/vantry/shop/"_s, u"prog/vantry/mysql/"_s} << 0 << ""
                                                       << "数据库 vantry/SHOP 不存在." << true;
    QTest::newRow("DB2, nothing checked") << "BIG" << none << sys.arg(u"DB2"_s) << none << 0 << "uf_db2load(BIG)" << "" << true;
    QTest::newRow("unknown type") << "ODD" << none << sys.arg(u"XLS"_s) << none << 0 << "" << "" << true;
    QTest::newRow("loaded, No") << "BIG" << QStringList{u"big"_s} << sys.arg(u"DB2"_s) << none << 2 << "" << "" << false;
    // The call gets big, the registered spelling, while the question shows BIG, the selected one.
    QTest::newRow("loaded, Yes") << "BIG" << QStringList{u"big"_s} << sys.arg(u"DB2"_s) << none << 1 << "uf_db2load(big)" << "" << true;
    // Shown upper-cased with Unicode rules; odbc.ini ignores the case of ASCII letters only.
    QTest::newRow("loaded under its own full-width name") << "ＳＡＬＥ" << QStringList{u"ｓａｌｅ"_s} << sys.arg(u"DB"_s)
                                                          << QStringList{u"prog/vantry/ｓａｌｅ.db"_s} << 1
                                                          << "uf_stowa(ｓａｌｅ, %1/prog/vantry/ｓａｌｅ.db, DB)" << "" << true;
}

void tst_LoadFlow::load()
{
    QFETCH(QString, selected);
    QFETCH(QStringList, plb_2);
    QFETCH(QString, iniText);
    QFETCH(QStringList, files);
    QFETCH(int, answer);
    QFETCH(QString, call);
    QFETCH(QString, message);
    QFETCH(bool, refresh);
    testsupport::Sandbox box;
    // Both markers take the lower-cased name, so SALE1 gets cwd/sale1/sale1.ini and the handler
    // has to find it despite the different case.
    if (!iniText.isEmpty())
        QVERIFY(box.writeFile(QStringLiteral("cwd/%1/%1.ini").arg(selected.toLower()), iniText.toUtf8()));
    // A trailing slash asks for a folder. Other entries become empty files, as just their presence
    // and spelling matter here.
    for (const QString &file : files) {
        if (file.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(box.path(file)));
        else
            QVERIFY(box.writeFile(file, {}));
    }
    testsupport::ScriptedDialogs dialogs;
    // One answer is queued at most, so a row may lead to one box only: the question, the stop
    // message or the notice for an empty selection. The last two have just an Ok button, hence 1.
    if (answer || !message.isEmpty() || selected.isEmpty())
        dialogs.answerBox(answer ? answer : 1);
    Recorder recorder;
    // A listed, registered entry acts on the name its key spells.
    const auto registered = std::find_if(plb_2.begin(), plb_2.end(),
                                         [&](const QString &name) { return name.toUpper() == selected; });
    // With big in plb_2 and BIG selected this gives big; with no match the selected name serves as
    // the data source too.
    const QString dataSource = registered == plb_2.end() ? selected : *registered;
    const Refresh result = stowa::uo_5_clicked(dialogs, selected, dataSource, plb_2, box.path(QStringLiteral("prog")),
                                               recorder.routines());
    QCOMPARE(result, refresh ? Refresh::Yes : Refresh::No);
    QCOMPARE(recorder.calls, call.isEmpty() ? QStringList() : QStringList{call.arg(box.root())});
    QList<Box> expected;
    if (selected.isEmpty())
        expected.append({QStringLiteral("提示"), QStringLiteral("数据库文件不存在或未选择应用数据库."), Icon::Information, Buttons::Ok});
    if (answer)
        expected.append(question(selected));
    // The MySQL messages have no marker, and QString::arg prints a warning when it finds nothing
    // to replace.
    if (!message.isEmpty())
        expected.append(stop(message.contains(QStringLiteral("%1")) ? message.arg(box.root()) : message));
    QCOMPARE(dialogs.boxes(), expected);
}

void tst_LoadFlow::chooseLoad_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("message");
    // The wf_ routines get the full file name with its extension, unlike the uf_ ones, which get
    // the bare name.
    QTest::newRow("db") << "my.db" << true << "wf_stowa(my.db, %1/my.db)" << "";
    QTest::newRow("the type is all after the first dot") << "my.db.db" << true << "" << "不是数据库文件.";
    QTest::newRow("DB") << "A.DB" << true << "wf_stowa(A.DB, %1/A.DB)" << "";
    QTest::newRow("mdb") << "a.mdb" << true << "wf_mstowa(a.mdb, %1/a.mdb)" << "";
    QTest::newRow("MDB") << "a.MDB" << true << "wf_mstowa(a.MDB, %1/a.MDB)" << "";
    // Just the all-lower and all-upper spellings pass here, while uo_6_clicked accepts fb.Fdb.
    QTest::newRow("Db is refused") << "a.Db" << true << "" << "不是数据库文件.";
    QTest::newRow("Mdb is refused") << "a.Mdb" << true << "" << "不是数据库文件.";
    QTest::newRow("missing file") << "gone.db" << false << ""
                                  << "数据库文件名称: gone\n数据库文件位置: %1/gone.db\n数据库加载失败, 请确认数据库文件是否存在, 或者检查参数文件dbdefault.ini中的设置是否正确.";
}

void tst_LoadFlow::chooseLoad()
{
    QFETCH(QString, fileName);
    QFETCH(bool, exists);
    QFETCH(QString, call);
    QFETCH(QString, message);
    testsupport::Sandbox box;
    // The file is really created because uo_1_clicked, unlike uo_6_clicked, reports a missing one.
    if (exists)
        QVERIFY(box.writeFile(fileName, {}));
    testsupport::ScriptedDialogs dialogs;
    dialogs.chooseFile(box.path(fileName));
    if (!message.isEmpty())
        dialogs.answerBox(1);
    Recorder recorder;
    stowa::uo_1_clicked(dialogs, recorder.routines());
    QCOMPARE(recorder.calls, call.isEmpty() ? QStringList() : QStringList{call.arg(box.root())});
    QCOMPARE(dialogs.fileDialogs().front(),
             (testsupport::ScriptedDialogs::FileDialog{QStringLiteral("请选择数据库文件"), QString(),
                                                       QStringLiteral("数据库文件 (*.db | *.mdb),*.*db"), QStringLiteral("./vantry")}));
    // Three outcomes: a load shows no box, a file of another type gets an untitled notice, and a
    // missing file gets the stop box with its full path.
    if (message.isEmpty()) {
        QVERIFY(dialogs.boxes().isEmpty());
    } else if (exists) {
        QCOMPARE(dialogs.boxes(), (QList<Box>{{QString(), message, Icon::Information, Buttons::Ok}}));
    } else {
        QCOMPARE(dialogs.boxes(), QList<Box>{stop(message.arg(box.root()))});
    }
}

// Only a QCoreApplication is created, so the handlers must reach the user through the Dialogs they
// are given; constructing a widget would abort the run.
QTEST_GUILESS_MAIN(tst_LoadFlow)
#include "tst_load_flow.moc"
