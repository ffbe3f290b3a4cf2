// The registry shared by several processes: killed writers, concurrent writers,
// and the driver manager's own tools reading what we wrote.
#include "platform/registry/registry.h"
#include "tests/support/sandbox.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::Registry;
using testsupport::Sandbox;

namespace {

// The helper is looked up beside the test binary, so both must be built into the same folder.
// applicationDirPath needs the QCoreApplication that QTEST_GUILESS_MAIN creates.
QString writerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/registry_writer");
}

// Runs a command and returns what it printed; fails the test when it fails.
QString run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    // Standard error is appended after standard output, so a tool's complaint shows up in the text
    // a failed check prints. A program that cannot start gives a marker text in place of its
    // output.
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return QStringLiteral("<%1 did not start>").arg(program);
    p.write(input);
    // Closing the channel gives the program end of file on its input. Without it, a tool that
    // reads its statements from there, as isql does, would wait for more until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Starts the writer, lets it commit at least once and kills it at a random
// moment; an empty text when that went as planned, else what went wrong.
QString killAfterFirstCommit(const QStringList &args)
{
    QProcess writer;
    writer.start(writerProgram(), args);
    if (!writer.waitForStarted())
        return QStringLiteral("the writer did not start");
    // The writer's first output stands for its first finished commit. Killing before that could
    // leave a round with no batch, and the callers count at least one per round.
    if (!writer.waitForReadyRead(60000))
        return QStringLiteral("no first commit: ") + QString::fromLocal8Bit(writer.readAllStandardError());
    // The delay is 0 to 39 ms, so over many rounds the kill falls at different points of later
    // commits: while locking, writing or replacing.
    QThread::msleep(QRandomGenerator::global()->bounded(0, 40));
    writer.kill(); // SIGKILL: no chance to tidy up
    writer.waitForFinished();
    // Death by a signal is reported as CrashExit. A writer that ended normally was not
    // interrupted, so that round would prove nothing and counts as a problem.
    if (writer.exitStatus() != QProcess::CrashExit)
        return QStringLiteral("the writer ended by itself: ") + QString::fromLocal8Bit(writer.readAllStandardError());
    return {};
}

// The files in dir whose names start with name.
QStringList filesNamed(const QString &dir, const QString &name)
{
    // The trailing star also catches lock files and temporary files that extend the name. Sorting
    // by name lets callers compare with a fixed list, in which "odbc.ini" comes before
    // "odbc.ini.lock".
    return QDir(dir).entryList({name + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Runs work in a child process as the unprivileged user nobody (when we are
// root); gives its exit code and what it reported.
std::pair<int, QByteArray> asNobody(const Sandbox &box, const std::function<std::pair<int, QByteArray>()> &work)
{
    // Let the child reach the sandbox's folders, and lock in the ODBC folder.
    if (!QFile::setPermissions(box.odbcDir(), QFile::Permissions(0x7777)) || !box.letOthersThrough())
        return {-1, "the sandbox cannot be opened to others"};
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {-1, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // The group goes first, because after setuid the process no longer has the right to change
        // it. When the test does not run as root, the child simply keeps the current user.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        // The child leaves through _exit, so it runs neither the destructors of the sandbox it
        // shares with the parent nor the exit handlers of the test program.
        const auto [code, text] = work();
        (void)!::write(pipeFds[1], text.constData(), size_t(text.size()));
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    QByteArray text;
    char buffer[512];
    // Reading goes on until end of file, which comes only once all write ends are closed, hence
    // the close just above. Reading before waitpid matters too: a child with more text than the
    // pipe holds would block in write and never exit.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return {-1, text};
    return {WEXITSTATUS(status), text};
}

// Follows symbolic links. A failed stat leaves the zeroed struct, which looks like a file owned by
// root with mode 0, so an owner check should be paired with a check of the mode.
struct stat statOf(const QString &path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Keys below these two roots end up in odbc.ini and odbcinst.ini in the sandbox's ODBC folder, one
// section per subkey.
const QString sourcesRoot = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI");
const QString driversRoot = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI");

} // namespace

// Each test makes its own Sandbox, so files do not carry over from one test or data row to the
// next. Tests that change owners, mount a file system or exercise root's own checks skip
// themselves when not run as root.
class tst_RegistryProcesses : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLeavesWholeBatches_data();
    void killedWriterLeavesWholeBatches();
    void concurrentWritersLoseNothing_data();
    void concurrentWritersLoseNothing();
    void killedWriterNeverOrphansADataSource();
    void unreadableFileIsNotWritten();
    void onlyWritersMayOpenTheLock();
    void refusesALockThatIsNotItsOwn_data();
    void refusesALockThatIsNotItsOwn();
    void rootCommitsCheckTheEnvironmentEachTime();
    void replaceKeepsTheOwner();
    void fullDiskIsReportedAsSuch();
    void driverManagerUsesWhatWeWrite();
    void driverManagerReadsWhatWeRead_data();
    void driverManagerReadsWhatWeRead();
};

void tst_RegistryProcesses::killedWriterLeavesWholeBatches_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("file");
    // The same crash test runs against both kinds of storage: an INI file shared with the driver
    // manager and the registry's own store file.
    QTest::newRow("odbcinst.ini") << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI") << QStringLiteral("odbc/odbcinst.ini");
    QTest::newRow("store") << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Crash") << QStringLiteral("registry.reg");
}

// A batch is five values, V1 to V5, under one key, all with the same text. A commit cut in half
// would therefore show as a missing value or as two different ones. The sandbox outlives the
// rounds, so batches pile up and later kills hit an ever larger file.
void tst_RegistryProcesses::killedWriterLeavesWholeBatches()
{
    QFETCH(QString, root);
    QFETCH(QString, file);
    Sandbox box;
    platform::RegistryBatch start;
    // The first key, Crash, is committed here in the same five-value shape, so the loop below can
    // check it like the others. Its text is "start" rather than a number.
    for (int v = 1; v <= 5; ++v)
        start.setString(root + QStringLiteral("\\Crash"), QStringLiteral("V%1").arg(v), QStringLiteral("start"));
    QVERIFY(Registry().commit(start).ok());
    qsizetype committed = 0;
    for (int round = 0; round < 200; ++round) {
        const QString problem = killAfterFirstCommit({QStringLiteral("batches"), root});
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(problem)));
        // A new Registry for each round, so that the check reads what the killed process left on
        // disk and not something remembered from an earlier round.
        Registry reg;
        const auto keys = reg.listSubkeys(root);
        QVERIFY2(keys.has_value(), qPrintable(QStringLiteral("round %1: the file no longer parses").arg(round)));
        for (const QString &key : *keys) {
            const auto first = reg.getString(root + QLatin1Char('\\') + key, QStringLiteral("V1"));
            QVERIFY(first.has_value());
            // Past its first five characters a batch key holds the batch's number, which is also
            // its value: a key ending in 17 after them must have V1 = 17. Crash has nothing after
            // them, so it is left out of this check.
            if (key != QLatin1String("Crash"))
                QCOMPARE(*first, key.mid(5));
            // Comparing the optionals also catches a missing value, since an empty optional
            // differs from the text found in V1.
            for (int v = 2; v <= 5; ++v)
                QCOMPARE(reg.getString(root + QLatin1Char('\\') + key, QStringLiteral("V%1").arg(v)), first);
        }
        committed = keys->size();
    }
    // Every round committed at least one batch before it was killed.
    QVERIFY2(committed > 200, qPrintable(QString::number(committed)));
    // Shows that the root really maps to the file named in the data row; otherwise the list of
    // leftovers below would look at the wrong place.
    QVERIFY(!box.readFile(file).isEmpty());
    // What a killed writer left half-written is cleared by the next one.
    QVERIFY(Registry().setString(root + QStringLiteral("\\Crash"), QStringLiteral("After"), QStringLiteral("x")).ok());
    const QString name = QFileInfo(box.path(file)).fileName();
    // The lock file stays for good, but no temporary file may remain next to it.
    QCOMPARE(filesNamed(QFileInfo(box.path(file)).path(), name), (QStringList{name, name + QStringLiteral(".lock")}));
}

// A batch here spans two files, which cannot be replaced in one step. A kill between the two may
// leave a driver without its data source, but never a data source naming a driver that is not
// there. This fixes the order of a commit: odbcinst.ini has to be in place before odbc.ini.
void tst_RegistryProcesses::killedWriterNeverOrphansADataSource()
{
    Sandbox box;
    const int rounds = 150;
    for (int round = 0; round < rounds; ++round) {
        const QString problem = killAfterFirstCommit({QStringLiteral("spanning")});
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(problem)));
    }
    Registry reg;
    const auto sources = reg.listSubkeys(sourcesRoot);
    const auto drivers = reg.listSubkeys(driversRoot);
    QVERIFY(sources && drivers);
    QStringList orphans;
    // A data source whose Driver value is missing is looked up as an empty name, so it counts as
    // an orphan as well.
    for (const QString &source : *sources)
        if (!drivers->contains(reg.getString(sourcesRoot + QLatin1Char('\\') + source, QStringLiteral("Driver")).value_or(QString())))
            orphans.append(source);
    // The driver count is a difference of sizes, which is right as long as each data source has a
    // driver of its own. Those leftovers are expected and only reported; orphans fail the test.
    qInfo("%d kills, %lld batches in, %lld drivers without their data source, %lld data sources without their driver",
          rounds, qlonglong(sources->size()), qlonglong(drivers->size() - sources->size()), qlonglong(orphans.size()));
    QVERIFY2(orphans.isEmpty(), qPrintable(orphans.join(QLatin1Char(' '))));
    // Each round saw a first commit before its kill, so fewer data sources than rounds would mean
    // that committed work was lost.
    QVERIFY(sources->size() >= rounds);
    // One write to each file, since a writer clears the leftovers of the file it is about to
    // replace. Only then can the folder be expected to hold the two files and their locks.
    QVERIFY(Registry().setString(sourcesRoot + QStringLiteral("\\Last"), QStringLiteral("Driver"), QStringLiteral("x")).ok());
    QVERIFY(Registry().setString(driversRoot + QStringLiteral("\\Last"), QStringLiteral("Driver"), QStringLiteral("x")).ok());
    QCOMPARE(filesNamed(box.odbcDir(), QStringLiteral("odbc")),
             (QStringList{QStringLiteral("odbc.ini"), QStringLiteral("odbc.ini.lock"), QStringLiteral("odbcinst.ini"),
                          QStringLiteral("odbcinst.ini.lock")}));
}

void tst_RegistryProcesses::concurrentWritersLoseNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("odbc.ini") << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\Shared");
    QTest::newRow("store") << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Shared");
}

// Two processes add 500 values each to the same key, so both keep rewriting the same file. A
// writer that read the file before taking the lock would put back an old copy and drop what the
// other had just added.
void tst_RegistryProcesses::concurrentWritersLoseNothing()
{
    QFETCH(QString, key);
    Sandbox box;
    QProcess a, b;
    a.start(writerProgram(), {QStringLiteral("distinct"), key, QStringLiteral("a"), QStringLiteral("500")});
    b.start(writerProgram(), {QStringLiteral("distinct"), key, QStringLiteral("b"), QStringLiteral("500")});
    // Both were started before the first wait, so they overlap. The limit is five minutes per
    // process, as the 1000 commits queue for one lock.
    QVERIFY(a.waitForFinished(300000));
    QVERIFY(b.waitForFinished(300000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    Registry reg;
    for (const char *tag : {"a", "b"})
        for (int n = 0; n < 500; ++n)
            QCOMPARE(reg.getString(key, QLatin1String(tag) + QString::number(n)), std::optional<QString>(QString::number(n)));
}

// A commit has to read the old file to keep its other contents. If it took an unreadable file for
// an empty one, it would replace it with the new value alone, and the folder's permissions would
// allow that.
void tst_RegistryProcesses::unreadableFileIsNotWritten()
{
    Sandbox box;
    const QByteArray bytes = "[Sales]\nDriver=x\n";
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), bytes));
    // Anyone may write the file, no one may read it.
    QVERIFY(QFile::setPermissions(box.odbcIni(), QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    // Root reads any file: take the check to an unprivileged child process.
    const auto [code, reason] = asNobody(box, [] {
        const auto status = Registry().setString(sourcesRoot + QStringLiteral("\\Sales"), QStringLiteral("Driver"), QStringLiteral("y"));
        return std::pair(status.ok() ? 0 : 1, status.reason().toUtf8());
    });
    // Exactly 1, the code for a refused commit: -1 or 3 would mean that the child never got as far
    // as trying.
    QCOMPARE(code, 1);
    QVERIFY2(reason.contains("Permission denied"), reason.constData());
    // Reading is allowed again first, because the test may be running as an ordinary user, who
    // could not compare the bytes otherwise.
    QVERIFY(QFile::setPermissions(box.odbcIni(), QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), bytes);
}

// flock works on a descriptor opened only for reading, so anyone who can open the lock file can
// hold it and stall the writers. A commit must therefore also tighten a lock file that already
// exists, not just create new ones with narrow permissions.
void tst_RegistryProcesses::onlyWritersMayOpenTheLock()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to try the lock as another user");
    Sandbox box;
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), "[Sales]\nDriver=x\n"));
    // Left readable by everyone, as older versions made it.
    const QString lock = box.odbcIni() + QStringLiteral(".lock");
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini.lock"), {}));
    QVERIFY(QFile::setPermissions(lock, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // Root's commit finds the lock with mode 0644 and has to narrow it before the child tries to
    // open it.
    QVERIFY(Registry().setString(sourcesRoot + QStringLiteral("\\Sales"), QStringLiteral("Driver"), QStringLiteral("y")).ok());
    const auto [code, text] = asNobody(box, [&lock] {
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY);
        if (fd < 0)
            return std::pair(1, QByteArray(std::strerror(errno)));
        // The codes tell the outcomes apart: 0 opened and locked, 1 could not open, 2 opened but
        // locked by someone else. Only 1 is right; 2 would still mean that the file could be
        // opened.
        return std::pair(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 2, QByteArray("opened"));
    });
    QCOMPARE(code, 1);
    QCOMPARE(text, QByteArray("Permission denied"));
}

// Root chowns and chmods the lock: it must be a file of its own, not a
// link to another file or another user's file.
void tst_RegistryProcesses::refusesALockThatIsNotItsOwn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // %1: the guarded file
    // Both rows fail the same check for different reasons: the hard link has a link count of two,
    // though root owns it, and the other file has one link but the wrong owner.
    const QString notOwn = QStringLiteral("无法锁定 %1: 锁文件不是只有一个链接、属于 root 或文件所有者的普通文件");
    QTest::newRow("a hard link to another file") << QStringLiteral("hard link") << notOwn;
    QTest::newRow("another user's file") << QStringLiteral("theirs") << notOwn;
    // This is the text of ELOOP, the error open gives for a symbolic link it was told not to
    // follow, so the refusal comes before there is a file to examine.
    QTest::newRow("a symbolic link") << QStringLiteral("symbolic link")
                                     << QStringLiteral("无法锁定 %1: 符号链接层数过多 (Too many levels of symbolic links)");
}

void tst_RegistryProcesses::refusesALockThatIsNotItsOwn()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to give the lock another owner");
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Sandbox box;
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), "[Sales]\nDriver=x\n"));
    QVERIFY(box.writeFile(QStringLiteral("other"), "not a lock"));
    const QByteArray other = QFile::encodeName(box.path(QStringLiteral("other")));
    const QByteArray lock = QFile::encodeName(box.odbcIni() + QStringLiteral(".lock"));
    // The false lock is put in place before the first commit, so the commit finds it instead of
    // creating its own.
    if (kind == QStringLiteral("hard link"))
        QCOMPARE(::link(other.constData(), lock.constData()), 0);
    else if (kind == QStringLiteral("symbolic link"))
        QCOMPARE(::symlink(other.constData(), lock.constData()), 0);
    else
        QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini.lock"), {}) && ::chown(lock.constData(), 65534, 65534) == 0);
    // The data file goes to user 1, so that 65534 is neither root nor the file's owner. It also
    // makes a mistake visible: a commit that gave the lock the data file's owner through a link
    // would turn "other" over to user 1.
    QCOMPARE(::chown(QFile::encodeName(box.odbcIni()).constData(), 1, 1), 0);
    const auto status = Registry().setString(sourcesRoot + QStringLiteral("\\Sales"), QStringLiteral("Driver"), QStringLiteral("y"));
    // Root would refuse this odbc.ini for its owner as well, so getting the lock's message shows
    // that the lock is checked first.
    QCOMPARE(status.reason(), reason.arg(box.odbcIni()));
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), QByteArray("[Sales]\nDriver=x\n"));
    // The target of the link must still belong to root with mode 0644, which shows that the
    // refusal came before any chown or chmod.
    const struct stat st = statOf(box.path(QStringLiteral("other")));
    QCOMPARE(st.st_uid, uid_t(0));
    QCOMPARE(st.st_mode & 07777, mode_t(0644));
}

// What the environment names is checked at every commit, not once: a folder
// swapped for a link after the first commit is refused at the second.
void tst_RegistryProcesses::rootCommitsCheckTheEnvironmentEachTime()
{
    if (::geteuid() != 0)
        QSKIP("the checks are root's");
    Sandbox box;
    const QString folder = box.path(QStringLiteral("store"));
    QVERIFY(QDir().mkpath(folder));
    // Moves the store into a folder of its own, which can be swapped for a link without disturbing
    // the rest of the sandbox.
    qputenv("NORVIX_REGISTRY", QFile::encodeName(folder + QStringLiteral("/registry.reg")));
    // One object makes all the commits below. With a new one for each, a check made only once per
    // object would pass unnoticed.
    Registry registry;
    registry.checkCommitsAsRoot();
    const QString profile = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP");
    QVERIFY(registry.setString(profile, QStringLiteral("DB_Name"), QStringLiteral("a")).ok());
    QVERIFY(QDir().rename(folder, box.path(QStringLiteral("moved"))));
    QVERIFY(QFile::link(box.path(QStringLiteral("moved")), folder));
    // lchown changes the link itself, not the folder it points to. The folder still belongs to
    // root, so the owner of the link is the only thing left to object to.
    QCOMPARE(::lchown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    const auto status = registry.setString(profile, QStringLiteral("DB_Name"), QStringLiteral("b"));
    QCOMPARE(status.reason(), QStringLiteral("以管理员身份运行时不使用环境变量 NORVIX_REGISTRY 指定的位置 \"%1/registry.reg\": "
                                             "经过 root 以外的用户可以修改的符号链接")
                                  .arg(folder));
    // A value the tools never write is refused as well.
    QVERIFY(QFile::remove(folder) && QDir().rename(box.path(QStringLiteral("moved")), folder));
    QCOMPARE(registry.setString(profile, QStringLiteral("Password"), QStringLiteral("c")).reason(),
             QStringLiteral("注册表键 \"%1\" 的值 \"Password\" 不是本工具写的值, 以管理员身份不写入它").arg(profile));
    // The value of the first commit still stands, so neither refused commit changed the store.
    QVERIFY(registry.getString(profile, QStringLiteral("DB_Name")) == QStringLiteral("a"));
}

// A file put in place of another would get root's group and default permissions unless the commit
// copies them. A lost group here would shut out the users who read odbc.ini through it.
void tst_RegistryProcesses::replaceKeepsTheOwner()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to give the file another owner");
    Sandbox box;
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), "[Sales]\nDriver=x\n"));
    const QByteArray path = QFile::encodeName(box.odbcIni());
    // Group 65534 and mode 0640 differ from what a file newly made by root would normally have, so
    // keeping them cannot happen by chance.
    QCOMPARE(::chown(path.constData(), 0, 65534), 0);
    QCOMPARE(::chmod(path.constData(), 0640), 0);
    QVERIFY(Registry().setString(sourcesRoot + QStringLiteral("\\Sales"), QStringLiteral("Driver"), QStringLiteral("y")).ok());
    const struct stat st = statOf(box.odbcIni());
    QCOMPARE(st.st_uid, uid_t(0));
    QCOMPARE(st.st_gid, gid_t(65534));
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), QByteArray("[Sales]\nDriver=y\n"));
    // Another user's file is not root's to rewrite: its owner could read, or
    // have chosen, what root would put there.
    QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    QCOMPARE(Registry().setString(sourcesRoot + QStringLiteral("\\Sales"), QStringLiteral("Driver"), QStringLiteral("z")).reason(),
             QStringLiteral("%1 是符号链接或不属于 root, 以管理员身份不会写入").arg(box.odbcIni()));
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), QByteArray("[Sales]\nDriver=y\n"));
    QCOMPARE(statOf(box.odbcIni()).st_uid, uid_t(65534));
}

// A small tmpfs over the ODBC folder makes the disk really run out during a commit. The old file
// must survive whole, the reason must name the cause, and the unfinished copy must be gone.
void tst_RegistryProcesses::fullDiskIsReportedAsSuch()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to mount a small file system");
    Sandbox box;
    QVERIFY(QDir().mkpath(box.odbcDir()));
    const QByteArray dir = QFile::encodeName(box.odbcDir());
    QVERIFY2(::mount("tmpfs", dir.constData(), "tmpfs", 0, "size=64k") == 0, std::strerror(errno));
    // Declared after the sandbox, so it runs before the sandbox is destroyed. MNT_DETACH takes the
    // mount out of the tree even if something still has a file open there.
    const auto unmount = qScopeGuard([&] { ::umount2(dir.constData(), MNT_DETACH); });
    QByteArray bytes = "[Sales]\nDriver=x\n";
    // 40 lines of about 908 bytes make some 36 KB: one copy fits into 64 KB, but a second one
    // beside it does not. The initial write therefore succeeds and the commit's new copy runs out
    // of space.
    for (int n = 0; n < 40; ++n)
        bytes += "Note" + QByteArray::number(n) + '=' + QByteArray(900, 'x') + '\n';
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), bytes));
    const auto status = Registry().setString(sourcesRoot + QStringLiteral("\\Sales"), QStringLiteral("Driver"), QStringLiteral("y"));
    QVERIFY(!status.ok());
    QCOMPARE(status.reason(), QStringLiteral("无法写入 %1: 磁盘空间不足 (No space left on device)").arg(box.odbcIni()));
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), bytes);
    QCOMPARE(filesNamed(box.odbcDir(), QStringLiteral("odbc.ini")),
             (QStringList{QStringLiteral("odbc.ini"), QStringLiteral("odbc.ini.lock")}));
}

// Checks the files from the other side: unixODBC's own tools must find the data source, load its
// driver and run a query through what the registry wrote.
void tst_RegistryProcesses::driverManagerUsesWhatWeWrite()
{
    Sandbox box;
    const QString driver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
    QVERIFY2(QFile::exists(driver), "the SQLite ODBC driver (libsqliteodbc) is missing");
    Registry reg;
    platform::RegistryBatch batch;
    // One batch fills both files: the driver's section in odbcinst.ini and the data source in
    // odbc.ini, whose Driver value must be that section's name, SQLite3.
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
    // The answer 42 does not occur in the statement itself, so finding it means that the query ran
    // and was not merely echoed.
    QVERIFY2(out.contains(QStringLiteral("42")), qPrintable(out));
    // SQLite creates the file on opening, so its presence shows that the Database value arrived
    // intact, Chinese characters included.
    QVERIFY(QFile::exists(box.path(QStringLiteral("销售.db"))));

    // A hand-written odbc.ini with CRLF ends, comments and sections we never touch.
    const QByteArray before = "; machine data sources\r\n[ODBC]\r\nTrace=No\r\n\r\n# the shop\r\n[Shop]\r\nDriver=SQLite3\r\n"
                              "Database=" + box.path(QStringLiteral("shop.db")).toUtf8() + "\r\n\r\n[Later]\r\nDriver=None\r\n";
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), before));
    QVERIFY(reg.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\Shop"), QStringLiteral("Database"),
                          box.path(QStringLiteral("shop2.db"))).ok());
    // Replacing one value may change only that value's bytes. The expected text is the original
    // with the one file name swapped, so changed line ends, comments, blank lines or sections
    // would fail the comparison.
    QByteArray expected = before;
    expected.replace("shop.db", "shop2.db");
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), expected);
    const QString shop = run(QStringLiteral("isql"), {QStringLiteral("-b"), QStringLiteral("-v"), QStringLiteral("Shop")}, "select 7 * 6\n");
    QVERIFY2(shop.contains(QStringLiteral("42")), qPrintable(shop));
    QVERIFY(QFile::exists(box.path(QStringLiteral("shop2.db"))));
}

// The rows hold no expected result: the driver manager's own answer is the standard. They gather
// spots where INI readers tend to differ, such as indentation, text before the first section and a
// byte-order mark.
void tst_RegistryProcesses::driverManagerReadsWhatWeRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << QByteArray("[Sales]\nDriver=x\n");
    QTest::newRow("comments and blanks first") << QByteArray("# ours\n  ; theirs\n\t\n[Sales]\nDriver=x\n");
    QTest::newRow("indented lines after the first section") << QByteArray("[A]\n  k=v\n  [Sales]\nDriver=x\n");
    QTest::newRow("a line before the first section") << QByteArray("Trace=No\n[Sales]\nDriver=x\n");
    QTest::newRow("first section indented") << QByteArray(" [Sales]\nDriver=x\n");
    // The third escape ends at the bracket, which is not a hexadecimal digit, so the section
    // header after the mark stays intact.
    QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBF[Sales]\nDriver=x\n");
}

void tst_RegistryProcesses::driverManagerReadsWhatWeRead()
{
    QFETCH(QByteArray, bytes);
    Sandbox box;
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), bytes));
    // The search mode of our connections; in its default mode the driver
    // manager skips indented lines instead of reading them trimmed.
    qputenv("ODBCSEARCH", "ODBC_SYSTEM_DSN");
    // The setting reaches odbcinst through the inherited environment. It is removed even when a
    // check fails, so the other tests do not run with it.
    const auto restore = qScopeGuard([] { qunsetenv("ODBCSEARCH"); });
    const bool theirs = run(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-s")}).contains(QStringLiteral("[Sales]"));
    const auto ours = Registry().listSubkeys(sourcesRoot);
    // A file the registry refuses to parse counts as not seeing Sales. Both sides may miss the
    // section, but they must agree; otherwise the tools would offer data sources that connections
    // cannot find, or hide ones that work.
    QCOMPARE(ours.has_value() && ours->contains(QStringLiteral("Sales")), theirs);
}

// A main without a GUI still creates a QCoreApplication, so the tests run without a display. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_RegistryProcesses)
#include "tst_registry_processes.moc"
