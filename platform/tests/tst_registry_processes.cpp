// The registry shared by several processes: killed writers, concurrent writers,
// and the driver manager's own tools reading what we wrote.
#include "platform/registry.h"
#include "tests/support/sandbox.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

using platform::Registry;
using testsupport::Sandbox;

namespace {

QString writerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/registry_writer");
}

// Runs a command and returns what it printed; fails the test when it fails.
QString run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return QStringLiteral("<%1 did not start>").arg(program);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

class tst_RegistryProcesses : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLeavesWholeBatches_data();
    void killedWriterLeavesWholeBatches();
    void concurrentWritersLoseNothing_data();
    void concurrentWritersLoseNothing();
    void unreadableFileIsNotWritten();
    void driverManagerUsesWhatWeWrite();
};

void tst_RegistryProcesses::killedWriterLeavesWholeBatches_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("file");
    QTest::newRow("odbcinst.ini") << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI") << QStringLiteral("odbc/odbcinst.ini");
    QTest::newRow("store") << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Crash") << QStringLiteral("registry.reg");
}

void tst_RegistryProcesses::killedWriterLeavesWholeBatches()
{
    QFETCH(QString, root);
    QFETCH(QString, file);
    Sandbox box;
    platform::RegistryBatch start;
    for (int v = 1; v <= 5; ++v)
        start.setString(root + QStringLiteral("\\Crash"), QStringLiteral("V%1").arg(v), QStringLiteral("start"));
    QVERIFY(Registry().commit(start).ok());
    qsizetype committed = 0;
    for (int round = 0; round < 200; ++round) {
        QProcess writer;
        writer.start(writerProgram(), {QStringLiteral("batches"), root});
        QVERIFY(writer.waitForStarted());
        // Wait for its first batch to be in.
        QVERIFY2(writer.waitForReadyRead(60000),
                 qPrintable(QStringLiteral("round %1: %2").arg(round).arg(QString::fromLocal8Bit(writer.readAllStandardError()))));
        QThread::msleep(QRandomGenerator::global()->bounded(0, 40));
        writer.kill(); // SIGKILL: no chance to tidy up
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        Registry reg;
        const auto keys = reg.listSubkeys(root);
        QVERIFY2(keys.has_value(), qPrintable(QStringLiteral("round %1: the file no longer parses").arg(round)));
        for (const QString &key : *keys) {
            const auto first = reg.getString(root + QLatin1Char('\\') + key, QStringLiteral("V1"));
            QVERIFY(first.has_value());
            if (key != QLatin1String("Crash"))
                QCOMPARE(*first, key.mid(5));
            for (int v = 2; v <= 5; ++v)
                QCOMPARE(reg.getString(root + QLatin1Char('\\') + key, QStringLiteral("V%1").arg(v)), first);
        }
        committed = keys->size();
    }
    // Every round committed at least one batch before it was killed.
    QVERIFY2(committed > 200, qPrintable(QString::number(committed)));
    QVERIFY(!box.readFile(file).isEmpty());
}

void tst_RegistryProcesses::concurrentWritersLoseNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("odbc.ini") << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\Shared");
    QTest::newRow("store") << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Shared");
}

void tst_RegistryProcesses::concurrentWritersLoseNothing()
{
    QFETCH(QString, key);
    Sandbox box;
    QProcess a, b;
    a.start(writerProgram(), {QStringLiteral("distinct"), key, QStringLiteral("a"), QStringLiteral("500")});
    b.start(writerProgram(), {QStringLiteral("distinct"), key, QStringLiteral("b"), QStringLiteral("500")});
    QVERIFY(a.waitForFinished(300000));
    QVERIFY(b.waitForFinished(300000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    Registry reg;
    for (const char *tag : {"a", "b"})
        for (int n = 0; n < 500; ++n)
            QCOMPARE(reg.getString(key, QLatin1String(tag) + QString::number(n)), std::optional<QString>(QString::number(n)));
}

void tst_RegistryProcesses::unreadableFileIsNotWritten()
{
    Sandbox box;
    const QByteArray bytes = "[Sales]\nDriver=x\n";
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), bytes));
    // Anyone may write the file, no one may read it.
    QVERIFY(QFile::setPermissions(box.odbcIni(), QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    // Let the unprivileged child reach the folder and lock in it, so that what
    // stops it is the file it cannot read.
    QVERIFY(QFile::setPermissions(box.odbcDir(), QFile::Permissions(0x7777)));
    QVERIFY(box.letOthersThrough());
    // Root reads any file: take the check to an unprivileged child process.
    int pipeFds[2];
    QCOMPARE(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        Registry reg;
        const auto status = reg.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\Sales"),
                                          QStringLiteral("Driver"), QStringLiteral("y"));
        const QByteArray reason = status.reason().toUtf8();
        (void)!::write(pipeFds[1], reason.constData(), reason.size());
        ::_exit(status.ok() ? 0 : 1);
    }
    ::close(pipeFds[1]);
    QByteArray reason;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        reason.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
    QVERIFY2(reason.contains("Permission denied"), reason.constData());
    QVERIFY(QFile::setPermissions(box.odbcIni(), QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), bytes);
}

void tst_RegistryProcesses::driverManagerUsesWhatWeWrite()
{
    Sandbox box;
    const QString driver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
    QVERIFY2(QFile::exists(driver), "the SQLite ODBC driver (libsqliteodbc) is missing");
    Registry reg;
    platform::RegistryBatch batch;
    batch.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\SQLite3"), QStringLiteral("Driver"), driver);
    batch.setNumber(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\SQLite3"), QStringLiteral("UsageCount"), 1);
    const QString dsn = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\Sales 2016");
    batch.setString(dsn, QStringLiteral("Driver"), QStringLiteral("SQLite3"));
    batch.setString(dsn, QStringLiteral("Database"), box.path(QStringLiteral("销售.db")));
    batch.setString(dsn, QStringLiteral("DatabaseName"), QStringLiteral("Sales 2016"));
    QVERIFY(reg.commit(batch).ok());

    QVERIFY(run(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-s")}).contains(QStringLiteral("[Sales 2016]")));
    const QString out = run(QStringLiteral("isql"), {QStringLiteral("-b"), QStringLiteral("-v"), QStringLiteral("Sales 2016")},
                            "select 40 + 2\n");
    QVERIFY2(out.contains(QStringLiteral("42")), qPrintable(out));
    QVERIFY(QFile::exists(box.path(QStringLiteral("销售.db"))));

    // A hand-written odbc.ini with CRLF ends, comments and sections we never touch.
    const QByteArray before = "; machine data sources\r\n[ODBC]\r\nTrace=No\r\n\r\n# the shop\r\n[Shop]\r\nDriver=SQLite3\r\n"
                              "Database=" + box.path(QStringLiteral("shop.db")).toUtf8() + "\r\n\r\n[Later]\r\nDriver=None\r\n";
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), before));
    QVERIFY(reg.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\Shop"), QStringLiteral("Database"),
                          box.path(QStringLiteral("shop2.db"))).ok());
    QByteArray expected = before;
    expected.replace("shop.db", "shop2.db");
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), expected);
    const QString shop = run(QStringLiteral("isql"), {QStringLiteral("-b"), QStringLiteral("-v"), QStringLiteral("Shop")}, "select 7 * 6\n");
    QVERIFY2(shop.contains(QStringLiteral("42")), qPrintable(shop));
    QVERIFY(QFile::exists(box.path(QStringLiteral("shop2.db"))));
}

QTEST_GUILESS_MAIN(tst_RegistryProcesses)
#include "tst_registry_processes.moc"
