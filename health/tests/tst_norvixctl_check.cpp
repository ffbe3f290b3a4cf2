#include "norvixctl/tests/run_norvixctl.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/session.h"
#include "tests/support/sandbox.h"
#include "tests/support/servers.h"

#include <QJsonArray>
#include <QProcess>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString sqliteDriver = u"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"_s;

// A socket on 127.0.0.1 that listens and never accepts: the kernel takes the
// connection, no one ever answers. closeNow: a port where nothing listens.
struct Listener
{
    int fd = -1;
    int port = 0;
    explicit Listener(bool closeNow)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), size) != 0 || ::listen(fd, 8) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) != 0)
            return;
        port = ntohs(a.sin_port);
        if (closeNow)
            ::close(std::exchange(fd, -1));
    }
    ~Listener()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

class TestNorvixctlCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void entry_data();
    void entry();
    void onlyTheNamedOnes();
    void tableAndFiles();

private:
    QString expand(QString text) const;
    void preparePostgres();

    std::unique_ptr<testsupport::Sandbox> m_box;
    std::unique_ptr<Listener> m_silent;
    std::unique_ptr<Listener> m_closed;
    testsupport::CtlRun m_run;
    QJsonObject m_document;
};

QString TestNorvixctlCheck::expand(QString text) const
{
    return text.replace(u"{odbc}"_s, m_box->odbcDir())
        .replace(u"{cwd}"_s, m_box->currentDir())
        .replace(u"{store}"_s, m_box->store())
        .replace(u"{needs}"_s, QStringLiteral(NEEDS_LIBRARY))
        .replace(u"{needed}"_s, QStringLiteral(NEEDED_LIBRARY))
        .replace(u"{hangs}"_s, QStringLiteral(HANGS_LIBRARY))
        .replace(u"{silent}"_s, QString::number(m_silent->port))
        .replace(u"{closed}"_s, QString::number(m_closed->port))
        .replace(u"{pgport}"_s, qEnvironmentVariable("NORVIX_PG_PORT"));
}

// The product's information table in the test database, as the manager's
// own end-to-end test makes it.
void TestNorvixctlCheck::preparePostgres()
{
    platform::Session admin;
    admin.properties.dbms = u"ODBC"_s;
    admin.properties.dbParm = u"ConnectString='DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=%2;UID=%3;PWD=%4'"_s
                                  .arg(qEnvironmentVariable("NORVIX_PG_PORT"), qEnvironmentVariable("NORVIX_PG_DB"),
                                       qEnvironmentVariable("NORVIX_PG_USER"),
                                       platform::connectionValue(qEnvironmentVariable("NORVIX_PG_PASSWORD")).replace(u"'"_s, u"''"_s));
    admin.connect();
    QCOMPARE(admin.sqlErrText(), QString());
    QCOMPARE(testsupport::makeProductInfoTable(admin), QString());
    admin.disconnect();
}

void TestNorvixctlCheck::initTestCase()
{
    NORVIX_REQUIRE_SERVER("NORVIX_PG_PORT", "NORVIX_PG_USER", "NORVIX_PG_PASSWORD", "NORVIX_PG_DB");
    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
    m_silent = std::make_unique<Listener>(false);
    m_closed = std::make_unique<Listener>(true);
    QVERIFY(m_silent->port && m_closed->port);
    // One deadline for each entry, ample for a loaded machine: only the
    // silent server waits it out.
    for (const char *tool : {"config/norvix/stowa.ini", "config/norvix/tethra.ini"})
        QVERIFY(m_box->writeFile(QString::fromLatin1(tool), "[session]\nloginTimeoutSeconds=20\n"));
    QVERIFY(m_box->writeFile(u"odbc/odbcinst.ini"_s,
                             expand(u"[SQLite3]\nDriver=%1\n[Gone]\nDriver={cwd}/libgone.so\n"
                                    u"[PostgreSQL Unicode]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n"_s
                                        .arg(sqliteDriver))
                                 .toUtf8()));
    QCOMPARE(QProcess::execute(u"sqlite3"_s, {m_box->path(u"cwd/good.db"_s),
                                              u"create table sys_sysinfo (db_name text, db_mdbversion text);"
                                              u"insert into sys_sysinfo values ('GOOD', '9.0.2');"_s}),
             0);
    QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s,
                             expand(u"[GOOD]\nDriver=SQLite3\nDatabase={cwd}/good.db\nDatabaseName=GOOD\n"
                                    u"[NOENTRY]\nDriver=Unknown Driver\nDatabase={cwd}/good.db\n"
                                    u"[GONE]\nDriver=Gone\nDatabase={cwd}/good.db\n"
                                    u"[NEEDS]\nDriver={needs}\nDatabase={cwd}/good.db\n"
                                    u"[NOENTRIES]\nDriver={needed}\nDatabase={cwd}/good.db\n"
                                    u"[NOFILE]\nDriver=SQLite3\nDatabase={cwd}/missing.db\nDatabaseName=NOFILE\n"
                                    u"[CLOSED]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort={closed}\nDatabase=d\n"
                                    u"[SILENT]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort={silent}\nDatabase=d\n"
                                    u"[HANGS]\nDriver={hangs}\nDatabase={cwd}/good.db\n"_s)
                                 .toUtf8()));
    preparePostgres();
    const QByteArray profiles = "[PG]\nServerType=JPostgreSQL\nUser=" + qgetenv("NORVIX_PG_USER") + "\nPassword="
        + qgetenv("NORVIX_PG_PASSWORD") + "\nServer=127.0.0.1:" + qgetenv("NORVIX_PG_PORT")
        + "\nDatabase=" + qgetenv("NORVIX_PG_DB") + "\n";
    QCOMPARE(testsupport::runNorvixctl({u"profile"_s, u"import"_s, u"-"_s}, profiles).exitCode, 0);

    m_run = testsupport::runNorvixctl({u"check"_s, u"--json"_s});
    m_document = m_run.json();
    QCOMPARE(m_run.exitCode, 1);
    // No password in what it says: neither the profile's nor the loader's.
    for (const QString &secret : {qEnvironmentVariable("NORVIX_PG_PASSWORD"), u"pemtor"_s})
        QVERIFY(!m_run.out.contains(secret) && !m_run.err.contains(secret));
}

void TestNorvixctlCheck::cleanupTestCase()
{
    m_box.reset();
}

void TestNorvixctlCheck::entry_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ours");
    QTest::addColumn<QString>("layers"); // those that ran; only the last may fail
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("last"); // the last layer's detail: the problem when it failed

    QTest::newRow("good SQLite data source")
        << u"dsn"_s << u"GOOD"_s << true << u"files driver local connect probe"_s << true
        << u"数据库名称 GOOD, 版本号 9.0.2"_s;
    QTest::newRow("good PostgreSQL profile")
        << u"profile"_s << u"PG"_s << true << u"files driver network connect probe"_s << true
        << u"数据库名称 测试库, 版本号 15.0"_s;
    QTest::newRow("driver name without an entry")
        << u"dsn"_s << u"NOENTRY"_s << false << u"files driver"_s << false
        << u"驱动程序 Unknown Driver 在 {odbc}/odbcinst.ini 中没有条目"_s;
    QTest::newRow("driver entry whose file is gone")
        << u"dsn"_s << u"GONE"_s << false << u"files driver"_s << false << u"驱动程序库 {cwd}/libgone.so 不存在"_s;
    QTest::newRow("driver library whose own library is gone")
        << u"dsn"_s << u"NEEDS"_s << false << u"files driver"_s << false
        << u"驱动程序库无法加载: libneeded.so: cannot open shared object file: No such file or directory"_s;
    QTest::newRow("library without the driver entry points")
        << u"dsn"_s << u"NOENTRIES"_s << false << u"files driver"_s << false
        << u"驱动程序库 {needed} 缺少入口: SQLAllocHandle, SQLConnect, SQLExecDirect, SQLFetch, SQLGetData, "
           u"SQLDisconnect, SQLFreeHandle"_s;
    QTest::newRow("missing database file")
        << u"dsn"_s << u"NOFILE"_s << true << u"files driver local"_s << false << u"{cwd}/missing.db 不存在"_s;
    QTest::newRow("port where nothing listens")
        << u"dsn"_s << u"CLOSED"_s << false << u"files driver network"_s << false
        << u"127.0.0.1 端口 {closed} 不接受连接: Connection refused"_s;
    QTest::newRow("server that never answers")
        << u"dsn"_s << u"SILENT"_s << false << u"files driver network connect"_s << false
        << u"连接失败: SQLSTATE=08001 connection to server at \"127.0.0.1\", port {silent} failed: timeout expired"_s;
    QTest::newRow("driver that ignores its login timeout")
        << u"dsn"_s << u"HANGS"_s << false << u"files driver local connect"_s << false
        << u"在 20 秒内没有结束, 已终止"_s;
}

void TestNorvixctlCheck::entry()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, ours);
    QFETCH(QString, layers);
    QFETCH(bool, ok);
    QFETCH(QString, last);
    QJsonObject found;
    for (const QJsonValue &e : m_document[u"entries"_s].toArray())
        if (e[u"name"_s] == name)
            found = e.toObject();
    QCOMPARE(found[u"kind"_s].toString(), kind);
    QCOMPARE(found[u"ours"_s].toBool(), ours);
    QCOMPARE(found[u"ok"_s], QJsonValue(ok));
    QCOMPARE(found[u"problem"_s], ok ? QJsonValue(QJsonValue::Null) : QJsonValue(expand(last)));
    const QJsonArray checks = found[u"checks"_s].toArray();
    QStringList names;
    for (const QJsonValue &c : checks) {
        names.append(c[u"name"_s].toString());
        QVERIFY(c[u"ms"_s].isDouble());
        QCOMPARE(c[u"ok"_s].toBool(), c != checks.last() || ok);
    }
    QCOMPARE(names.join(u' '), layers);
    QCOMPARE(checks.last()[u"detail"_s].toString(), expand(last));
}

void TestNorvixctlCheck::onlyTheNamedOnes()
{
    const testsupport::CtlRun run = testsupport::runNorvixctl({u"check"_s, u"good"_s, u"PG"_s, u"--json"_s});
    QCOMPARE(run.exitCode, 0);
    QStringList names;
    for (const QJsonValue &e : run.json()[u"entries"_s].toArray())
        names.append(e[u"name"_s].toString());
    QCOMPARE(names, (QStringList{u"GOOD"_s, u"PG"_s}));

    const testsupport::CtlRun unknown = testsupport::runNorvixctl({u"check"_s, u"NOPE"_s, u"--json"_s});
    QCOMPARE(unknown.exitCode, 1);
    QCOMPARE(unknown.json()[u"entries"_s][0][u"problem"_s].toString(),
             expand(u"{odbc}/odbc.ini 中没有数据源 NOPE, 也没有名为 NOPE 的数据库连接"_s));

    QCOMPARE(testsupport::runNorvixctl({u"check"_s, u"--replace"_s}).exitCode, 2);
}

void TestNorvixctlCheck::tableAndFiles()
{
    QCOMPARE(m_document[u"files"_s].toArray(),
             (QJsonArray{QJsonObject{{u"role"_s, u"odbc.ini"_s}, {u"path"_s, expand(u"{odbc}/odbc.ini"_s)},
                                     {u"ok"_s, true}, {u"detail"_s, u"可读, 9 节"_s}},
                         QJsonObject{{u"role"_s, u"odbcinst.ini"_s}, {u"path"_s, expand(u"{odbc}/odbcinst.ini"_s)},
                                     {u"ok"_s, true}, {u"detail"_s, u"可读, 3 节"_s}},
                         QJsonObject{{u"role"_s, u"user odbc.ini"_s}, {u"path"_s, m_box->path(u"home/.odbc.ini"_s)},
                                     {u"ok"_s, true}, {u"detail"_s, u"不存在 (视为空)"_s}},
                         QJsonObject{{u"role"_s, u"machine store"_s}, {u"path"_s, m_box->store()},
                                     {u"ok"_s, true}, {u"detail"_s, u"可读"_s}}}));
    const testsupport::CtlRun run = testsupport::runNorvixctl({u"check"_s, u"GOOD"_s, u"NOFILE"_s});
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.out.split(u'\n');
    QCOMPARE(lines.mid(5, 2), (QStringList{u""_s, u"状态\t类型\t名称\t归属\t用时\t失败的层: 原因 / 结果"_s}));
    QVERIFY2(lines[7].startsWith(u"正常\t数据源\tGOOD\t本工具\t"_s), qPrintable(lines[7]));
    QVERIFY2(lines[7].endsWith(u" ms\t数据库名称 GOOD, 版本号 9.0.2"_s), qPrintable(lines[7]));
    QVERIFY2(lines[8].startsWith(u"失败\t数据源\tNOFILE\t本工具\t"_s), qPrintable(lines[8]));
    QVERIFY2(lines[8].endsWith(expand(u" ms\t本地文件: {cwd}/missing.db 不存在"_s)), qPrintable(lines[8]));
    QCOMPARE(lines.mid(9), (QStringList{u"共 2 项, 1 项失败."_s, u""_s}));
}

QTEST_GUILESS_MAIN(TestNorvixctlCheck)
#include "tst_norvixctl_check.moc"
