/*
 * Runs the norvixctl program's check command against a sandbox of ODBC files, SQLite databases, a
 * PostgreSQL server and two dummy ports, and compares exit codes, JSON and table text. The fixture
 * has to be complete before the first check, because that one run is saved and the per-entry and
 * file tests only read its document. The tests for picked names, usage errors, deadlines, progress
 * and the table start runs of their own on the same sandbox. Expected texts hold placeholders such
 * as {cwd}, filled in by the same function that fills the ini files, so both sides agree on paths
 * and ports.
 */
#include "norvixctl/tests/run_norvixctl.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/session.h"
#include "tests/support/sandbox.h"
#include "tests/support/servers.h"

#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <clocale>
#include <cwchar>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The absolute path of an x86-64 Debian-style library directory. Where the driver is elsewhere,
// the SQLite rows that should succeed fail at the driver layer.
const QString sqliteDriver = u"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"_s;

// A socket on 127.0.0.1 that listens and never accepts: the kernel takes the
// connection, no one ever answers. closeNow: a port where nothing listens.
struct Listener
{
    // -1 means there is nothing to close.
    int fd = -1;
    // Stays 0 when any step of the constructor fails; initTestCase checks for that.
    int port = 0;
    explicit Listener(bool closeNow)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed, so sin_port is 0 and the kernel picks a free port; getsockname then writes the
        // chosen one back into the same struct.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        // A failure leaves port at 0 and the socket to the destructor.
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), size) != 0 || ::listen(fd, 8) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) != 0)
            return;
        port = ntohs(a.sin_port);
        // The port number is kept after the close, so a connection to it is refused. The exchange
        // puts -1 in fd, which keeps the destructor from closing the same number twice.
        if (closeNow)
            ::close(std::exchange(fd, -1));
    }
    ~Listener()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// A table's line cut at runs of two spaces or more: each cell's text and the
// display column it starts at, a Chinese character two columns wide.
struct Cells
{
    // Runs parallel to columns: texts[i] starts at columns[i].
    QStringList texts;
    QList<int> columns;
};

// Walks each line by code points and adds up wcwidth, so "正常  GOOD" gives the texts 正常 and GOOD at
// columns 0 and 6: two characters of width 2, then two spaces. The locale is set first because
// wcwidth depends on LC_CTYPE and gives -1 for Chinese characters in the plain C locale.
QList<Cells> cells(const QStringList &lines)
{
    ::setlocale(LC_CTYPE, "C.UTF-8");
    QList<Cells> out;
    for (const QString &line : lines) {
        Cells row;
        int column = 0;
        const QList<uint> text = line.toUcs4();
        // An empty line gives a row without cells. A line that begins with two spaces gives an
        // empty first cell at column 0.
        for (qsizetype i = 0; i < text.size();) {
            qsizetype end = i;
            // A single space belongs to the cell, as in "12 ms"; only a space followed by another
            // one ends it.
            while (end < text.size() && !(text[end] == ' ' && end + 1 < text.size() && text[end + 1] == ' '))
                ++end;
            row.texts.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(text.constData() + i), end - i));
            row.columns.append(column);
            for (; i < end; ++i)
                column += ::wcwidth(wchar_t(text[i]));
            // Skips the whole run of spaces, so padding of any length counts as one separator but
            // still moves the column on.
            for (; i < text.size() && text[i] == ' '; ++i)
                ++column;
        }
        out.append(row);
    }
    return out;
}

} // namespace

// Qt Test calls initTestCase before the other slots and cleanupTestCase after them, and takes the
// rows for a test from the slot of the same name with _data. The members are filled once in
// initTestCase and shared by the tests, which leave the sandbox's files as they are.
class TestNorvixctlCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void entry_data();
    void entry();
    void picked_data();
    void picked();
    void unknownName();
    void usageError_data();
    void usageError();
    void timeout();
    void progress();
    void tableAndFiles();

private:
    QString expand(QString text) const;
    void preparePostgres();

    // Created before the listeners and before any call of expand, which dereferences all three
    // pointers.
    std::unique_ptr<testsupport::Sandbox> m_box;
    // Its socket has to stay open through the tests: the entry SILENT depends on the kernel still
    // taking connections on this port.
    std::unique_ptr<Listener> m_silent;
    std::unique_ptr<Listener> m_closed;
    // The one run over all entries; its exit code and output are checked in initTestCase.
    testsupport::CtlRun m_run;
    // The JSON of m_run, read by entry and tableAndFiles.
    QJsonObject m_document;
};

// Works on its own copy of the text, one replacement after the other. {version} is not among the
// names and passes through untouched, since entry splits the expected text at it. The three
// library paths are macros that the build has to define.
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
        .replace(u"{pgport}"_s, qEnvironmentVariable("NORVIX_PG_PORT"))
        .replace(u"{pgdb}"_s, qEnvironmentVariable("NORVIX_PG_DB"))
        .replace(u"{pguser}"_s, qEnvironmentVariable("NORVIX_PG_USER"))
        .replace(u"{pgpassword}"_s, qEnvironmentVariable("NORVIX_PG_PASSWORD"));
}

// The product's information table in the test database, as the manager's
// own end-to-end test makes it.
void TestNorvixctlCheck::preparePostgres()
{
    platform::Session admin;
    admin.properties.dbms = u"ODBC"_s;
    // The password goes through connectionValue first, and its single quotes are doubled after
    // that, because the whole connection string stands between single quotes in dbParm: a'b
    // becomes a''b. The four values are filled in by one arg call, so a "%1" inside a password is
    // not taken for a placeholder.
    admin.properties.dbParm = u"ConnectString='DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=%2;UID=%3;PWD=%4'"_s
                                  .arg(qEnvironmentVariable("NORVIX_PG_PORT"), qEnvironmentVariable("NORVIX_PG_DB"),
                                       qEnvironmentVariable("NORVIX_PG_USER"),
                                       platform::connectionValue(qEnvironmentVariable("NORVIX_PG_PASSWORD")).replace(u"'"_s, u"''"_s));
    admin.connect();
    // An empty text is success, here and for makeProductInfoTable; comparing with QString() puts
    // the error itself into the test log.
    QCOMPARE(admin.sqlErrText(), QString());
    QCOMPARE(testsupport::makeProductInfoTable(admin), QString());
    admin.disconnect();
}

void TestNorvixctlCheck::initTestCase()
{
    // Stands first because the steps below read these four variables for the data source, the
    // profile and the product table.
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
    // The argument is filled in before expand runs on the result. Gone points to a file that is
    // never made. The three sections are counted in tableAndFiles, so a new one changes the number
    // expected there.
    QVERIFY(m_box->writeFile(u"odbc/odbcinst.ini"_s,
                             expand(u"[SQLite3]\nDriver=%1\n[Gone]\nDriver={cwd}/libgone.so\n"
                                    u"[PostgreSQL Unicode]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n"_s
                                        .arg(sqliteDriver))
                                 .toUtf8()));
    // The name and version in this row are what the probe of GOOD has to report. execute returns a
    // negative value when sqlite3 cannot be started, so a missing tool fails here as well.
    QCOMPARE(QProcess::execute(u"sqlite3"_s, {m_box->path(u"cwd/good.db"_s),
                                              u"create table sys_sysinfo (db_name text, db_mdbversion text);"
                                              u"insert into sys_sysinfo values ('GOOD', '9.0.2');"_s}),
             0);
    // Another program's database: none of the product's tables.
    QCOMPARE(QProcess::execute(u"sqlite3"_s, {m_box->path(u"cwd/other.db"_s), u"create table ledger (id integer);"_s}), 0);
    // Each section is broken at one chosen layer or not at all; gone.db and missing.db are never
    // created. Of the data sources, those with a DatabaseName key, GOOD and NOFILE, are the ones
    // expected as the tools' own. tableAndFiles expects exactly 12 sections.
    QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s,
                             expand(u"[GOOD]\nDriver=SQLite3\nDatabase={cwd}/good.db\nDatabaseFile={cwd}/good.db\nDatabaseName=GOOD\n"
                                    u"[记账数据]\nDriver=SQLite3\nDatabase={cwd}/other.db\n"
                                    u"[OTHERGONE]\nDriver=SQLite3\nDatabase={cwd}/gone.db\n"
                                    u"[OTHERPG]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort={pgport}\n"
                                    u"Database={pgdb}\nUsername={pguser}\nPassword={pgpassword}\n"
                                    u"[NOENTRY]\nDriver=Unknown Driver\nDatabase={cwd}/good.db\n"
                                    u"[GONE]\nDriver=Gone\nDatabase={cwd}/good.db\n"
                                    u"[NEEDS]\nDriver={needs}\nDatabase={cwd}/good.db\n"
                                    u"[NOENTRIES]\nDriver={needed}\nDatabase={cwd}/good.db\n"
                                    u"[NOFILE]\nDriver=SQLite3\nDatabase={cwd}/missing.db\nDatabaseName=NOFILE\n"
                                    u"[CLOSED]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort={closed}\nDatabase=d\n"
                                    u"[SILENT]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort={silent}\nDatabase=d\n"
                                    u"[HANGS]\nDriver={hangs}\nDatabase={cwd}/good.db\n"_s)
                                 .toUtf8()));
    // Has to come before the check below, which expects the probe of PG to find this table's row.
    preparePostgres();
    // Handed to "profile import -" as its input, so the password does not appear among the
    // command's arguments.
    const QByteArray profiles = "[PG]\nServerType=JPostgreSQL\nUser=" + qgetenv("NORVIX_PG_USER") + "\nPassword="
        + qgetenv("NORVIX_PG_PASSWORD") + "\nServer=127.0.0.1:" + qgetenv("NORVIX_PG_PORT")
        + "\nDatabase=" + qgetenv("NORVIX_PG_DB") + "\n";
    QCOMPARE(testsupport::runNorvixctl({u"profile"_s, u"import"_s, u"-"_s}, profiles).exitCode, 0);

    // Comes after all the files, databases and the profile are in place, since the tests compare
    // this one result. The exit code is 1 because some of the entries are broken on purpose.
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

// The rows follow the order of the layers: files, driver, then local for a database file or
// network for a server, then connect and probe. A failing row names the layers up to the one that
// fails, which proves that the later ones were not tried.
void TestNorvixctlCheck::entry_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ours");
    QTest::addColumn<QString>("layers"); // those that ran; only the last may fail
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("last"); // the last layer's detail: the problem when it failed; {version}: the driver's

    QTest::newRow("good SQLite data source")
        << u"dsn"_s << u"GOOD"_s << true << u"files driver local connect probe"_s << true
        << u"数据库名称 GOOD, 版本号 9.0.2"_s;
    QTest::newRow("another program's data source that connects")
        << u"dsn"_s << u"记账数据"_s << false << u"files driver local connect probe"_s << true
        << u"数据库名称 SQLite, 版本号 {version}"_s;
    // Connected with its own login, not the loader's.
    QTest::newRow("another program's PostgreSQL data source")
        << u"dsn"_s << u"OTHERPG"_s << false << u"files driver network connect probe"_s << true
        << u"数据库名称 PostgreSQL, 版本号 {version}"_s;
    QTest::newRow("another program's data source that does not")
        << u"dsn"_s << u"OTHERGONE"_s << false << u"files driver local"_s << false << u"{cwd}/gone.db 不存在"_s;
    // The same database as OTHERPG above, yet a different answer: an entry of the tools' own
    // reports the row of the product table, another program's reports the name and version from
    // the driver.
    QTest::newRow("good PostgreSQL profile")
        << u"profile"_s << u"PG"_s << true << u"files driver network connect probe"_s << true
        << u"数据库名称 测试库, 版本号 15.0"_s;
    // Its database file is the good one, so nothing but the driver name can fail.
    QTest::newRow("driver name without an entry")
        << u"dsn"_s << u"NOENTRY"_s << false << u"files driver"_s << false
        << u"驱动程序 Unknown Driver 在 {odbc}/odbcinst.ini 中没有条目"_s;
    QTest::newRow("driver entry whose file is gone")
        << u"dsn"_s << u"GONE"_s << false << u"files driver"_s << false << u"驱动程序库 {cwd}/libgone.so 不存在"_s;
    // The file itself exists and fails only on loading; the text after the first colon is the
    // dynamic loader's own message.
    QTest::newRow("driver library whose own library is gone")
        << u"dsn"_s << u"NEEDS"_s << false << u"files driver"_s << false
        << u"驱动程序库无法加载: libneeded.so: cannot open shared object file: No such file or directory"_s;
    // This library does load, so the check gets one step further than in the row above and finds
    // none of the seven functions.
    QTest::newRow("library without the driver entry points")
        << u"dsn"_s << u"NOENTRIES"_s << false << u"files driver"_s << false
        << u"驱动程序库 {needed} 缺少入口: SQLAllocHandle, SQLConnect, SQLExecDirect, SQLFetch, SQLGetData, "
           u"SQLDisconnect, SQLFreeHandle"_s;
    QTest::newRow("missing database file")
        << u"dsn"_s << u"NOFILE"_s << true << u"files driver local"_s << false << u"{cwd}/missing.db 不存在"_s;
    // Fails at the network layer, before the driver is asked to connect.
    QTest::newRow("port where nothing listens")
        << u"dsn"_s << u"CLOSED"_s << false << u"files driver network"_s << false
        << u"127.0.0.1 端口 {closed} 不接受连接: Connection refused"_s;
    // The network layer passes here, because the kernel completes the connection for a socket that
    // listens; only the driver's login runs into the deadline.
    QTest::newRow("server that never answers")
        << u"dsn"_s << u"SILENT"_s << false << u"files driver network connect"_s << false
        << u"连接失败: SQLSTATE=08001 connection to server at \"127.0.0.1\", port {silent} failed: timeout expired"_s;
    // The 20 seconds are the loginTimeoutSeconds that initTestCase writes. The message says that
    // the attempt was ended from outside, unlike the row above, where the driver gives up by
    // itself.
    QTest::newRow("driver that ignores its login timeout")
        << u"dsn"_s << u"HANGS"_s << false << u"files driver local connect"_s << false
        << u"在 20 秒内没有结束, 已终止"_s;
}

// Looks the entry up by name in the saved document and starts no run. A name that is missing
// leaves an empty object, and the comparison of kind fails.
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
    // Compared as a JSON value and not through toBool, which would read a missing key as false and
    // let a failing row pass.
    QCOMPARE(found[u"ok"_s], QJsonValue(ok));
    if (!ok)
        QCOMPARE(found[u"problem"_s].toString(), expand(last));
    else
        QCOMPARE(found[u"problem"_s], QJsonValue(QJsonValue::Null));
    const QJsonArray checks = found[u"checks"_s].toArray();
    QStringList names;
    for (const QJsonValue &c : checks) {
        names.append(c[u"name"_s].toString());
        QVERIFY(c[u"ms"_s].isDouble());
        // Layers before the last have to be ok, and the last one has to agree with the entry. For
        // "files driver local" with ok false the expected values are true, true, false.
        QCOMPARE(c[u"ok"_s].toBool(), c != checks.last() || ok);
    }
    QCOMPARE(names.join(u' '), layers);
    // A version as the driver gives it: digits and dots.
    const QString detail = checks.last()[u"detail"_s].toString();
    // Without {version} the list has one part and the detail must match in full. With it there are
    // two, and what follows the first must look like a version: 3.40.1 passes, a bare 3 does not.
    const QStringList expected = expand(last).split(u"{version}"_s);
    QVERIFY2(detail.startsWith(expected.first()), qPrintable(detail));
    if (expected.size() == 2)
        QVERIFY2(QRegularExpression(u"^\\d+(\\.\\d+)+$"_s).match(detail.mid(expected.first().size())).hasMatch(),
                 qPrintable(detail));
    else
        QCOMPARE(detail, expand(last));
}

void TestNorvixctlCheck::picked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("the named ones, any case") << QStringList{u"good"_s, u"PG"_s} << 0 << QStringList{u"GOOD"_s, u"PG"_s};
    // Exit code 1 comes from NOFILE, which is one of the tools' own and has no database file.
    QTest::newRow("only the tools' own") << QStringList{u"--ours"_s} << 1
                                         << QStringList{u"GOOD"_s, u"NOFILE"_s, u"PG"_s};
    // Both conditions apply: 记账数据 is named but belongs to another program, so it drops out.
    QTest::newRow("the tools' own of the named ones")
        << QStringList{u"--ours"_s, u"记账数据"_s, u"GOOD"_s} << 0 << QStringList{u"GOOD"_s};
}

// The exit code covers only the entries picked: GOOD and PG give 0 although the full run gives 1.
// The names are compared in order, data sources before the profile.
void TestNorvixctlCheck::picked()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, names);
    const testsupport::CtlRun run = testsupport::runNorvixctl(QStringList{u"check"_s, u"--json"_s} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    QStringList found;
    for (const QJsonValue &e : run.json()[u"entries"_s].toArray())
        found.append(e[u"name"_s].toString());
    QCOMPARE(found, names);
}

// A name found nowhere still gets an entry in the JSON, with a problem that names both places
// searched. The exit code is 1, as for a failed check, and not the 2 of a usage error.
void TestNorvixctlCheck::unknownName()
{
    const testsupport::CtlRun unknown = testsupport::runNorvixctl({u"check"_s, u"NOPE"_s, u"--json"_s});
    QCOMPARE(unknown.exitCode, 1);
    QCOMPARE(unknown.json()[u"entries"_s][0][u"problem"_s].toString(),
             expand(u"{odbc}/odbc.ini 中没有数据源 NOPE, 也没有名为 NOPE 的数据库连接"_s));
}

// A usage error exits with 2 and leaves stdout empty. Under the nagios format it exits with 3,
// which is UNKNOWN for a Nagios plugin, and puts one line on stdout. The values 0 and 601 lie just
// outside the range of 1 to 600.
void TestNorvixctlCheck::usageError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // what a monitoring engine reads

    QTest::newRow("another command's option") << QStringList{u"--replace"_s} << 2 << QString();
    QTest::newRow("no deadline") << QStringList{u"--timeout"_s, u"0"_s} << 2 << QString();
    QTest::newRow("deadline past ten minutes") << QStringList{u"--timeout"_s, u"601"_s} << 2 << QString();
    QTest::newRow("deadline not a number") << QStringList{u"--timeout"_s, u"2s"_s} << 2 << QString();
    QTest::newRow("unknown format") << QStringList{u"--format"_s, u"xml"_s} << 2 << QString();
    QTest::newRow("--warning without nagios") << QStringList{u"--warning"_s, u"3"_s} << 2 << QString();
    QTest::newRow("--output without prometheus") << QStringList{u"--output"_s, u"x.prom"_s} << 2 << QString();
    QTest::newRow("plugin with a bad deadline")
        << QStringList{u"--format"_s, u"nagios"_s, u"--timeout"_s, u"0"_s} << 3
        << u"NORVIX UNKNOWN - 用法错误: --timeout 须为 1 到 600 之间的整秒数.\n"_s;
    // The format is honoured although another option is wrong, and also in the spelling with an
    // equals sign.
    QTest::newRow("plugin with an unknown option")
        << QStringList{u"--format=nagios"_s, u"--critical"_s, u"5"_s} << 3
        << u"NORVIX UNKNOWN - 用法错误: 未知的选项 --critical.\n"_s;
}

void TestNorvixctlCheck::usageError()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    const testsupport::CtlRun run = testsupport::runNorvixctl(QStringList{u"check"_s} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, out);
    // The explanation goes to stderr in both formats.
    QVERIFY(!run.err.isEmpty());
}

// The deadline of the whole run: the silent server and the driver that hangs
// each end within it, plus the grace the child has to answer (2 s).
void TestNorvixctlCheck::timeout()
{
    const testsupport::CtlRun run =
        testsupport::runNorvixctl({u"check"_s, u"SILENT"_s, u"HANGS"_s, u"--timeout"_s, u"2"_s, u"--json"_s});
    QCOMPARE(run.exitCode, 1);
    const QJsonArray entries = run.json()[u"entries"_s].toArray();
    QCOMPARE(entries.size(), 2);
    // The message names the 2 seconds of the command line, not the 20 of the ini files.
    QCOMPARE(entries[1][u"problem"_s].toString(), u"在 2 秒内没有结束, 已终止"_s);
    QVERIFY2(entries[0][u"problem"_s].toString().endsWith(u"timeout expired"_s), qPrintable(run.out));
    // Neither entry can end before its 2 seconds are over, hence the lower bound. Even one after
    // the other, at 2 + 2 seconds each, they would take about 8 and stay below the upper one.
    const qint64 ms = run.json()[u"ms"_s].toInteger();
    // Under the default deadline (15 s) the driver that hangs alone would take 17 s.
    QVERIFY2(ms >= 2000 && ms < 15000, qPrintable(QString::number(ms)));
}

// A person at a terminal sees how far the run is, on stderr; a script that
// reads the table does not.
void TestNorvixctlCheck::progress()
{
    QProcess terminal;
    // script runs the command on a pseudo-terminal, which makes its stderr a terminal. stdout and
    // stderr arrive there as one stream, so both are read from script's standard output.
    terminal.start(u"script"_s, {u"-qec"_s, QStringLiteral(NORVIXCTL) + u" check SILENT --timeout 3"_s, u"/dev/null"_s});
    QVERIFY(terminal.waitForFinished(-1));
    const QString screen = QString::fromUtf8(terminal.readAllStandardOutput());
    // The carriage return and the escape sequence go back to the start of the line and erase it,
    // so that each state overwrites the one before. The text after the parenthesis is not
    // compared.
    QVERIFY2(screen.contains(u"\r\033[K已完成 0/1 项, 最久: SILENT ("_s), qPrintable(screen));
    QVERIFY2(screen.contains(u"\r\033[K文件 "_s), qPrintable(screen)); // cleared before the table

    const testsupport::CtlRun piped = testsupport::runNorvixctl({u"check"_s, u"SILENT"_s, u"--timeout"_s, u"1"_s});
    QCOMPARE(piped.exitCode, 1);
    // stderr stays empty even though the check failed; the failure shows in the table and the exit
    // code.
    QCOMPARE(piped.err, QString());
}

void TestNorvixctlCheck::tableAndFiles()
{
    // The whole array is compared, so the order of the files and their keys are fixed too. A user
    // odbc.ini that does not exist counts as ok and is treated as empty.
    QCOMPARE(m_document[u"files"_s].toArray(),
             (QJsonArray{QJsonObject{{u"role"_s, u"odbc.ini"_s}, {u"path"_s, expand(u"{odbc}/odbc.ini"_s)},
                                     {u"ok"_s, true}, {u"detail"_s, u"可读, 12 节"_s}},
                         QJsonObject{{u"role"_s, u"odbcinst.ini"_s}, {u"path"_s, expand(u"{odbc}/odbcinst.ini"_s)},
                                     {u"ok"_s, true}, {u"detail"_s, u"可读, 3 节"_s}},
                         QJsonObject{{u"role"_s, u"user odbc.ini"_s}, {u"path"_s, m_box->path(u"home/.odbc.ini"_s)},
                                     {u"ok"_s, true}, {u"detail"_s, u"不存在 (视为空)"_s}},
                         QJsonObject{{u"role"_s, u"machine store"_s}, {u"path"_s, m_box->store()},
                                     {u"ok"_s, true}, {u"detail"_s, u"可读"_s}}}));
    // The database file the loader writes under two keys, checked once.
    QJsonObject good;
    for (const QJsonValue &e : m_document[u"entries"_s].toArray())
        if (e[u"name"_s] == u"GOOD"_s)
            good = e.toObject();
    // Index 2 is the local layer, after files and driver.
    QCOMPARE(good[u"checks"_s][2][u"detail"_s].toString(), expand(u"{cwd}/good.db"_s));

    // The table holds Chinese text whose column widths are measured below, so the run gets a UTF-8
    // locale.
    qputenv("LC_ALL", "C.UTF-8");
    const testsupport::CtlRun run = testsupport::runNorvixctl({u"check"_s, u"GOOD"_s, u"记账数据"_s, u"NOFILE"_s});
    qunsetenv("LC_ALL");
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.out.split(u'\n');
    // Five lines on files, a blank one, four on entries, the summary, and the empty text after the
    // last newline: 5 + 1 + 4 + 1 + 1 = 12.
    QCOMPARE(lines.size(), 12);
    const QList<Cells> files = cells(lines.mid(0, 5));
    const QList<Cells> entries = cells(lines.mid(6, 4));
    QCOMPARE(lines[5], QString());
    QCOMPARE(lines.mid(10), (QStringList{u"共 3 项, 1 项失败."_s, u""_s}));
    const QStringList roles{u"文件"_s, u"数据源文件"_s, u"驱动程序文件"_s, u"用户数据源文件"_s, u"注册表"_s};
    // An empty cell is one not compared here: the time differs from run to run, and the result of
    // 记账数据 contains the driver's version.
    const QList<QStringList> rows{{u"状态"_s, u"类型"_s, u"名称"_s, u"归属"_s, u"用时"_s, u"失败的层: 原因 / 结果"_s},
                                  {u"正常"_s, u"数据源"_s, u"GOOD"_s, u"本工具"_s, {}, u"数据库名称 GOOD, 版本号 9.0.2"_s},
                                  {u"正常"_s, u"数据源"_s, u"记账数据"_s, u"其他程序"_s, {}, {}},
                                  {u"失败"_s, u"数据源"_s, u"NOFILE"_s, u"本工具"_s, {}, expand(u"本地文件: {cwd}/missing.db 不存在"_s)}};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(files[i].texts.first(), roles[i]);
        // Equal start columns prove that the padding counts display columns: padding by characters
        // would shift the cells after a Chinese text. The comparison also requires the same number
        // of cells in each line.
        QCOMPARE(files[i].columns, files[0].columns);
    }
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(entries[i].columns, entries[0].columns);
        for (int c = 0; c < 6; ++c)
            if (!rows[i][c].isEmpty())
                QCOMPARE(entries[i].texts[c], rows[i][c]);
        // The first line holds the headings; 6 + i is the same entry's line in the raw output.
        if (i > 0)
            QVERIFY2(QRegularExpression(u"^\\d+ ms$"_s).match(entries[i].texts[4]).hasMatch(), qPrintable(lines[6 + i]));
    }
}

// Creates a QCoreApplication, so the test needs no display. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNorvixctlCheck)
#include "tst_norvixctl_check.moc"
