/*
 * Builds a small Firebird database in a sandbox with the isql-fb tool, then runs norvixctl's check
 * command on data sources that name it and reads the layers out of the JSON. initTestCase writes
 * the database and the first odbc.ini; the test on a foreign owner copies the database and writes
 * an odbc.ini of its own, so it has to stay behind the one that reads STOCK. The last test needs a
 * running server and takes its address and login from the environment.
 */
#include "norvixctl/tests/run_norvixctl.h"
#include "tests/support/sandbox.h"
#include "tests/support/servers.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

// norvixctl check on Firebird: an FDB data source without its ODBC driver
// still shows its database through Firebird's own client, embedded on a
// file of the sandbox; a "JFireBird" profile takes the usual layers through
// the client to the test server.
class TestNorvixctlCheckFirebird : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dataSourceWithoutItsDriver();
    void usersDatabaseNotOpenedAsRoot();
    void jfirebirdProfile();

private:
    QJsonObject entry(const testsupport::CtlRun &run, const QString &name) const;
    std::unique_ptr<testsupport::Sandbox> m_box;
};

// Returns the first entry of that name, or an empty object, on which the callers' comparisons then
// fail.
QJsonObject TestNorvixctlCheckFirebird::entry(const testsupport::CtlRun &run, const QString &name) const
{
    for (const QJsonValue &e : run.json()[u"entries"_s].toArray())
        if (e[u"name"_s] == name)
            return e.toObject();
    return {};
}

void TestNorvixctlCheckFirebird::initTestCase()
{
    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
    const QString cwd = m_box->currentDir();
    // The loader's database file, made by Firebird's own tool, embedded.
    QProcess isql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The embedded engine keeps its lock files in the directory named by FIREBIRD_LOCK, which must
    // exist before isql starts.
    QVERIFY(QDir().mkpath(m_box->path(u"locks"_s)));
    environment.insert(u"FIREBIRD_LOCK"_s, m_box->path(u"locks"_s));
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s); // Firebird 4's isql reads its input in the locale's encoding
    isql.setProcessEnvironment(environment);
    isql.start(u"isql-fb"_s, {u"-q"_s, u"-ch"_s, u"UTF8"_s});
    // The name in the row is Chinese on purpose of the comparison below: it comes back intact only
    // if the encoding is right from isql's input to the JSON.
    isql.write(u"create database '%1/stock.fdb' user 'SYSDBA' default character set UTF8;\n"
               "create table sys_sysinfo (db_name varchar(40), db_mdbversion varchar(20));\n"
               "insert into sys_sysinfo values ('库存', '9.0.2');\ncommit;\n"_s.arg(cwd).toUtf8());
    // Ends isql's input. Without it isql would wait for more statements, and the wait below, which
    // has no time limit, would not return.
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished(-1));
    // Checked along with the exit code, so that a failed statement shows its message in the test
    // log.
    QCOMPARE(isql.readAllStandardError(), QByteArray());
    QCOMPARE(isql.exitCode(), 0);
    // Can be empty because the data source names its driver by path. That library is never
    // created, which is the fault the tests are about.
    QVERIFY(m_box->writeFile(u"odbc/odbcinst.ini"_s, ""));
    QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s,
                             u"[STOCK]\nDriver=%1/libOdbcFb.so\nDbname=%1/stock.fdb\ndbType=FDB\nDatabaseName=STOCK\n"_s
                                 .arg(cwd)
                                 .toUtf8()));
}

void TestNorvixctlCheckFirebird::dataSourceWithoutItsDriver()
{
    const testsupport::CtlRun run = testsupport::runNorvixctl({u"check"_s, u"STOCK"_s, u"--json"_s});
    QCOMPARE(run.exitCode, 1);
    const QJsonObject stock = entry(run, u"STOCK"_s);
    QCOMPARE(stock[u"ok"_s], QJsonValue(false));
    const QString missing = u"驱动程序库 %1/libOdbcFb.so 不存在"_s.arg(m_box->currentDir());
    QCOMPARE(stock[u"problem"_s].toString(), missing);
    QStringList layers;
    // Puts name, state and detail of each layer into one text, so that a single comparison covers
    // all three.
    for (const QJsonValue &c : stock[u"checks"_s].toArray())
        layers << c[u"name"_s].toString() + u' ' + (c[u"ok"_s].toBool() ? u"ok"_s : u"failed"_s) + u": "_s
                + c[u"detail"_s].toString();
    const QString answered = u"数据库应答, 数据库名称 库存, 版本号 9.0.2; 只缺少 ODBC 驱动程序"_s;
    // The first layer, on the ini files, is left out. The firebird layer runs although the driver
    // layer failed, and its success does not make the entry ok: the problem remains the missing
    // driver.
    QCOMPARE(layers.mid(1), (QStringList{u"driver failed: "_s + missing, u"firebird ok: "_s + answered}));

    const testsupport::CtlRun table = testsupport::runNorvixctl({u"check"_s, u"STOCK"_s});
    // The table has one result cell for each entry, so the failed driver and the database's answer
    // stand together in it.
    QVERIFY2(table.out.contains(u"驱动程序: %1; 数据库 (Firebird 客户端): %2"_s.arg(missing, answered)),
             qPrintable(table.out));
    QVERIFY(!run.out.contains(u"pemtor"_s) && !table.out.contains(u"pemtor"_s));
}

// Root's embedded engine would run the triggers of a database a user made,
// which may create files anywhere.
void TestNorvixctlCheckFirebird::usersDatabaseNotOpenedAsRoot()
{
    // Giving a file to another user takes root as well, so the setup below would fail for anyone
    // else.
    if (::geteuid() != 0)
        QSKIP("only root's engine is refused a user's file");
    const QString cwd = m_box->currentDir();
    QVERIFY(QFile::copy(cwd + u"/stock.fdb"_s, cwd + u"/theirs.fdb"_s));
    // An owner other than uid 0 is enough for the refusal; the content is the same as that of
    // stock.fdb, which root may open.
    QCOMPARE(::chown(QFile::encodeName(cwd + u"/theirs.fdb"_s).constData(), 65534, 65534), 0);
    QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s,
                             u"[THEIRS]\nDriver=%1/libOdbcFb.so\nDbname=%1/theirs.fdb\ndbType=FDB\nDatabaseName=THEIRS\n"_s
                                 .arg(cwd)
                                 .toUtf8()));
    const testsupport::CtlRun run = testsupport::runNorvixctl({u"check"_s, u"THEIRS"_s, u"--json"_s});
    QCOMPARE(run.exitCode, 1);
    const QJsonArray checks = entry(run, u"THEIRS"_s)[u"checks"_s].toArray();
    QCOMPARE(checks.last()[u"name"_s].toString(), u"firebird"_s);
    // The detail is a refusal that gives the reason and advises running the check as the file's
    // owner.
    QCOMPARE(checks.last()[u"detail"_s].toString(),
             u"连接失败: SQLSTATE=28000 以管理员身份不打开数据库文件 %1/theirs.fdb: 不属于 root, 或者 root 以外的用户可以修改它. 请以该文件所有者的身份检查."_s
                 .arg(cwd));
}

void TestNorvixctlCheckFirebird::jfirebirdProfile()
{
    NORVIX_REQUIRE_FIREBIRD();
    const QByteArray profiles = "[FB]\nServerType=JFireBird\nUser=" + qgetenv("NORVIX_FB_USER") + "\nPassword="
        + qgetenv("NORVIX_FB_PASSWORD") + "\nServer=" + qgetenv("NORVIX_FB_HOST") + ':' + qgetenv("NORVIX_FB_PORT")
        + "\nDatabase=" + qgetenv("NORVIX_FB_DB") + "\n";
    QCOMPARE(testsupport::runNorvixctl({u"profile"_s, u"import"_s, u"-"_s}, profiles).exitCode, 0);
    const testsupport::CtlRun run = testsupport::runNorvixctl({u"check"_s, u"FB"_s, u"--json"_s});
    QCOMPARE(run.exitCode, 0);
    QStringList layers;
    for (const QJsonValue &c : entry(run, u"FB"_s)[u"checks"_s].toArray())
        layers << c[u"name"_s].toString();
    // There is no driver layer: the profile goes through Firebird's client, so no ODBC driver is
    // involved.
    QCOMPARE(layers, (QStringList{u"files"_s, u"network"_s, u"connect"_s, u"probe"_s}));
    // The name and version come from the server's database, not from the file made in
    // initTestCase.
    QCOMPARE(entry(run, u"FB"_s)[u"checks"_s].toArray().last()[u"detail"_s].toString(),
             u"数据库名称 测试库, 版本号 V5.1.0"_s);
    QVERIFY(!run.out.contains(qEnvironmentVariable("NORVIX_FB_PASSWORD")));
}

QTEST_GUILESS_MAIN(TestNorvixctlCheckFirebird)
#include "tst_norvixctl_check_firebird.moc"
