// norvixctl check as the monitoring engines read it: a monitoring plugin's
// lines and exit codes, and node_exporter's textfile collector.
#include "norvixctl/tests/run_norvixctl.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A loopback port that was free a moment ago.
int freePort()
{
    // Returns 0 on failure, which the caller has to test for. The socket is closed before the
    // return so that the exporter can bind the port itself.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    // sin_port is still 0, which lets the kernel choose a free port; getsockname then tells which
    // one it chose.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), size) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) == 0;
    ::close(fd);
    return ok ? ntohs(a.sin_port) : 0;
}

// GET path over HTTP/1.0 from 127.0.0.1:port: the whole answer.
QByteArray httpGet(int port, const QByteArray &path)
{
    // A failed connect or an incomplete write gives an empty answer, which the caller's test for
    // the status line catches.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    QByteArray answer;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
        // With HTTP/1.0 the server closes the connection after its answer, and that ends the read
        // loop below. A connection kept open would leave read() waiting.
        const QByteArray request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (::write(fd, request.constData(), size_t(request.size())) == request.size()) {
            char buffer[65536];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                answer.append(buffer, n);
        }
    }
    ::close(fd);
    return answer;
}

// The exporter this test started, stopped whatever the test's outcome.
struct Exporter
{
    QProcess process;
    ~Exporter()
    {
        // QVERIFY and QCOMPARE leave a test function by return, so a destructor is what stops the
        // exporter after a failed check too.
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(-1);
        }
    }
};

// Seconds as the run measured them vary: N stands for any.
QString anySeconds(QString line)
{
    // Exactly three decimals are matched: "0.123" becomes N, while the 0.01 given to --warning and
    // plain counts stay as they are and are compared literally.
    return line.replace(QRegularExpression(u"\\d+\\.\\d{3}"_s), u"N"_s);
}

} // namespace

// Each test runs norvixctl as a process of its own against the one sandbox that initTestCase
// fills. The expected counts and names depend on the data sources written there, so a new one
// changes what textfileCollector has to expect.
class TestCheckMonitoring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test pairs it with plugin() by name and runs plugin() once per row.
    void plugin_data();
    void plugin();
    void textfileCollector();
    void textfileNotThroughAnotherUsersFolder();

private:
    std::unique_ptr<testsupport::Sandbox> m_box;
};

void TestCheckMonitoring::initTestCase()
{
    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
    QVERIFY(m_box->writeFile(u"odbc/odbcinst.ini"_s, "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"));
    // The table holds a name and a version, the two values that the probe needs to pass.
    QCOMPARE(QProcess::execute(u"sqlite3"_s, {m_box->path(u"cwd/good.db"_s),
                                              u"create table sys_sysinfo (db_name text, db_mdbversion text);"
                                              u"insert into sys_sysinfo values ('GOOD', '9.0.2');"_s}),
             0);
    // Has no sys_sysinfo table; the sources that use it are still expected to pass, with
    // ours="false" in the metrics.
    QCOMPARE(QProcess::execute(u"sqlite3"_s, {m_box->path(u"cwd/other.db"_s), u"create table ledger (id integer);"_s}), 0);
    const QString cwd = m_box->currentDir();
    // Four sources, of which only NOFILE fails, because missing.db is never created. The name with
    // a quote and a backslash is there for the escaping of metric labels. The one arg() call fills
    // each %1.
    QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s,
                             u"[GOOD]\nDriver=SQLite3\nDatabase=%1/good.db\nDatabaseName=GOOD\n"
                             u"[记账数据]\nDriver=SQLite3\nDatabase=%1/other.db\n"
                             u"[引号\"与\\反斜杠]\nDriver=SQLite3\nDatabase=%1/other.db\n"
                             u"[NOFILE]\nDriver=SQLite3\nDatabase=%1/missing.db\nDatabaseName=NOFILE\n"_s.arg(cwd)
                                 .toUtf8()));
}

void TestCheckMonitoring::cleanupTestCase()
{
    m_box.reset();
}

void TestCheckMonitoring::plugin_data()
{
    // In the expected lines N stands for a measured time and {cwd} for the sandbox's current
    // folder; plugin() brings both sides to the same form.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");

    // Performance data reads value;warn;crit;min. So "failed=0;;0;0" has no warning limit, a
    // critical limit of 0 and a minimum of 0: a single failure is beyond the limit.
    QTest::newRow("all pass") << QStringList{u"GOOD"_s, u"记账数据"_s} << 0
                              << QStringList{u"NORVIX OK - 共 2 项, 全部正常 | entries=2;;;0 failed=0;;0;0 time=Ns;;;0 "
                                             u"slowest=Ns;;;0"_s};
    // The status line names the failed entry with its layer, and the second line gives the reason.
    // GOOD, which passed, gets no line.
    QTest::newRow("one failed")
        << QStringList{u"GOOD"_s, u"NOFILE"_s} << 2
        << QStringList{u"NORVIX CRITICAL - 共 2 项, 1 项失败: NOFILE (本地文件) | entries=2;;;0 failed=1;;0;0 "
                       u"time=Ns;;;0 slowest=Ns;;;0"_s,
                       u"数据源 NOFILE: 本地文件: {cwd}/missing.db 不存在"_s};
    // 0.01 s is so short that a check which starts processes and connects is expected to exceed
    // it. The limit also appears as the warning field of slowest.
    QTest::newRow("all pass, one slower than --warning")
        << QStringList{u"GOOD"_s, u"--warning"_s, u"0.01"_s} << 1
        << QStringList{u"NORVIX WARNING - 共 1 项, 全部正常, 1 项超过 0.01 s: GOOD (N s) | entries=1;;;0 "
                       u"failed=0;;0;0 time=Ns;;;0 slowest=Ns;0.01;;0"_s,
                       u"数据源 GOOD: 用时 N s, 超过 0.01 s"_s};
    // 600 s is far more than the check needs, so the exit code stays 0 although the limit is still
    // printed in slowest.
    QTest::newRow("all pass within --warning")
        << QStringList{u"GOOD"_s, u"--warning"_s, u"600"_s} << 0
        << QStringList{u"NORVIX OK - 共 1 项, 全部正常 | entries=1;;;0 failed=0;;0;0 time=Ns;;;0 slowest=Ns;600;;0"_s};
    // A failure outranks slowness: the exit code is 2, not 1, and no line about the time is
    // expected.
    QTest::newRow("failed and slow: critical")
        << QStringList{u"NOFILE"_s, u"--warning"_s, u"0.01"_s} << 2
        << QStringList{u"NORVIX CRITICAL - 共 1 项, 1 项失败: NOFILE (本地文件) | entries=1;;;0 failed=1;;0;0 "
                       u"time=Ns;;;0 slowest=Ns;0.01;;0"_s,
                       u"数据源 NOFILE: 本地文件: {cwd}/missing.db 不存在"_s};
}

void TestCheckMonitoring::plugin()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    const testsupport::CtlRun run =
        testsupport::runNorvixctl(QStringList{u"check"_s, u"--format"_s, u"nagios"_s} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    QStringList found = run.out.split(u'\n');
    // The output ends with a line break, so split() leaves an empty last piece. Taking it off
    // checks for that line break and leaves just the real lines to compare.
    QCOMPARE(found.takeLast(), QString());
    for (QString &line : found)
        line = anySeconds(line);
    lines.replaceInStrings(u"{cwd}"_s, m_box->currentDir());
    QCOMPARE(found, lines);
    QCOMPARE(run.err, QString()); // no progress line for an engine
}

// The file a timer writes, read back by Debian's node_exporter with only its
// textfile collector, as a Prometheus server would scrape it.
void TestCheckMonitoring::textfileCollector()
{
    const QString folder = m_box->path(u"node-exporter"_s);
    QVERIFY(QDir().mkpath(folder));
    const testsupport::CtlRun run = testsupport::runNorvixctl(
        {u"check"_s, u"--format"_s, u"prometheus"_s, u"--output"_s, folder + u"/norvix.prom"_s});
    // The same NOFILE entry makes the nagios format exit with 2.
    QCOMPARE(run.exitCode, 0); // what failed is in the metrics
    QCOMPARE(run.out, QString());
    // Nothing but the file itself, readable by the exporter's user.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"norvix.prom"_s});
    // The exporter may run as a user who neither owns the file nor is in its group.
    QVERIFY(QFileInfo(folder + u"/norvix.prom"_s).permissions() & QFileDevice::ReadOther);

    const int port = freePort();
    QVERIFY(port);
    Exporter exporter;
    // Merged so that the line waited for below is found whichever stream the exporter logs to.
    exporter.process.setProcessChannelMode(QProcess::MergedChannels);
    exporter.process.start(u"prometheus-node-exporter"_s,
                           {u"--web.listen-address=127.0.0.1:%1"_s.arg(port), u"--collector.disable-defaults"_s,
                            u"--collector.textfile"_s, u"--collector.textfile.directory="_s + folder});
    QVERIFY(exporter.process.waitForStarted(-1));
    // It says when it listens.
    QByteArray log;
    // The text can arrive in pieces, so the whole log is searched each time. If the exporter ends
    // early, waitForReadyRead() returns false, the loop stops and the next check prints the log.
    while (!log.contains("Listening on") && exporter.process.waitForReadyRead(-1))
        log += exporter.process.readAll();
    QVERIFY2(log.contains("Listening on"), log.constData());

    const QString metrics = QString::fromUtf8(httpGet(port, "/metrics"));
    QVERIFY2(metrics.startsWith(u"HTTP/1.0 200"_s), qPrintable(metrics.left(200)));
    // The line breaks on both sides make each a match of a whole line: "norvix_check_entries 4"
    // does not pass for 41. NOFILE shows that layers are reported one by one: its driver loads
    // while its local file fails.
    for (const QString &line :
         {u"node_textfile_scrape_error 0"_s, u"norvix_check_entry_up{kind=\"dsn\",name=\"GOOD\",ours=\"true\"} 1"_s,
          u"norvix_check_entry_up{kind=\"dsn\",name=\"记账数据\",ours=\"false\"} 1"_s,
          u"norvix_check_entry_up{kind=\"dsn\",name=\"NOFILE\",ours=\"true\"} 0"_s,
          u"norvix_check_layer_up{kind=\"dsn\",layer=\"local\",name=\"NOFILE\"} 0"_s,
          u"norvix_check_layer_up{kind=\"dsn\",layer=\"driver\",name=\"NOFILE\"} 1"_s,
          u"norvix_check_entry_up{kind=\"dsn\",name=\"引号\\\"与\\\\反斜杠\",ours=\"false\"} 1"_s,
          u"norvix_check_entries 4"_s, u"norvix_check_entries_failed 1"_s})
        QVERIFY2(metrics.contains(u'\n' + line + u'\n'), qPrintable(line));
    // A layer that did not run has no metric at all, rather than one with the value 0.
    QVERIFY(!metrics.contains(u"norvix_check_layer_up{kind=\"dsn\",layer=\"connect\",name=\"NOFILE\"}"_s));
    QVERIFY(metrics.contains(u"\n# TYPE norvix_check_entry_seconds gauge\n"_s));
    // The exporter prints large numbers with an exponent. Seconds since 1970 end in e+09; a time
    // in milliseconds would end in e+12 and fail here.
    QVERIFY(QRegularExpression(u"\\nnorvix_check_run_timestamp_seconds \\d\\.\\d+e\\+09\\n"_s).match(metrics).hasMatch());
}

// Makes a main() with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestCheckMonitoring)
// As root the replace would follow a link another user put in a folder he
// may write, onto a file of root's.
void TestCheckMonitoring::textfileNotThroughAnotherUsersFolder()
{
    if (::geteuid() != 0)
        QSKIP("the rule is root's");
    const QString open = m_box->path(u"open"_s);
    QVERIFY(QDir().mkpath(open));
    // Qt's permission flags are hexadecimal digits, not octal: this gives owner, user, group and
    // others full access, so that users other than root can change the folder.
    QVERIFY(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
    QVERIFY(m_box->writeFile(u"victim"_s, "root's own\n"));
    // The output path is now a link to the victim; a write that followed it would replace the
    // victim's text.
    QVERIFY(QFile::link(m_box->path(u"victim"_s), open + u"/norvix.prom"_s));
    const testsupport::CtlRun run = testsupport::runNorvixctl(
        {u"check"_s, u"--format"_s, u"prometheus"_s, u"--output"_s, open + u"/norvix.prom"_s});
    QCOMPARE(run.exitCode, 1);
    // The command has to refuse because of the folder, so the whole message is compared and not
    // just the exit code.
    QCOMPARE(run.err, u"无法写入 %1/norvix.prom: 它所在的文件夹不是只有 root 能修改的 (它或它上面的文件夹可以被 root 以外的用户修改)\n"_s.arg(open));
    QFile victim(m_box->path(u"victim"_s));
    QVERIFY(victim.open(QIODevice::ReadOnly));
    // Unchanged content shows that nothing was written through the link before the refusal.
    QCOMPARE(victim.readAll(), QByteArray("root's own\n"));
}

#include "tst_check_monitoring.moc"
