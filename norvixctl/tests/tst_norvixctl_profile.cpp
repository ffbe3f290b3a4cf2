/*
 * Checks how the tool's profile commands import, list, export and test database connections, by
 * running it and comparing exit code, messages, JSON and the files left behind. Import reads an
 * INI text and stores the profiles in registry.reg; a FireBird profile also gets a data source in
 * odbc.ini. A sandbox made anew for each test function and data row holds both files, so no test
 * sees another's profiles. Within a test the runs build on each other: a first import sets the
 * state that later imports, listings, exports or connection tests are measured against.
 */
#include "norvixctl/tests/run_norvixctl.h"
#include "tests/support/sandbox.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// PG is written with a comment line above it and spaces around one equals sign, ERP without
// either, so an exact match with twoStored also shows that the parser drops both. Tests that vary
// this text replace "Database=d\n"; the line end keeps the match to PG's line.
const QByteArray twoProfiles = "[ERP]\nServerType=SQL\nUser=sa\nPassword=pw\nServer=db1\nDatabase=erp\n\n"
                               "; the product's reports\n[PG]\nServerType = JPostgreSQL\nUser=sa\nPassword=pw\n"
                               "Server=h:5432\nDatabase=d\n";

// "sa" and "pw" encoded: 5 * (code + 3 * position - 34) per character.
const QByteArray twoStored = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE]\n\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\n\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA]\n\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n\"Server_Type\"=\"SQL\"\n"
                             "\"DB_User\"=\"420345\"\n\"DB_PWD\"=\"405455\"\n\"DB_Server\"=\"db1\"\n\"DB_Name\"=\"erp\"\n\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\PG]\n\"Server_Type\"=\"JPostgreSQL\"\n"
                             "\"DB_User\"=\"420345\"\n\"DB_PWD\"=\"405455\"\n\"DB_Server\"=\"h:5432\"\n\"DB_Name\"=\"d\"\n";

const QByteArray firebird = "[FB]\nServerType=FireBird\nUser=sysdba\nPassword=pemtor\nServer=fbhost\nDatabase=STOCK\n";

// Turns a JSON array of strings into a list that QCOMPARE can print. A missing key or a value that
// is not an array gives an empty list, so the comparison in the caller fails instead of crashing.
QStringList names(const QJsonValue &array)
{
    QStringList result;
    for (const QJsonValue &value : array.toArray())
        result.append(value.toString());
    return result;
}

} // namespace

class TestNorvixctlProfile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refused_data();
    void refused();
    void importTwiceChangesOnce();
    void importWritesOnlyWhatDiffers();
    void importFromStdin();
    void dryRun();
    void firebirdProfileGetsItsDataSource();
    void listAndExport();
    void listWithoutProfiles_data();
    void listWithoutProfiles();
    void test_data();
    void test();

private:
    testsupport::CtlRun import(const QByteArray &file, const QStringList &options = {});
    std::unique_ptr<testsupport::Sandbox> m_box;
};

// Qt Test calls this before each test function and each data row. When a check fails here, the
// test function itself is not run.
void TestNorvixctlProfile::init()
{
    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
}

void TestNorvixctlProfile::cleanup()
{
    m_box.reset();
}

// Writes the text to profiles.ini in the sandbox's working directory, replacing that of an earlier
// call, and imports it by its relative name. --json is passed in each call, so callers can read
// both the messages on stderr and the JSON result; options such as --dry-run go last.
testsupport::CtlRun TestNorvixctlProfile::import(const QByteArray &file, const QStringList &options)
{
    // QVERIFY cannot be used here, because it returns without a value on failure. The caller gets
    // a default CtlRun instead, and its own comparisons have to notice.
    if (!m_box->writeFile(u"cwd/profiles.ini"_s, file))
        return {};
    return testsupport::runNorvixctl(QStringList{u"profile"_s, u"import"_s, u"profiles.ini"_s, u"--json"_s} + options);
}

// The rows fall into two groups: values the tool will not store, reported by profile name, and
// text it cannot parse, reported by file and mostly by line, counted from 1.
void TestNorvixctlProfile::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message"); // %1: the file

    // Digits are allowed characters, so the length alone, 21 against a limit of 20, causes the
    // refusal.
    QTest::newRow("21-character password")
        << "[ERP]\nServerType=SQL\nPassword=123456789012345678901\n"_ba
        << u"数据库连接 ERP: 登陆密码无法保存: 最多20个字符, 只能使用英文字母、数字、空格和常用符号.\n"_s;
    // Two characters are well within the length limit, so here it is the character set that
    // refuses them.
    QTest::newRow("user the codec cannot keep") << "[ERP]\nServerType=SQL\nUser=用户\n"_ba
                                                << u"数据库连接 ERP: 登陆用户无法保存: 最多20个字符, 只能使用英文字母、数字、空格和常用符号.\n"_s;
    QTest::newRow("no server type") << "[ERP]\nUser=sa\n"_ba << u"数据库连接 ERP: 请选择数据库类型.\n"_s;
    // The message lists the available types in a fixed order, so a type added to the tool or moved
    // in its list changes this text.
    QTest::newRow("unknown server type")
        << "[ERP]\nServerType=MySQL\n"_ba
        << u"数据库连接 ERP: 数据库类型 MySQL 不存在; 可用的类型: DB2, FireBird, JFireBird, JMS-SQL, JPostgreSQL, "
           u"Oracle8i, Oracle9i, SQL, SQLOLE, Sybase, SybaseASE12.5, ODBC.\n"_s;
    // The C++ escape stands for one backslash. Profile names become registry key names, as
    // twoStored shows, and there a backslash separates levels.
    QTest::newRow("backslash in the name") << "[A\\B]\nServerType=SQL\n"_ba
                                           << u"数据库连接 A\\B: 数据库连接名称不能包含 \\ 字符.\n"_s;
    // The message names X alone: ERP and PG, though valid and earlier in the file, must not be
    // reported as saved.
    QTest::newRow("a bad one after a good one")
        << twoProfiles + "[X]\nServerType=SQL\nPassword=123456789012345678901\n"
        << u"数据库连接 X: 登陆密码无法保存: 最多20个字符, 只能使用英文字母、数字、空格和常用符号.\n"_s;
    QTest::newRow("unknown key") << "[ERP]\nServerType=SQL\nPort=1433\n"_ba
                                 << u"文件 %1 第 3 行: 未知的键 Port; 可用的键: ServerType, User, Password, Server, Database.\n"_s;
    QTest::newRow("key before any section") << "ServerType=SQL\n"_ba
                                            << u"文件 %1 第 1 行: 键值须在某个 [数据库连接名称] 之下.\n"_s;
    QTest::newRow("line without =") << "[ERP]\nServerType SQL\n"_ba << u"文件 %1 第 2 行: 应为 键=值.\n"_s;
    // Profile names are compared without regard to case. The line reported is that of the second
    // header, and the name is spelled as it stands there.
    QTest::newRow("same profile twice") << "[ERP]\nServerType=SQL\n[erp]\nServerType=SQL\n"_ba
                                        << u"文件 %1 第 3 行: 数据库连接 erp 重复.\n"_s;
    QTest::newRow("same key twice") << "[ERP]\nServerType=SQL\nuser=a\nUser=b\n"_ba
                                    << u"文件 %1 第 4 行: 键 User 重复.\n"_s;
    // In UTF-8 the byte D3 must be followed by one from 80 to BF, and C3 is not. The message gives
    // no line, as the file is refused as a whole.
    QTest::newRow("not UTF-8") << "[ERP]\nServerType=SQL\nUser=\xd3\xc3\n"_ba << u"文件 %1 不是 UTF-8 文本.\n"_s;
}

void TestNorvixctlProfile::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    const testsupport::CtlRun run = import(file);
    // replace() leaves a message without %1 as it is, where arg() would print a warning about the
    // missing placeholder. It changes the string in place, hence the copy.
    QCOMPARE(run.err, QString(message).replace(u"%1"_s, m_box->path(u"cwd/profiles.ini"_s)));
    QCOMPARE(run.exitCode, 1);
    // A refused import must still print its JSON result, with changed present and false.
    QCOMPARE(run.json()[u"changed"_s], QJsonValue(false));
    // Nothing written, not even the good profiles before a bad one.
    QVERIFY(!QFile::exists(m_box->store()));
}

// Importing the same file again must be a no-op that says so: the messages, the changed flag and
// the stored bytes are each checked after both runs.
void TestNorvixctlProfile::importTwiceChangesOnce()
{
    const testsupport::CtlRun first = import(twoProfiles);
    QCOMPARE(first.err, u"数据库连接 ERP 已保存.\n数据库连接 PG 已保存.\n"_s);
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.json()[u"changed"_s], QJsonValue(true));
    // Worked through for DB_User, with positions counted from 1: s is 115, so 5 * (115 + 3 - 34) =
    // 420; a is 97, so 5 * (97 + 6 - 34) = 345; together 420345.
    QCOMPARE(m_box->readFile(u"registry.reg"_s), twoStored);

    const testsupport::CtlRun second = import(twoProfiles);
    QCOMPARE(second.err, u"数据库连接 ERP 未改变.\n数据库连接 PG 未改变.\n"_s);
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.json()[u"changed"_s], QJsonValue(false));
    QCOMPARE(m_box->readFile(u"registry.reg"_s), twoStored);

    // The name is given relative to the working directory but reported with its full path,
    // followed by the system's own error text in English.
    const testsupport::CtlRun missing = testsupport::runNorvixctl({u"profile"_s, u"import"_s, u"none.ini"_s});
    QCOMPARE(missing.exitCode, 1);
    QCOMPARE(missing.err, u"文件 %1 无法读取: No such file or directory\n"_s.arg(m_box->path(u"cwd/none.ini"_s)));
}

void TestNorvixctlProfile::importWritesOnlyWhatDiffers()
{
    QCOMPARE(import(twoProfiles).exitCode, 0);
    // replace() works in place, so it is applied to a copy of the shared constant.
    const testsupport::CtlRun run = import(QByteArray(twoProfiles).replace("Database=d\n", "Database=d2\n"));
    QCOMPARE(run.err, u"数据库连接 ERP 未改变.\n数据库连接 PG 已保存.\n"_s);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(names(run.json()[u"written"_s]), QStringList{u"PG"_s});
    QCOMPARE(names(run.json()[u"unchanged"_s]), QStringList{u"ERP"_s});
    // The closing quote in the pattern keeps the replacement to PG's value d. Everything else in
    // the store, ERP included, must be byte for byte as before.
    QCOMPARE(m_box->readFile(u"registry.reg"_s),
             QByteArray(twoStored).replace("\"DB_Name\"=\"d\"", "\"DB_Name\"=\"d2\""));
}

// A single - as file name makes import read standard input. Messages and stored bytes must be the
// same as for a file.
void TestNorvixctlProfile::importFromStdin()
{
    const testsupport::CtlRun run = testsupport::runNorvixctl({u"profile"_s, u"import"_s, u"-"_s}, twoProfiles);
    QCOMPARE(run.err, u"数据库连接 ERP 已保存.\n数据库连接 PG 已保存.\n"_s);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(m_box->readFile(u"registry.reg"_s), twoStored);
}

void TestNorvixctlProfile::dryRun()
{
    const QStringList dry{u"--dry-run"_s};
    const testsupport::CtlRun first = import(twoProfiles, dry);
    // The order is fixed: one line per profile, then the values each would gain, then the closing
    // notice that nothing was written.
    QCOMPARE(first.err, u"数据库连接 ERP 将保存.\n数据库连接 PG 将保存.\n"
                        u"将添加 数据库连接 ERP: Server_Type, DB_User, DB_PWD, DB_Server, DB_Name\n"
                        u"将添加 数据库连接 PG: Server_Type, DB_User, DB_PWD, DB_Server, DB_Name\n试运行, 未写入.\n"_s);
    QCOMPARE(first.exitCode, 0);
    // In a dry run changed tells what a real run would do, so it is true although the store is not
    // even created.
    QCOMPARE(first.json()[u"changed"_s], QJsonValue(true));
    QCOMPARE(first.json()[u"dryRun"_s], QJsonValue(true));
    QVERIFY(!QFile::exists(m_box->store()));

    // A real import gives the next dry run something to differ from; with DB_Name alone changed,
    // that is the one value it may list.
    QCOMPARE(import(twoProfiles).exitCode, 0);
    const QByteArray changedPg = QByteArray(twoProfiles).replace("Database=d\n", "Database=d2\n");
    const testsupport::CtlRun rewrite = import(changedPg, dry);
    QCOMPARE(rewrite.err, u"数据库连接 ERP 未改变.\n数据库连接 PG 将保存.\n将改写 数据库连接 PG: DB_Name\n试运行, 未写入.\n"_s);
    QCOMPARE(rewrite.json()[u"changed"_s], QJsonValue(true));
    // QJsonObject keeps its keys sorted, so the compact text has action, kind, name, values in
    // this order however the tool printed them.
    QCOMPARE(QJsonDocument(rewrite.json()[u"changes"_s].toArray()).toJson(QJsonDocument::Compact),
             R"([{"action":"rewrite","kind":"profile","name":"PG","values":["DB_Name"]}])"_ba);
    QCOMPARE(m_box->readFile(u"registry.reg"_s), twoStored);

    // The real run reports the same changes, after writing them.
    const testsupport::CtlRun real = import(changedPg);
    QCOMPARE(real.json()[u"changes"_s], rewrite.json()[u"changes"_s]);
    // The key is left out of a real run's result, not set to false.
    QVERIFY(!real.json().contains(u"dryRun"_s));
    const testsupport::CtlRun same = import(changedPg, dry);
    QCOMPARE(same.err, u"数据库连接 ERP 未改变.\n数据库连接 PG 未改变.\n试运行, 未写入.\n"_s);
    QCOMPARE(same.json()[u"changed"_s], QJsonValue(false));
    // An empty array, not a missing key: a missing one would be Undefined and compare unequal.
    QCOMPARE(same.json()[u"changes"_s], QJsonValue(QJsonArray()));
}

void TestNorvixctlProfile::firebirdProfileGetsItsDataSource()
{
    // Empty files are enough for these tests: the import has to find them in the folder, and the
    // data source records their paths.
    for (const char *file : {"cwd/prog/libOdbcFb.so", "cwd/prog/libfbclient.so"})
        QVERIFY(m_box->writeFile(QString::fromLatin1(file), QByteArray()));
    const QStringList inProg{u"--folder"_s, u"prog"_s};

    // Without the driver in the folder its data source cannot be made: the
    // file is imported whole or not at all, so not even ERP is stored.
    const testsupport::CtlRun noDriver = import(twoProfiles + firebird);
    QCOMPARE(noDriver.err, u"数据库引擎文件[ %1/libOdbcFb.so ]不存在.\n未保存任何数据库连接.\n"_s.arg(m_box->currentDir()));
    QCOMPARE(noDriver.exitCode, 1);
    QVERIFY(!QFile::exists(m_box->odbcIni()));
    QVERIFY(!QFile::exists(m_box->store()));

    const testsupport::CtlRun first = import(firebird, inProg);
    QCOMPARE(first.err, u"数据库连接 FB 已保存.\n"_s);
    QCOMPARE(first.exitCode, 0);
    const QByteArray odbcIni = m_box->readFile(u"odbc/odbc.ini"_s);
    // The section is named after the profile's Database, STOCK, not after the profile, FB. Dbname
    // joins server and database with a colon: fbhost and STOCK give fbhost:STOCK.
    QVERIFY(odbcIni.startsWith("[STOCK]\nClient=" + m_box->currentDir().toUtf8() + "/prog/libfbclient.so\nDriver="
                               + m_box->currentDir().toUtf8() + "/prog/libOdbcFb.so\nDbname=fbhost:STOCK\n"));
    QVERIFY(odbcIni.contains("[ODBC Data Sources]\nSTOCK=Firebird/InterBase(r) driver\n"));

    const testsupport::CtlRun second = import(firebird, inProg);
    QCOMPARE(second.err, u"数据库连接 FB 未改变.\n"_s);
    QCOMPARE(second.json()[u"changed"_s], QJsonValue(false));

    // The profile is as it was, its data source is gone: only that is made again.
    QVERIFY(QFile::remove(m_box->odbcIni()));
    const testsupport::CtlRun again = import(firebird, inProg);
    QCOMPARE(again.err, u"数据库连接 FB 已保存.\n"_s);
    QCOMPARE(again.json()[u"changed"_s], QJsonValue(true));
    // The data source made again must equal the first one byte for byte.
    QCOMPARE(m_box->readFile(u"odbc/odbc.ini"_s), odbcIni);
}

void TestNorvixctlProfile::listAndExport()
{
    QCOMPARE(import(twoProfiles).exitCode, 0);
    const testsupport::CtlRun list = testsupport::runNorvixctl({u"profile"_s, u"list"_s});
    // Tab-separated columns: name, type, user, server, database. The password has no column.
    QCOMPARE(list.out, u"ERP\tSQL\tsa\tdb1\terp\nPG\tJPostgreSQL\tsa\th:5432\td\n"_s);
    QCOMPARE(list.exitCode, 0);

    // An older file that others could read is replaced by one they cannot.
    QVERIFY(m_box->writeFile(u"cwd/out.ini"_s, "old"));
    QVERIFY(QFile::setPermissions(m_box->path(u"cwd/out.ini"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    const QStringList exportOut{u"profile"_s, u"export"_s, u"out.ini"_s, u"--json"_s};
    const testsupport::CtlRun first = testsupport::runNorvixctl(exportOut);
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.json()[u"changed"_s], QJsonValue(true));
    // Export writes its own plain form: no spaces around the equals sign, no comment lines, and a
    // blank line after each profile, the last one too.
    QCOMPARE(m_box->readFile(u"cwd/out.ini"_s),
             "[ERP]\nServerType=SQL\nUser=sa\nPassword=pw\nServer=db1\nDatabase=erp\n\n"
             "[PG]\nServerType=JPostgreSQL\nUser=sa\nPassword=pw\nServer=h:5432\nDatabase=d\n\n"_ba);
    struct stat st {};
    QCOMPARE(::stat(m_box->path(u"cwd/out.ini"_s).toLocal8Bit().constData(), &st), 0);
    // The mask drops the file type bits and keeps the permission bits with setuid, setgid and
    // sticky. The unsigned literal matches the type of the left side, as QCOMPARE needs both to be
    // the same.
    QCOMPARE(st.st_mode & 07777, 0600u);

    const testsupport::CtlRun second = testsupport::runNorvixctl(exportOut);
    QCOMPARE(second.exitCode, 0);
    // Export compares before it writes: a file that already holds these profiles is reported as
    // unchanged.
    QCOMPARE(second.json()[u"changed"_s], QJsonValue(false));
    QCOMPARE(second.err, u"文件 %1 已是这些数据库连接, 未改变.\n"_s.arg(m_box->path(u"cwd/out.ini"_s)));

    // What export writes, import takes back as it is.
    const testsupport::CtlRun back = testsupport::runNorvixctl({u"profile"_s, u"import"_s, u"out.ini"_s});
    QCOMPARE(back.err, u"数据库连接 ERP 未改变.\n数据库连接 PG 未改变.\n"_s);
    QCOMPARE(back.exitCode, 0);
}

// No profile key is an empty list; a store that cannot be read is a failure.
void TestNorvixctlProfile::listWithoutProfiles_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    // A valid store with a key beside the profiles' branch but none in it: success, with a notice
    // on stderr.
    QTest::newRow("only the product's keys")
        << "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models\\SALE_man]\n"
           "\"Appname\"=\"销售\"\n"_ba
        << 0 << u"没有数据库连接.\n"_s;
    QTest::newRow("a store that cannot be parsed")
        << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n"_ba << 1
        << u"无法读取数据库连接: %1 无法使用: 注册表存储文件第 1 行不是文件头 \"Windows Registry Editor Version 5.00\"\n"_s;
}

void TestNorvixctlProfile::listWithoutProfiles()
{
    QFETCH(QByteArray, store);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QVERIFY(m_box->writeFile(u"registry.reg"_s, store));
    const testsupport::CtlRun list = testsupport::runNorvixctl({u"profile"_s, u"list"_s});
    QCOMPARE(list.out, QString());
    // arg() is called just for the row with a placeholder, since it warns when there is none.
    QCOMPARE(list.err, err.contains(u"%1"_s) ? err.arg(m_box->store()) : err);
    QCOMPARE(list.exitCode, exitCode);
    // The empty list, not a missing one; none at all when the store is unreadable.
    const testsupport::CtlRun json = testsupport::runNorvixctl({u"profile"_s, u"list"_s, u"--json"_s});
    // QJsonObject::value() gives Undefined for a missing key, which is how the two outcomes are
    // told apart.
    QCOMPARE(json.json().value(u"profiles"_s), exitCode == 0 ? QJsonValue(QJsonArray()) : QJsonValue(QJsonValue::Undefined));
}

// The rows go from a full answer to three failures at different stages: database reached but
// without the expected table, data source missing, profile missing.
void TestNorvixctlProfile::test_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errStart");

    // Asked for in lower case; the message uses the stored spelling, DEMO.
    QTest::newRow("answers") << u"demo"_s << 0 << u"数据库名称: 演示数据库\n数据库版本号: 6.0\n"_s
                             << u"提示: DEMO 数据库连接成功.\n"_s;
    QTest::newRow("no information table") << u"BARE"_s << 1 << QString()
                                          << u"提示: BARE 数据库未安装norvix应用模块.\n"_s;
    QTest::newRow("no such data source") << u"GONE"_s << 1 << QString()
                                         << u"GONE 数据库连接失败, 请更改数据库连接参数后重试.\n"_s;
    QTest::newRow("no such profile") << u"NOPE"_s << 1 << QString() << u"数据库连接 NOPE 不存在.\n"_s;
}

void TestNorvixctlProfile::test()
{
    QFETCH(QString, name);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, errStart);
    const QString demo = m_box->path(u"demo.db"_s);
    const QString bare = m_box->path(u"bare.db"_s);
    // execute() returns the exit code, or a negative number when sqlite3 cannot be started or
    // crashes, so comparing with 0 catches a missing program as well.
    QCOMPARE(QProcess::execute(u"sqlite3"_s, {demo, u"create table sys_dbinfo (db_version text, db_name text);"
                                                    u"insert into sys_dbinfo values ('6.0', '演示数据库');"_s}),
             0);
    QCOMPARE(QProcess::execute(u"sqlite3"_s, {bare, u"create table other (x int);"_s}), 0);
    QVERIFY(m_box->writeFile(u"odbc/odbcinst.ini"_s, "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"));
    // The section names must match the Database values of the profiles imported below. GONE is
    // left out on purpose, for the row that needs a missing data source.
    QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s, "[DEMO]\nDriver=SQLite3\nDatabase=" + demo.toUtf8()
                                                     + "\n[BARE]\nDriver=SQLite3\nDatabase=" + bare.toUtf8() + "\n"));
    // For the type ODBC, Database holds the data source name. Import accepts GONE although
    // odbc.ini has no such section; the lack shows when the connection is tested.
    QCOMPARE(import("[DEMO]\nServerType=ODBC\nDatabase=DEMO\n[BARE]\nServerType=ODBC\nDatabase=BARE\n"
                    "[GONE]\nServerType=ODBC\nDatabase=GONE\n")
                 .exitCode,
             0);
    const testsupport::CtlRun run = testsupport::runNorvixctl({u"profile"_s, u"test"_s, name});
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, out);
    // Just the start is compared, so further text after it, such as a driver's own error, does not
    // matter. On failure the actual stderr is printed.
    QVERIFY2(run.err.startsWith(errStart), qPrintable(run.err));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestNorvixctlProfile)
#include "tst_norvixctl_profile.moc"
