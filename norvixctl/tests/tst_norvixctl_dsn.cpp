/*
 * Runs the dsn commands of norvixctl as separate processes against a sandboxed ODBC configuration
 * and compares exit code, output and the resulting odbc.ini. Each data-driven test writes its
 * starting files, runs the command, and checks the result against a table row. Expected texts
 * carry %1 for the sandbox's current folder, which is known only at run time; inCwd() fills it in
 * just before use. init() must have run first, since it creates the sandbox and the files that the
 * load rows name.
 */
#include "norvixctl/tests/run_norvixctl.h"
#include "tests/support/sandbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// What a load of sales.db writes, keys in file order. %1 is the current folder and %2 the program
// folder below it that holds the engine.
const QString loaded = u"[sales]\nDatabaseFile=%1/sales.db\ndbTYPE=DB\nDriver=%1/%2/libdbodbc9.so\nDatabaseName=sales\n"
                       u"AutoStop=Yes\nIntegrated=No\nStart=%1/%2/rteng9 -qi\n"_s;
// A section under the same name but without DatabaseName and dbTYPE; the load rows expect a
// question before it is touched.
const QString foreign = u"[sales]\nDriver=/opt/other/libother.so\nHost=db1\n"_s;

// Identifies the file itself rather than its content: a file replaced by a new one of equal bytes
// has another inode. 0 means that stat failed, for example because the file does not exist.
ino_t inode(const QString &path)
{
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// Holds one sandbox per data row. The commands share no state except through the files in it, so a
// row that needs an earlier load has to run it itself.
class TestNorvixctlDsn : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void load_data();
    void load();
    void list_data();
    void list();
    void listEmpty();
    void show_data();
    void show();
    void unload_data();
    void unload();
    void test_data();
    void test();

private:
    // text with %1 standing for the current folder
    QString inCwd(QString text) const { return text.replace(u"%1"_s, m_box->currentDir()); }
    // Must be set before inCwd() is called, which asks it for the current folder.
    std::unique_ptr<testsupport::Sandbox> m_box;
};

void TestNorvixctlDsn::init()
{
    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
    // Two program folders with the engine stand-ins, one without them.
    for (const char *file : {"cwd/prog/rteng9", "cwd/prog/libdbodbc9.so", "cwd/prog2/rteng9", "cwd/prog2/libdbodbc9.so",
                             "cwd/sales.db", "cwd/notes.txt", "cwd/empty/readme"})
        QVERIFY(m_box->writeFile(QString::fromLatin1(file), QByteArray()));
}

void TestNorvixctlDsn::cleanup()
{
    m_box.reset();
}

// The rows cover the cross of what is already in odbc.ini (nothing, the same load, another load,
// another program's section) with --replace and --dry-run, then the inputs that are refused.
void TestNorvixctlDsn::load_data()
{
    QTest::addColumn<QString>("odbcIni");
    QTest::addColumn<QStringList>("before"); // an earlier load, when not empty
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // The "result" field of the JSON document; empty for rows that are refused before there is a
    // result, as a field that is absent also reads as an empty string.
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("odbcAfter"); // %1 the current folder

    const QStringList fromProg{u"dsn"_s, u"load"_s, u"sales.db"_s, u"--folder"_s, u"prog"_s};
    const QStringList fromProg2{u"dsn"_s, u"load"_s, u"sales.db"_s, u"--folder"_s, u"prog2"_s};
    // The two-argument arg() replaces both markers in one pass, so the "%1" it inserts is not
    // replaced again. "Driver=%1/%2/libdbodbc9.so" becomes "Driver=%1/prog/libdbodbc9.so", and
    // inCwd() can still fill in the folder later.
    const QString inProg = loaded.arg(u"%1"_s, u"prog"_s);
    QTest::newRow("new") << QString() << QStringList() << fromProg << 0 << u"loaded"_s
                         << u"数据库 sales 加载成功.\n"_s << inProg;
    // Repeating a load is not an error: it exits with 0 and leaves the file alone.
    QTest::newRow("again, same values") << QString() << fromProg << fromProg << 0 << u"unchanged"_s
                                        << u"数据库 sales 已加载, 数据源的值相同, 未改变.\n"_s << inProg;
    // The same name from another program folder differs in Driver and Start. Without --replace
    // this is a failure (1) and the first load stays.
    QTest::newRow("again, other values") << QString() << fromProg << fromProg2 << 1 << u"failed"_s
                                         << u"数据源 sales 已存在, 其值与这次加载的不同; 未改变. 要替换它, 请加 --replace.\n"_s
                                         << inProg;
    QTest::newRow("again, other values, --replace")
        << QString() << fromProg << fromProg2 + QStringList{u"--replace"_s} << 0 << u"loaded"_s
        << u"数据库 sales 加载成功.\n"_s << loaded.arg(u"%1"_s, u"prog2"_s);
    // The yes/no question is answered No when nobody watches; question and answer come out as one
    // message.
    QTest::newRow("another program's") << foreign << QStringList() << fromProg << 1 << u"failed"_s
                                        << u"数据源 sales 是其他程序的数据源, 不是本程序加载的. 是否仍要加载到它? "
                                           u"否 (无人确认; 加 --replace 则为是)\n"_s
                                        << foreign;
    // The section is updated, not rewritten: Driver changes in its old place, Host, which the load
    // does not know, survives, and the remaining keys are appended.
    QTest::newRow("another program's, --replace")
        << foreign << QStringList() << fromProg + QStringList{u"--replace"_s} << 0 << u"loaded"_s
        << u"数据源 sales 是其他程序的数据源, 不是本程序加载的. 是否仍要加载到它? 是 (--replace)\n"
           u"数据库 sales 加载成功.\n"_s
        << u"[sales]\nDriver=%1/prog/libdbodbc9.so\nHost=db1\nDatabaseFile=%1/sales.db\ndbTYPE=DB\n"
           u"DatabaseName=sales\nAutoStop=Yes\nIntegrated=No\nStart=%1/prog/rteng9 -qi\n"_s;
    // A dry run reports "loaded" and lists the entries it would add, yet odbc.ini stays empty. The
    // seven keys named are those of the text in loaded.
    QTest::newRow("dry run, new") << QString() << QStringList() << fromProg + QStringList{u"--dry-run"_s} << 0
                                  << u"loaded"_s
                                  << u"数据库 sales 将加载.\n将添加 数据源 sales: DatabaseFile, dbTYPE, Driver, "
                                     u"DatabaseName, AutoStop, Integrated, Start\n"
                                     u"将添加 驱动程序 Adaptive Server Anywhere: Driver, Setup\n"
                                     u"将添加 驱动程序 ODBC Drivers: Adaptive Server Anywhere\n试运行, 未写入.\n"_s
                                  << QString();
    // Only Driver and Start contain the program folder, so going from prog to prog2 lists just
    // these two keys of the data source.
    QTest::newRow("dry run, other values, --replace")
        << QString() << fromProg << fromProg2 + QStringList{u"--replace"_s, u"--dry-run"_s} << 0 << u"loaded"_s
        << u"数据库 sales 将加载.\n将改写 数据源 sales: Driver, Start\n"
           u"将改写 驱动程序 Adaptive Server Anywhere: Driver, Setup\n试运行, 未写入.\n"_s
        << inProg;
    QTest::newRow("dry run, other values") << QString() << fromProg << fromProg2 + QStringList{u"--dry-run"_s} << 1
                                           << u"failed"_s
                                           << u"数据源 sales 已存在, 其值与这次加载的不同; 未改变. 要替换它, 请加 --replace.\n"
                                              u"试运行, 未写入.\n"_s
                                           << inProg;
    // The second replace includes the line end, so it changes "DatabaseName=sales" but not
    // "DatabaseFile=%1/sales.db". QString(inProg) is a copy because replace() works in place and
    // inProg is const.
    QTest::newRow("--name") << QString() << QStringList() << fromProg + QStringList{u"--name"_s, u"销售"_s} << 0
                            << u"loaded"_s << u"数据库 销售 加载成功.\n"_s
                            << QString(inProg).replace(u"sales]"_s, u"销售]"_s).replace(u"=sales\n"_s, u"=销售\n"_s);
    // The command line itself is well formed, so a bad name exits with 1, not with the usage error
    // 2.
    QTest::newRow("name the driver manager refuses")
        << QString() << QStringList() << fromProg + QStringList{u"--name"_s, u"a[b"_s} << 1 << u"failed"_s
        << u"数据源名称 \"a[b\" 无效: 须为1到32个字节(约10个汉字), 首尾不能有空格, 且不能包含 [ ] { } ( ) , ; ? * = ! @ \\ 等字符.\n"_s
        << QString();
    QTest::newRow("no such file") << QString() << QStringList()
                                  << QStringList{u"dsn"_s, u"load"_s, u"none.db"_s, u"--folder"_s, u"prog"_s} << 1
                                  << QString() << u"数据库文件 %1/none.db 不存在.\n"_s << QString();
    // No --folder is given and the current folder holds no engine, yet the message is about the
    // file: its kind is checked before the engine is looked for.
    QTest::newRow("not a database file") << QString() << QStringList()
                                         << QStringList{u"dsn"_s, u"load"_s, u"notes.txt"_s} << 1 << QString()
                                         << u"不是数据库文件.\n"_s << QString();
    // The folder empty exists but holds just a readme, which sets this apart from a --folder that
    // does not exist.
    QTest::newRow("engine missing") << QString() << QStringList()
                                    << QStringList{u"dsn"_s, u"load"_s, u"sales.db"_s, u"--folder"_s, u"empty"_s} << 1
                                    << u"failed"_s
                                    << u"数据库引擎位置: %1/empty\n数据库加载失败, 请确认数据库引擎是否存在.\n"_s
                                    << QString();
}

void TestNorvixctlDsn::load()
{
    QFETCH(QString, odbcIni);
    QFETCH(QStringList, before);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, result);
    QFETCH(QString, messages);
    QFETCH(QString, odbcAfter);
    // An empty odbcIni leaves the file out altogether instead of creating one without content.
    if (!odbcIni.isEmpty())
        QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s, odbcIni.toUtf8()));
    // If the earlier load failed, the row would test a first load instead of a second one, so it
    // stops here.
    if (!before.isEmpty())
        QCOMPARE(testsupport::runNorvixctl(before).exitCode, 0);
    // Taken after the earlier load, whose own write must not count as a change.
    const ino_t inodeBefore = inode(m_box->odbcIni());

    const testsupport::CtlRun run = testsupport::runNorvixctl(arguments + QStringList{u"--json"_s});
    // Messages go to stderr with --json too. Comparing them first lets a failing row show what the
    // program said.
    QCOMPARE(run.err, inCwd(messages));
    QCOMPARE(run.exitCode, exitCode);
    const QJsonObject json = run.json();
    QCOMPARE(json[u"exitCode"_s].toInt(), exitCode);
    // "changed" follows the result, not the disk: a dry run that would load also expects true.
    QCOMPARE(json[u"changed"_s].toBool(), result == u"loaded");
    QCOMPARE(json[u"result"_s].toString(), result);
    QCOMPARE(QString::fromUtf8(m_box->readFile(u"odbc/odbc.ini"_s)), inCwd(odbcAfter));
    // Nothing written: the very same file, not a copy with the same bytes.
    if ((result != u"loaded" || arguments.contains(u"--dry-run"_s)) && inodeBefore != 0)
        QCOMPARE(inode(m_box->odbcIni()), inodeBefore);
}

// All rows see the same files, written by list(); only the folder searched differs. Loaded data
// sources are listed first whatever the folder, then the databases found in it that are not
// loaded.
void TestNorvixctlDsn::list_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("json");

    // "shown" is expected for shop, which is listed as SHOP, but not for DEMO, whose listed form
    // equals its name. The section [erp] has no DatabaseName and is not listed.
    QTest::newRow("current folder") << QStringList() << u"SHOP\t已加载\nDEMO\t已加载\nSALE1\t未加载\n"_s
                                    << uR"([{"loaded":true,"name":"shop","shown":"SHOP"},{"loaded":true,"name":"DEMO"},)"
                                       uR"({"loaded":false,"name":"SALE1"}])"_s;
    QTest::newRow("--folder") << QStringList{u"--folder"_s, u"prog"_s} << u"SHOP\t已加载\nDEMO\t已加载\n"_s
                              << uR"([{"loaded":true,"name":"shop","shown":"SHOP"},{"loaded":true,"name":"DEMO"}])"_s;
    // As the loader's list shows them: "[DB1]" sorts before "[DB]".
    QTest::newRow("a folder's name that begins another")
        << QStringList{u"--folder"_s, u"order"_s} << u"SHOP\t已加载\nDEMO\t已加载\nDB1\t未加载\nDB\t未加载\n"_s
        << uR"([{"loaded":true,"name":"shop","shown":"SHOP"},{"loaded":true,"name":"DEMO"},)"
           uR"({"loaded":false,"name":"DB1"},{"loaded":false,"name":"DB"}])"_s;
}

void TestNorvixctlDsn::list()
{
    QFETCH(QStringList, options);
    QFETCH(QString, out);
    QFETCH(QString, json);
    QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s,
                             "[DEMO]\nDatabaseName=DEMO\n[erp]\nDriver=/opt/x.so\n[shop]\nDatabaseName=shop\n"));
    QVERIFY(m_box->writeFile(u"cwd/sale1/sale1.ini"_s, "[System]\nDBTYPE=DB\nDBLOC=1\n"));
    QVERIFY(m_box->writeFile(u"cwd/prog/shop/shop.ini"_s, "[System]\nDBTYPE=MYSQL\nDBLOC=1\n"));
    QVERIFY(m_box->writeFile(u"cwd/order/DB/DB.ini"_s, "[System]\nDBTYPE=DB\nDBLOC=1\n"));
    // In "[DB1]" and "[DB]" the fourth characters are 1 (0x31) and ] (0x5D), which is why the row
    // for this folder expects DB1 first.
    QVERIFY(m_box->writeFile(u"cwd/order/DB1/DB1.ini"_s, "[System]\nDBTYPE=DB\nDBLOC=1\n"));

    const testsupport::CtlRun plain = testsupport::runNorvixctl(QStringList{u"dsn"_s, u"list"_s} + options);
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(plain.out, out);
    const testsupport::CtlRun run = testsupport::runNorvixctl(QStringList{u"dsn"_s, u"list"_s, u"--json"_s} + options);
    QCOMPARE(run.exitCode, 0);
    // Compared as compact text. QJsonObject keeps its keys sorted, so the expected strings must
    // name loaded, name, shown in that order.
    QCOMPARE(QJsonDocument(run.json()[u"databases"_s].toArray()).toJson(QJsonDocument::Compact), json.toUtf8());
    // Compared with a QJsonValue instead of through toBool(), which would also give false if the
    // field were absent.
    QCOMPARE(run.json()[u"changed"_s], QJsonValue(false));
}

// init() creates program folders but no odbc.ini and no database folders, so there is nothing
// loaded and nothing to find. That is a success with an empty stdout, and the notice goes to
// stderr.
void TestNorvixctlDsn::listEmpty()
{
    const testsupport::CtlRun plain = testsupport::runNorvixctl({u"dsn"_s, u"list"_s});
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(plain.out, QString());
    QCOMPARE(plain.err, u"没有数据源.\n"_s);
    const testsupport::CtlRun run = testsupport::runNorvixctl({u"dsn"_s, u"list"_s, u"--json"_s});
    QCOMPARE(run.exitCode, 0);
    // An empty array and an absent field differ here: the document must still hold "databases".
    QCOMPARE(run.json()[u"databases"_s], QJsonValue(QJsonArray()));
    QCOMPARE(run.json()[u"messages"_s], QJsonValue(QJsonArray{u"没有数据源."_s}));
}

void TestNorvixctlDsn::show_data()
{
    QTest::addColumn<QString>("odbcIni"); // %1 the current folder
    QTest::addColumn<QString>("odbcinstIni"); // empty: none
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // %1 the current folder, %2 the ODBC folder
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("values"); // as JSON

    // Each row's odbc.ini has to contain exactly one section, since the expected text counts one.
    // %3 is settled by the two variants below, %1 and %2 in show().
    const QString read = u"读取的文件: %2/odbc.ini (odbc.ini: 可读, 1 节)\n读取的文件: %2/odbcinst.ini (odbcinst.ini: %3)\n"_s;
    const QString noEntries = QString(read).replace(u"%3"_s, u"不存在 (视为空)"_s);
    const QString oneEntry = QString(read).replace(u"%3"_s, u"可读, 1 节"_s);
    // The name is typed as SALES and finds [sales], and the output uses the spelling of the file.
    // PWD is reported as set without its value.
    QTest::newRow("the loader's")
        << u"[sales]\nDatabaseFile=%1/sales.db\ndbTYPE=DB\nDriver=%1/prog/libdbodbc9.so\nDatabaseName=sales\nPWD=Secret-77\n"_s
        << QString() << u"SALES"_s << 0
        << noEntries
               + u"数据源: sales\n值: DatabaseFile=%1/sales.db\n值: dbTYPE=DB\n值: Driver=%1/prog/libdbodbc9.so\n"
                 u"值: DatabaseName=sales\n值: PWD 已设置\n驱动程序: %1/prog/libdbodbc9.so\n"
                 u"驱动程序库: %1/prog/libdbodbc9.so (存在)\n数据库文件: %1/sales.db (存在)\n"
                 u"本工具的数据源: 是 (DatabaseName=sales, dbTYPE=DB)\n"_s
        << QString()
        << uR"([{"name":"DatabaseFile","value":"%1/sales.db"},{"name":"dbTYPE","value":"DB"},)"
           uR"({"name":"Driver","value":"%1/prog/libdbodbc9.so"},{"name":"DatabaseName","value":"sales"},)"
           uR"({"name":"PWD","set":true}])"_s;
    // The driver is a name, so its library is looked up in odbcinst.ini. Password keys are hidden
    // in any letter case and in the driver entry as well; "password=" with nothing after it counts
    // as not set. Database=erp gives no line about a database file.
    QTest::newRow("another program's, through its driver entry")
        << u"[erp]\nDriver=PG\nServername=db1\nDatabase=erp\npassword=\n"_s
        << u"[PG]\nDriver=/nonexistent/psqlodbcw.so\nPassWord=Secret-78\n"_s << u"erp"_s << 0
        << oneEntry
               + u"数据源: erp\n值: Driver=PG\n值: Servername=db1\n值: Database=erp\n值: password 未设置\n"
                 u"驱动程序: PG\n驱动程序条目: Driver=/nonexistent/psqlodbcw.so\n驱动程序条目: PassWord 已设置\n"
                 u"驱动程序库: /nonexistent/psqlodbcw.so (不存在)\n"
                 u"本工具的数据源: 否 (DatabaseName=(无), dbTYPE=(无))\n"_s
        << QString()
        << uR"([{"name":"Driver","value":"PG"},{"name":"Servername","value":"db1"},{"name":"Database","value":"erp"},)"
           uR"({"name":"password","set":false}])"_s;
    // odbcinst.ini exists but has no section Gone, so the output says so and has no line for a
    // library. Here Database is a path and is checked like a file.
    QTest::newRow("a driver without an entry")
        << u"[x]\nDriver=Gone\nDatabase=%1/none.db\n"_s << u"[PG]\nDriver=/a.so\n"_s << u"x"_s << 0
        << oneEntry
               + u"数据源: x\n值: Driver=Gone\n值: Database=%1/none.db\n驱动程序: Gone\n"
                 u"驱动程序条目: %2/odbcinst.ini 中没有\n数据库文件: %1/none.db (不存在)\n"
                 u"本工具的数据源: 否 (DatabaseName=(无), dbTYPE=(无))\n"_s
        << QString() << uR"([{"name":"Driver","value":"Gone"},{"name":"Database","value":"%1/none.db"}])"_s;
    QTest::newRow("not there") << u"[x]\nDriver=/a.so\n"_s << QString() << u"stock"_s << 1 << noEntries
                               << u"数据源 stock 不存在.\n"_s << QString();
    // The section is in the file, but it is an index and not a data source, so asking for it in
    // any letter case is answered as if it were not there.
    QTest::newRow("the list of data sources") << u"[ODBC Data Sources]\nx=A\n"_s << QString() << u"odbc data sources"_s
                                              << 1 << noEntries << u"数据源 odbc data sources 不存在.\n"_s << QString();
}

void TestNorvixctlDsn::show()
{
    QFETCH(QString, odbcIni);
    QFETCH(QString, odbcinstIni);
    QFETCH(QString, name);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, values);
    // The ini text itself contains %1, because the program checks whether the paths named in it
    // exist.
    QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s, inCwd(odbcIni).toUtf8()));
    if (!odbcinstIni.isEmpty())
        QVERIFY(m_box->writeFile(u"odbc/odbcinst.ini"_s, odbcinstIni.toUtf8()));
    const testsupport::CtlRun plain = testsupport::runNorvixctl({u"dsn"_s, u"show"_s, name});
    QCOMPARE(plain.exitCode, exitCode);
    QCOMPARE(plain.out, inCwd(out).replace(u"%2"_s, m_box->odbcDir()));
    QCOMPARE(plain.err, err);
    const testsupport::CtlRun run = testsupport::runNorvixctl({u"dsn"_s, u"show"_s, name, u"--json"_s});
    QCOMPARE(run.exitCode, exitCode);
    // Searches the whole document, so it also covers the driver entry, which the comparison of
    // "values" below does not look at. It works because the passwords in the rows begin with this
    // word.
    QVERIFY2(!run.out.contains(u"Secret"_s), qPrintable(run.out));
    // Rows for names that are not found leave values empty and end here.
    if (!values.isEmpty())
        QCOMPARE(QString::fromUtf8(QJsonDocument(run.json()[u"values"_s].toArray()).toJson(QJsonDocument::Compact)),
                 inCwd(values));
}

void TestNorvixctlDsn::unload_data()
{
    QTest::addColumn<QString>("odbcIni");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("odbcAfter");

    // One section of the loader's and one of another program, so a row shows both what is removed
    // and that the neighbour stays byte for byte.
    const QString ours = u"[sales]\nDatabaseName=sales\ndbTYPE=DB\n[other]\nDriver=/opt/x.so\n"_s;
    // Found without regard to letter case; the message repeats the name as typed.
    QTest::newRow("the loader's") << ours << QStringList{u"SALES"_s} << 0 << true << u"数据库 SALES 卸载成功.\n"_s
                                  << u"[other]\nDriver=/opt/x.so\n"_s;
    // Unloading what is not there is a success with no change, whereas dsn show exits with 1 for
    // such a name.
    QTest::newRow("not there") << ours << QStringList{u"stock"_s} << 0 << false << u"数据源 stock 不存在, 未改变.\n"_s
                               << ours;
    QTest::newRow("another program's") << ours << QStringList{u"other"_s} << 1 << false
                                       << u"数据源 other 是其他程序的数据源, 不是本程序加载的. 是否仍要卸载它? "
                                          u"否 (无人确认; 加 --replace 则为是)\n"_s
                                       << ours;
    // As with load, changed is true for a dry run that would remove something, although the file
    // is the same afterwards.
    QTest::newRow("dry run") << ours << QStringList{u"SALES"_s, u"--dry-run"_s} << 0 << true
                             << u"数据库 SALES 将卸载.\n将删除 数据源 SALES\n试运行, 未写入.\n"_s << ours;
    QTest::newRow("another program's, --replace")
        << ours << QStringList{u"other"_s, u"--replace"_s} << 0 << true
        << u"数据源 other 是其他程序的数据源, 不是本程序加载的. 是否仍要卸载它? 是 (--replace)\n数据库 other 卸载成功.\n"_s
        << u"[sales]\nDatabaseName=sales\ndbTYPE=DB\n"_s;
    // The reserved name is refused as such, even though the file holds no section of that name; it
    // does not end as the harmless "not there" above.
    QTest::newRow("reserved name") << ours << QStringList{u"ODBC Data Sources"_s} << 1 << false
                                   << u"数据库 ODBC Data Sources 卸载失败: 名称 \"ODBC Data Sources\" 是 ODBC 配置文件中有专门用途的节, 不能用作数据源名称\n"_s << ours;
}

void TestNorvixctlDsn::unload()
{
    QFETCH(QString, odbcIni);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, changed);
    QFETCH(QString, messages);
    QFETCH(QString, odbcAfter);
    QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s, odbcIni.toUtf8()));
    const testsupport::CtlRun run
        = testsupport::runNorvixctl(QStringList{u"dsn"_s, u"unload"_s} + arguments + QStringList{u"--json"_s});
    QCOMPARE(run.err, messages);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.json()[u"changed"_s].toBool(), changed);
    // The whole file is compared, so any change to the remaining section, its order or its line
    // ends fails the row.
    QCOMPARE(QString::fromUtf8(m_box->readFile(u"odbc/odbc.ini"_s)), odbcAfter);
}

void TestNorvixctlDsn::test_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    // Just the beginning of stderr: the failure message of the last row goes on after the bracket
    // with text that is not fixed here.
    QTest::addColumn<QString>("errStart");

    QTest::newRow("answers") << u"demo"_s << 0 << u"数据库名称: 演示数据库\n数据库版本号: 5.6\n"_s
                             << u"提示: demo 数据库连接成功.\n"_s;
    QTest::newRow("not loaded") << u"NOPE"_s << 1 << QString() << u"数据库< NOPE >未加载.\n"_s;
    // The data source exists, unlike NOPE, but its driver library does not, so the failure comes
    // from connecting.
    QTest::newRow("driver missing") << u"BROKEN"_s << 1 << QString()
                                    << u"数据库连接失败, 请重新加载数据库或者联系系统管理员或软件作者("_s;
}

void TestNorvixctlDsn::test()
{
    QFETCH(QString, name);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, errStart);
    const QString database = m_box->path(u"demo.db"_s);
    // Builds a real database with the sqlite3 command-line tool; its one row supplies the name and
    // version that the first data row expects. execute() returns a negative value if the tool
    // cannot be started, so a machine without it fails here.
    QCOMPARE(QProcess::execute(u"sqlite3"_s, {database, u"create table sys_sysinfo (db_name text, db_mdbversion text);"
                                                        u"insert into sys_sysinfo values ('演示数据库', '5.6');"_s}),
             0);
    // The first data row connects through this driver, so the library has to be installed at this
    // path.
    QVERIFY(m_box->writeFile(u"odbc/odbcinst.ini"_s, "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"));
    // The rows ask for demo while the section is [DEMO], so the successful row also covers the
    // lookup without regard to letter case.
    QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s, "[DEMO]\nDriver=SQLite3\nDatabase=" + database.toUtf8()
                                                     + "\nDatabaseName=DEMO\ndbTYPE=DB\n"
                                                       "[BROKEN]\nDriver=/nonexistent/libnone.so\nDatabaseName=BROKEN\n"));
    const testsupport::CtlRun run = testsupport::runNorvixctl({u"dsn"_s, u"test"_s, name});
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, out);
    QVERIFY2(run.err.startsWith(errStart), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestNorvixctlDsn)
#include "tst_norvixctl_dsn.moc"
