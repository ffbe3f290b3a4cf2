// The root helper as its callers meet it: a batch on standard input, one line
// of answer, and files that change only when every line of the batch is fine.
#include "helper/registry_helper.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::Sandbox;

namespace {

const QByteArray header = "Windows Registry Editor Version 5.00\n";
// This and drivers end in a separator, so a section name can be appended directly. The key itself,
// without a name, is spelled out where a row needs it.
const QByteArray sources = "HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\";
const QByteArray drivers = "HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\";

// The text with the line that says where it ends.
QByteArray sealed(const QByteArray &text)
{
    // The count is of the bytes before the end line, without the end line itself: header alone has
    // 37 bytes with its line break, so it would be followed by ";END 37".
    return text + ";END " + QByteArray::number(text.size()) + '\n';
}

// What the caller of a program sees: its exit code and the whole of its standard output.
struct Run
{
    // Stays -1 when the program could not be started, which fails a comparison with 0 as well as
    // one with 1.
    int exitCode = -1;
    QByteArray output;
};

// Runs the built program as a process of its own, so main is tested too. The child inherits this
// process's environment, which is how a variable set with qputenv reaches it.
Run runHelper(const QStringList &arguments, const QByteArray &input,
              const QString &program = QStringLiteral(HELPER_PROGRAM))
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted())
        return {};
    p.write(input);
    // Without arguments the program reads up to the end of its input. If the channel stayed open
    // it would wait for more, and the unlimited wait below would not return.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return {p.exitCode(), p.readAllStandardOutput()};
}

void chmodPath(const QString &path, mode_t mode)
{
    // chmod sets the mode exactly, whatever the umask. A failing QCOMPARE leaves this function
    // alone: the test is marked as failed, but its caller goes on.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The tools' libraries and an engine in folders only root may change, others
// in a folder anyone may write, of another user, in a sticky folder, a
// library no registration names, and a database file.
void makeFiles(const Sandbox &box)
{
    // The literal is split after "\x7f" because E is a hexadecimal digit and would otherwise be
    // taken into the escape.
    for (const char *file : {"lib/libmyodbc5.so", "lib/libmyodbc5S.so", "lib/libOdbcFb.so", "lib/libDB2CLI.so",
                             "lib/libdbodbc9.so", "lib/rteng9", "lib/libsqlite3odbc.so", "open/libmyodbc5.so",
                             "open/libfbclient.so", "theirs/libmyodbc5.so", "sticky/libmyodbc5S.so", "data/sale1.db"})
        QVERIFY(box.writeFile(QString::fromLatin1(file), "\x7f" "ELF"));
    chmodPath(box.path(u"open"_s), 0777);
    chmodPath(box.path(u"sticky"_s), 01777);
    // The library alone changes its owner; the folder around it stays root's. The row that uses it
    // is therefore refused for the file itself.
    QCOMPARE(::chown(QFile::encodeName(box.path(u"theirs/libmyodbc5.so"_s)).constData(), 65534, 65534), 0);
    // A link of another user's, in root's folder.
    QVERIFY(QFile::link(box.path(u"lib"_s), box.path(u"link"_s)));
    // lchown changes the link itself. chown would follow it and give away the lib folder, and then
    // rows that count on a good library there would be refused for the wrong reason.
    QCOMPARE(::lchown(QFile::encodeName(box.path(u"link"_s)).constData(), 65534, 65534), 0);
}

// One section with its Driver first. more holds complete lines with their line breaks, or the open
// beginning of a value that the caller finishes, as the engine rows do.
QByteArray dataSource(const QByteArray &name, const QByteArray &driver, const QByteArray &more = {})
{
    return "[" + sources + name + "]\n\"Driver\"=\"" + driver + "\"\n" + more;
}

} // namespace

// Each test that starts a program builds its own Sandbox and checks the answer as well as the
// files left behind. The record for the system log is tested by calling batchRecord directly,
// without a process.
class TestRegistryHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all the tests of the class, so a run by an ordinary user
        // reports a skip instead of failures.
        if (::geteuid() != 0)
            QSKIP("the helper runs as root only");
    }

    // Commits a driver entry, a data source and a profile in one batch, then removes parts of them
    // with a second batch, and last reads the store back through the helper.
    void commitsAGoodBatch()
    {
        Sandbox box;
        makeFiles(box);
        // The library has to be the one made in the sandbox: the commit looks at the real file and
        // at the folders above it.
        const QByteArray lib = box.path(u"lib/libDB2CLI.so"_s).toUtf8();
        const QByteArray batch = header + "\n[" + drivers + "IBM DB2 ODBC DRIVER]\n\"Driver\"=\"" + lib + "\"\n\"UsageCount\"=dword:00000001\n\n"
                               + dataSource("SALE1", lib, "\"dbTYPE\"=\"DB2\"\n\"DatabaseName\"=\"SALE1\"\n")
                               + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n"
                                 "\"Server_Type\"=\"SQL\"\n\"DB_Name\"=\"a \\\"quoted\\\" \\\\ name\"\n";
        const Run run = runHelper({}, sealed(batch));
        QCOMPARE(run.output, QByteArray("OK\n"));
        QCOMPARE(run.exitCode, 0);
        // The whole file is compared, so the order of the values and the spelling of their names
        // must be kept as the batch gave them.
        QCOMPARE(box.readFile(u"odbc/odbc.ini"_s), "[SALE1]\nDriver=" + lib + "\ndbTYPE=DB2\nDatabaseName=SALE1\n");
        // The dword 00000001 of the batch stands in the ini file as the plain decimal 1.
        QCOMPARE(box.readFile(u"odbc/odbcinst.ini"_s), "[IBM DB2 ODBC DRIVER]\nDriver=" + lib + "\nUsageCount=1\n");

        // Deleting a value and a key, then reading back what the manager keeps.
        const Run second = runHelper({}, sealed(header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n\"DB_Name\"=-\n"
                                                         "[-" + drivers + "IBM DB2 ODBC DRIVER]\n"));
        QCOMPARE(second.output, QByteArray("OK\n"));
        // The deleted entry was the only section, so nothing is left in the file, not even an
        // empty section.
        QCOMPARE(box.readFile(u"odbc/odbcinst.ini"_s), QByteArray());

        // This key is above the profile but still within what the helper may read, so the export
        // starts there and goes down to the profile.
        const Run read = runHelper({u"--read"_s, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane"_s}, {});
        QCOMPARE(read.exitCode, 0);
        // The batches named only the lowest key, yet both keys above it are listed, without
        // values. DB_Name is gone and Server_Type is still there. The ODBC sections do not appear:
        // they are not kept in this store.
        QCOMPARE(read.output, QByteArray("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\n\n"
                                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA]\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n"
                                         "\"Server_Type\"=\"SQL\"\n"));
        // The mask is hexadecimal because Qt keeps each class of permissions in one hexadecimal
        // digit. 0x0777 drops the owner digit, 0x7000, and keeps user, group and other; what must
        // remain is 0x0600, so group and others may do nothing with the store.
        QCOMPARE(QFileInfo(box.store()).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    // One row per way root was made to load, start or write a file of a
    // user's choosing. %BOX% stands for the sandbox, %PID% for this process.
    void refusesHostileBatches_data()
    {
        // Each row gives a batch, in most cases sealed, and the exact answer line. The rows are
        // built before any sandbox exists, so paths stand as placeholders until
        // refusesHostileBatches fills them in.
        QTest::addColumn<QByteArray>("batch");
        QTest::addColumn<QString>("answer");
        // A library that passes the checks. Rows use it so that the refusal must come from the
        // other thing they contain.
        const QByteArray good = "%BOX%/lib/libmyodbc5.so";
        const QByteArray sale1 = sources + "SALE1";
        const QByteArray mysql = drivers + "MySQL ODBC 5.1 Driver";
        // The answer for a value whose name is not among those expected for the key. Both
        // arguments are put in by one call of arg, so a percent sign in the key could not be taken
        // for the second marker.
        const auto notWritten = [&](const QByteArray &key, const char *name) {
            return u"ERROR 注册表键 \"%1\" 的值 \"%2\" 不是本工具写的值, 以管理员身份不写入它\n"_s.arg(QString::fromUtf8(key), QString::fromUtf8(name));
        };
        // The path may still hold %BOX% or %PID%: arg replaces a percent sign only where a number
        // follows, so the placeholders outlive it.
        const auto notLoaded = [](const char *path, const char *why) {
            return u"ERROR 文件 \"%1\" 不能由管理员加载或启动: %2\n"_s.arg(QLatin1String(path), QString::fromUtf8(why));
        };
        // The answer for a library that is not one of the tools' drivers for that place, whoever
        // owns the file.
        const auto notOurs = [](const char *path) {
            return u"ERROR 文件 \"%1\" 不是本工具注册的驱动程序库, 以管理员身份不写入它\n"_s.arg(QLatin1String(path));
        };
        // The driver itself is a good one here and in the rows that follow, so the answer has to
        // name the extra value.
        QTest::newRow("an extension SQLite loads")
            << sealed(header + dataSource("SALE1", good, "\"LoadExt\"=\"%BOX%/open/libbad.so\"\n")) << notWritten(sale1, "LoadExt");
        QTest::newRow("a plugin folder of the MySQL client")
            << sealed(header + dataSource("SALE1", good, "\"PLUGIN_DIR\"=\"%BOX%/open\"\n")) << notWritten(sale1, "PLUGIN_DIR");
        QTest::newRow("environment of the connecting process")
            << sealed(header + dataSource("SALE1", good, "\"DMEnvAttr\"=\"SQL_ATTR_UNIXODBC_ENVATTR={TDSDUMP=/tmp/x}\"\n"))
            << notWritten(sale1, "DMEnvAttr");
        // The same kind of setting, this time in the driver's entry instead of a data source: the
        // names of values are checked in both files.
        QTest::newRow("a connection attribute of the driver manager")
            << sealed(header + "[" + mysql + "]\n\"Driver\"=\"" + good + "\"\n\"DMConnAttr\"=\"x\"\n") << notWritten(mysql, "DMConnAttr");
        QTest::newRow("a driver log with the password")
            << sealed(header + dataSource("SALE1", good, "\"CommLog\"=\"1\"\n")) << notWritten(sale1, "CommLog");
        QTest::newRow("a trace of every call")
            << sealed(header + dataSource("SALE1", good, "\"TraceFile\"=\"/etc/shadow\"\n")) << notWritten(sale1, "TraceFile");
        // The driver is the engine's own library, so even the data source that may start an engine
        // does not get a start command under this name.
        QTest::newRow("a command line the loader does not write")
            << sealed(header + dataSource("SALE1", "%BOX%/lib/libdbodbc9.so", "\"StartLine\"=\"/bin/sh\"\n"))
            << notWritten(sale1, "StartLine");
        // Written out by hand because dataSource would add a Driver. Neither the batch nor the
        // kept file names a driver for SALE1, so even an ordinary DatabaseName is refused.
        QTest::newRow("values of a data source without its driver")
            << sealed(header + "[" + sale1 + "]\n\"DatabaseName\"=\"x\"\n") << notWritten(sale1, "DatabaseName");
        // Root-owned libraries that are no registration's: the system's SQLite
        // driver writes files from SQL; a driver entry the tools connect by name.
        QTest::newRow("a root-owned library that is not the tools' driver")
            << sealed(header + dataSource("SALE1", "%BOX%/lib/libsqlite3odbc.so")) << notOurs("%BOX%/lib/libsqlite3odbc.so");
        // Here Driver holds the name of an entry in odbcinst.ini instead of a path. The answer
        // quotes it as it stands, in the place of a file.
        QTest::newRow("a driver by an entry's name") << sealed(header + dataSource("SALE1", "FreeTDS")) << notOurs("FreeTDS");
        QTest::newRow("an entry the tools connect by name")
            << sealed(header + "[" + drivers + "FreeTDS]\n\"Driver\"=\"" + good + "\"\n")
            << u"ERROR 驱动程序项 \"FreeTDS\" 不是本工具写的驱动程序项, 以管理员身份不修改它\n"_s;
        // The library is one of the tools' own, as the Firebird client row shows by getting past
        // its Driver. It just does not belong to the MySQL entry.
        QTest::newRow("the tools' entry with another registration's library")
            << sealed(header + "[" + mysql + "]\n\"Driver\"=\"%BOX%/lib/libOdbcFb.so\"\n") << notOurs("%BOX%/lib/libOdbcFb.so");
        // The same value with 1 is accepted in commitsAGoodBatch, so it is the number that is
        // refused here, not the name. The answer shows the dword in decimal.
        QTest::newRow("the tools' entry with a value they do not write")
            << sealed(header + "[" + drivers + "IBM DB2 ODBC DRIVER]\n\"UsageCount\"=dword:00000007\n")
            << u"ERROR 值 \"UsageCount\" 不能是 \"7\"\n"_s;
        // The link leads to the lib folder, where the same library would be accepted under its
        // direct path. Only the owner of the link makes the difference.
        QTest::newRow("a driver through another user's link")
            << sealed(header + dataSource("SALE1", "%BOX%/link/libmyodbc5.so"))
            << notLoaded("%BOX%/link/libmyodbc5.so", "经过 root 以外的用户可以修改的符号链接");
        // The path leads through the root folder of this test process, which is alive while the
        // helper runs. The answer must show the path as it was sent, not what it resolves to.
        QTest::newRow("a driver in another mount namespace")
            << sealed(header + dataSource("SALE1", "/proc/%PID%/root" + good))
            << notLoaded("/proc/%PID%/root%BOX%/lib/libmyodbc5.so", "位于 /proc 之中");
        // Setup names a library too, so it goes through the same check as Driver. File and folder
        // are both root's, yet the sticky folder alone is enough to refuse it.
        QTest::newRow("a root-owned driver in a sticky folder")
            << sealed(header + "[" + mysql + "]\n\"Setup\"=\"%BOX%/sticky/libmyodbc5S.so\"\n")
            << notLoaded("%BOX%/sticky/libmyodbc5S.so", "位于粘滞位文件夹 (如 /tmp) 之中, 其他用户可以在那里重新创建它");
        // The library belongs to root; it is the folder with mode 0777 that would let another user
        // put a different file under this name.
        QTest::newRow("a driver anyone may replace")
            << sealed(header + dataSource("SALE1", "%BOX%/open/libmyodbc5.so"))
            << notLoaded("%BOX%/open/libmyodbc5.so", "它或它上面的文件夹可以被 root 以外的用户修改");
        QTest::newRow("a driver of another user")
            << sealed(header + "[" + mysql + "]\n\"Driver\"=\"%BOX%/theirs/libmyodbc5.so\"\n")
            << notLoaded("%BOX%/theirs/libmyodbc5.so", "它或它上面的文件夹不属于 root");
        // The Driver is good and the second library, named by Client, is not: a path in a value of
        // the data source is checked like the driver's.
        QTest::newRow("a Firebird client anyone may replace")
            << sealed(header + dataSource("SALE1", "%BOX%/lib/libOdbcFb.so", "\"Client\"=\"%BOX%/open/libfbclient.so\"\n"))
            << notLoaded("%BOX%/open/libfbclient.so", "它或它上面的文件夹可以被 root 以外的用户修改");
        // Holds %1 for the value as the helper reads it, with the escapes of the batch removed: \"
        // in the batch is a plain quotation mark in the answer.
        const QString notEngine = u"ERROR Start 的值 \"%1\" 不是数据库引擎加上本工具使用的参数\n"_s;
        // Ends inside the open string of Start, so each row below adds a command, the closing
        // quotation mark and a line break.
        const QByteArray engine = dataSource("SALE1", "%BOX%/lib/libdbodbc9.so", "\"Start\"=\"");
        QTest::newRow("an engine started by a shell")
            << sealed(header + engine + "/bin/sh -c \\\"touch /x\\\" -qi\"\n") << notEngine.arg(u"/bin/sh -c \"touch /x\" -qi"_s);
        QTest::newRow("an engine started by env")
            << sealed(header + engine + "/usr/bin/env /tmp/x\"\n") << notEngine.arg(u"/usr/bin/env /tmp/x"_s);
        // makeFiles puts rteng9 into lib, owned by root, so the program would pass as a file and
        // the refusal is for what follows it.
        QTest::newRow("the engine with other switches")
            << sealed(header + engine + "%BOX%/lib/rteng9 -x -qi\"\n") << notEngine.arg(u"%BOX%/lib/rteng9 -x -qi"_s);
        QTest::newRow("the engine of another registration")
            << sealed(header + engine + "%BOX%/lib/rteng9 -q\"\n") << notEngine.arg(u"%BOX%/lib/rteng9 -q"_s);
        // The folder data exists and holds sale1.db, but there is no nologin in it, so the answer
        // ends with the reason that it does not exist.
        QTest::newRow("a database file the driver would create")
            << sealed(header + dataSource("SALE1", "%BOX%/lib/libdbodbc9.so", "\"DatabaseFile\"=\"%BOX%/data/nologin\"\n"))
            << u"ERROR 数据库文件 \"%BOX%/data/nologin\" 必须是已经存在的普通文件: 不存在\n"_s;
        // The answer differs from the one for an unknown name: Server is accepted as a name, and
        // its content is what is refused.
        QTest::newRow("a value the registration writes otherwise")
            << sealed(header + dataSource("SALE1", good, "\"Server\"=\"evil.example\"\n"))
            << u"ERROR 值 \"Server\" 不能是 \"evil.example\"\n"_s;
        // The name on the left is a driver the tools know, so the check goes on to the content,
        // which may not be a path.
        QTest::newRow("a driver list entry that is not a mark")
            << sealed(header + "[" + drivers + "ODBC Drivers]\n\"MySQL ODBC 5.1 Driver\"=\"%BOX%/open/libbad.so\"\n")
            << u"ERROR 值 \"MySQL ODBC 5.1 Driver\" 不能是 \"%BOX%/open/libbad.so\"\n"_s;
        // The reverse of the row before: the content is an ordinary mark, but the name belongs to
        // a driver that is not the tools', so the answer is the one for names.
        QTest::newRow("a driver list entry of another driver")
            << sealed(header + "[" + drivers + "ODBC Drivers]\n\"FreeTDS\"=\"installed\"\n")
            << notWritten(drivers + "ODBC Drivers", "FreeTDS");
        // In odbcinst.ini the section ODBC holds settings of the driver manager itself, so it is
        // refused as a driver entry before its value matters.
        QTest::newRow("tracing of every ODBC program")
            << sealed(header + "[" + drivers + "ODBC]\n\"Trace\"=\"Yes\"\n")
            << u"ERROR 驱动程序项 \"ODBC\" 不是本工具写的驱动程序项, 以管理员身份不修改它\n"_s;
        // Names compare as the driver manager compares them: U+017F is no "s",
        // so this is a data source, and its driver is checked as one.
        QTest::newRow("the data-source list spelled with a long s")
            << sealed(header + "[" + sources + "ODBC Data Source\xc5\xbf]\n\"Driver\"=\"%BOX%/open/libmyodbc5.so\"\n")
            << notLoaded("%BOX%/open/libmyodbc5.so", "它或它上面的文件夹可以被 root 以外的用户修改");
        // The first section gives "sales" a good driver. If the long s were folded to "s", the
        // second would borrow that driver and Database would pass; as a name of its own it has
        // none. The literal is split because the "a" would be read into the escape.
        QTest::newRow("another data source's values under a long s")
            << sealed(header + dataSource("sales", good) + "[" + sources + "\xc5\xbf" "ales]\n\"Database\"=\"x\"\n")
            << notWritten(sources + "\xc5\xbf" "ales", "Database");
        // A deletion writes no value, but its key would still reach the answer. The escape
        // character is shown there as "?", so the line cannot steer a terminal.
        QTest::newRow("a control character deep in a deleted key")
            << sealed(header + "[-" + sale1 + "\\x\x1b[2J\\y]\n")
            << u"ERROR 注册表键 \"%1\" 或值的名称含有控制字符\n"_s.arg(QString::fromUtf8(sale1 + "\\x?[2J\\y"));
        // The key is clean of control characters and is quoted unchanged; the value's name is not
        // repeated. The literal is split because "b" is a hexadecimal digit.
        QTest::newRow("a control character in a value name")
            << sealed(header + dataSource("SALE1", good, "\"Data\x07" "base\"=\"x\"\n"))
            << u"ERROR 注册表键 \"%1\" 或值的名称含有控制字符\n"_s.arg(QString::fromUtf8(sale1));
        // The kept data source [Kept] holds a Firebird client: not MySQL's.
        QTest::newRow("a new driver for values of another")
            << sealed(header + dataSource("Kept", good))
            << u"ERROR 数据源 \"%1\" 已有的值 \"Client\" 不是驱动程序 \"%BOX%/lib/libmyodbc5.so\" 的值, 以管理员身份不写入: 请先删除这个数据源\n"_s
                   .arg(QString::fromUtf8(sources + "Kept"));
        // U+212A (Kelvin) is no "K" to the driver manager: [Kept] is still checked.
        QTest::newRow("a new driver for values of another, after its name with the Kelvin sign")
            << sealed(header + dataSource("\xe2\x84\xaa" "ept", good) + dataSource("Kept", good))
            << u"ERROR 数据源 \"%1\" 已有的值 \"Client\" 不是驱动程序 \"%BOX%/lib/libmyodbc5.so\" 的值, 以管理员身份不写入: 请先删除这个数据源\n"_s
                   .arg(QString::fromUtf8(sources + "Kept"));
        // Without Driver the driver manager takes [Default]'s driver.
        QTest::newRow("a data source whose Driver the batch removes again")
            << sealed(header + dataSource("X3", good, "\"Database\"=\"x\"\n\"Driver\"=-\n"))
            << u"ERROR 数据源 \"%1\" 有值 \"Database\" 而没有 Driver: 驱动程序管理器会用 [Default] 的驱动程序, 以管理员身份不写入\n"_s
                   .arg(QString::fromUtf8(sources + "X3"));
        // The first section does name a driver, but the deletion takes it away again. The expected
        // answer is about the missing Driver, not about an unknown value as in the row without any
        // driver: what counts is the state after the last operation.
        QTest::newRow("a data source deleted and written again without Driver")
            << sealed(header + dataSource("X3", good) + "[-" + sources + "X3]\n[" + sources + "X3]\n\"Database\"=\"x\"\n")
            << u"ERROR 数据源 \"%1\" 有值 \"Database\" 而没有 Driver: 驱动程序管理器会用 [Default] 的驱动程序, 以管理员身份不写入\n"_s
                   .arg(QString::fromUtf8(sources + "X3"));
        QTest::newRow("a key of another program") << sealed(header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"x\"=\"y\"\n")
                                                  << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\" 不是本工具可以修改的键\n"_s;
        // Only what lies below this key may be changed. Deleting the key itself would take away
        // every data source at once, those of other programs included.
        QTest::newRow("the data sources' own key")
            << sealed(header + "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI]\n")
            << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\" 不是本工具可以修改的键\n"_s;
        // The separator at the end does not make it a key below the profiles' key. The answer
        // repeats the key as it was sent, with that separator.
        QTest::newRow("the profiles' own key")
            << sealed(header + "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\]\n")
            << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\\" 不是本工具可以修改的键\n"_s;
        // In an ini file a semicolon can begin a comment, so such a name would not be read back as
        // it was written.
        QTest::newRow("a data-source name the driver manager misreads")
            << sealed(header + dataSource("a;b", good)) << u"ERROR 名称 \"a;b\"含有数据源名称不允许的字符 \";\"\n"_s;
        // Written in small letters on purpose: the reserved section is [Default], so the
        // comparison has to ignore case.
        QTest::newRow("a reserved name")
            << sealed(header + dataSource("default", good))
            << u"ERROR 名称 \"default\" 是 ODBC 配置文件中有专门用途的节, 不能用作数据源名称\n"_s;
        QTest::newRow("a profile below a profile")
            << sealed(header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\a\\b]\n\"DB_Name\"=\"x\"\n")
            << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\a\\b\" 太深: 这里只有一层键\n"_s;
        // The first key could be committed alone. The store must still hold the bare header
        // afterwards, which shows that the batch is taken as a whole or not at all.
        QTest::newRow("a good key beside a bad one")
            << sealed(header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n\"DB_Name\"=\"x\"\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft]\n\"x\"=\"y\"\n")
            << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\" 不是本工具可以修改的键\n"_s;
        QTest::newRow("a value line break smuggled in")
            << sealed(header + "[" + sale1 + "]\n\"Driver\"=\"x\n\"DumpFile\"=\"/tmp/q\"\n")
            << u"ERROR 输入无法使用: 第 3 行的值既不是字符串, 也不是 dword 或 -\n"_s;
        const QString incomplete = u"ERROR 输入无法使用: 输入不完整: 最后一行不是 \";END 字节数\", 或者字节数与前面的内容不符 (发送方可能中途退出)\n"_s;
        // Two profiles that would be accepted if sealed correctly, so the next three rows are
        // refused for their end alone.
        const QByteArray profiles = header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\A]\n\"DB_Name\"=\"a\"\n"
                                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\B]\n\"DB_Name\"=\"b\"\n";
        // The 30 bytes taken off are the last value line, 14 bytes, and 16 bytes of the key line
        // before it. Profile A is still whole, so without the end line the loss could pass
        // unnoticed.
        QTest::newRow("a batch cut short") << sealed(profiles).first(profiles.size() - 30) << incomplete;
        QTest::newRow("a batch without its end") << profiles << incomplete;
        // The count is one too high. refusesHostileBatches sees that it does not fit and sends the
        // batch as it is, without sealing it again.
        QTest::newRow("an end that counts more") << profiles + ";END " + QByteArray::number(profiles.size() + 1) + '\n' << incomplete;
        // Sealed correctly, so the count is accepted and the refusal comes from the missing file
        // header.
        QTest::newRow("garbage") << sealed("\x01\x02 rm -rf /\n")
                                 << u"ERROR 输入无法使用: 第 1 行不是文件头 \"Windows Registry Editor Version 5.00\"\n"_s;
        // The byte 0xff does not occur in UTF-8 at all, so no reading of the text can succeed.
        QTest::newRow("not UTF-8") << sealed(header + "[" + sources + "\xff]\n") << u"ERROR 输入无法使用: 输入不是 UTF-8 文本\n"_s;
        QTest::newRow("a value outside any key") << sealed(header + "\"Driver\"=\"x\"\n")
                                                 << u"ERROR 输入无法使用: 第 2 行的值不属于任何键\n"_s;
        // Each line has 12 bytes, so 50001 of them make 600012, well below 1 MiB: the limit on
        // operations is reached, not the one on size. All of them delete the same name, and still
        // each counts.
        QByteArray many = header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\A]\n";
        for (int i = 0; i < 50001; ++i)
            many += "\"DB_Name\"=-\n";
        QTest::newRow("more operations than a batch holds")
            << sealed(many) << u"ERROR 一批修改有 50001 项, 超过 50000 项, 不是本工具的一批修改\n"_s;
        // Padded with comment lines, which are no operations, so nothing but the size can be the
        // reason. The loop ends once the text alone is past the limit, before the end line is
        // added.
        QByteArray big = header;
        while (big.size() <= 1024 * 1024)
            big += "; padding of a batch that is far larger than any the tools send\n";
        QTest::newRow("over 1 MiB") << sealed(big) << u"ERROR 输入超过 1 MiB, 不是本工具的一批修改\n"_s;
    }

    // Fills in a row's placeholders, sends the batch to the helper and expects the exact answer,
    // exit code 1 and three files with the same bytes as before.
    void refusesHostileBatches()
    {
        QFETCH(QByteArray, batch);
        QFETCH(QString, answer);
        Sandbox box;
        makeFiles(box);
        // The comment line must survive as well, and Client gives [Kept] a value that does not fit
        // a MySQL driver, which two of the rows depend on. The same text serves for both ini
        // files.
        const QByteArray ini = "; the administrator's note\n[Kept]\nDriver=Kept Driver\nClient=/opt/fb/libfbclient.so\n";
        QVERIFY(box.writeFile(u"odbc/odbc.ini"_s, ini));
        QVERIFY(box.writeFile(u"odbc/odbcinst.ini"_s, ini));
        QVERIFY(box.writeFile(u"registry.reg"_s, header));
        const QByteArray pid = QByteArray::number(::getpid());
        // The end line counts the text as sent, so it is sealed again after the names are filled in.
        const qsizetype end = batch.lastIndexOf(";END ");
        // True when the row's own end line fits its text. Rows that lack an end or count wrongly
        // must be sent that way, so they are not sealed again. The test for end comes first
        // because first() needs a length that is not negative.
        const bool sealedRight = end >= 0 && batch.endsWith('\n') && sealed(batch.first(end)) == batch;
        // A real path is seldom as long as its placeholder, so the replacement changes the number
        // of bytes and the old count would no longer fit.
        QByteArray text = (sealedRight ? batch.first(end) : batch).replace("%BOX%", box.root().toUtf8()).replace("%PID%", pid);
        const Run run = runHelper({}, sealedRight ? sealed(text) : text);
        // The whole output is compared, so a second line or a partial success would fail as well.
        QCOMPARE(QString::fromUtf8(run.output), QString(answer).replace(u"%BOX%"_s, box.root()).replace(u"%PID%"_s, QString::fromLatin1(pid)));
        QCOMPARE(run.exitCode, 1);
        // Compared byte for byte: a file that was merely written again in another form would be
        // noticed too.
        QCOMPARE(box.readFile(u"odbc/odbc.ini"_s), ini);
        QCOMPARE(box.readFile(u"odbc/odbcinst.ini"_s), ini);
        QCOMPARE(box.readFile(u"registry.reg"_s), header);
    }

    // A file system a user may mount (removable media, an image, FUSE) is
    // mounted nosuid: a root-owned library there is still the user's choice.
    void refusesALibraryOnANosuidMount()
    {
        Sandbox box;
        const QByteArray folder = QFile::encodeName(box.path(u"media"_s));
        QVERIFY(QDir().mkpath(box.path(u"media"_s)));
        // The mount belongs to root and has mode 0755, so owner and permissions give no ground for
        // refusal and nosuid is what remains. The text of errno explains a failure where root may
        // not mount, as in some containers.
        QVERIFY2(::mount("tmpfs", folder.constData(), "tmpfs", MS_NOSUID, "size=64k,mode=0755") == 0, std::strerror(errno));
        // Declared after box, so it runs before box is destroyed, also when a check below returns
        // early. MNT_DETACH takes the mount away even if something still uses it.
        const auto unmount = qScopeGuard([&] { ::umount2(folder.constData(), MNT_DETACH); });
        // Written after the mount. Before it, the file would lie in the folder underneath and be
        // hidden.
        QVERIFY(box.writeFile(u"media/libmyodbc5.so"_s, "\x7f" "ELF"));
        const QByteArray lib = box.path(u"media/libmyodbc5.so"_s).toUtf8();
        const Run run = runHelper({}, sealed(header + "[" + drivers + "MySQL ODBC 5.1 Driver]\n\"Driver\"=\"" + lib + "\"\n"));
        QCOMPARE(QString::fromUtf8(run.output),
                 u"ERROR 文件 \"%1\" 不能由管理员加载或启动: 位于以 nosuid 挂载的文件系统上 (用户可以挂载的那种)\n"_s.arg(QString::fromUtf8(lib)));
        // This sandbox was given no driver file, so one that exists now could only come from a
        // batch that was not refused.
        QVERIFY(!QFileInfo::exists(box.odbcinstIni()));
    }

    // A link root alone can change is followed (Debian's own drivers are
    // links), its target checked the same way; a hop through anything another
    // user can change is refused. %1 is the sandbox.
    void followsOnlyLinksRootAloneCanChange_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("why"); // empty: committed
        // lib/libmyodbc5.so points to ../real/libmyodbc5-8.0.so. The target has another file name,
        // so the library is recognized although its real name differs.
        QTest::newRow("a relative link beside the library") << u"%1/lib/libmyodbc5.so"_s << QString();
        QTest::newRow("a chain of root's links") << u"%1/product/libmyodbc5.so"_s << QString();
        QTest::newRow("a link to a folder, then up again") << u"%1/up/../lib/libmyodbc5.so"_s << QString();
        // The hop folder and the link in it are root's; the target lies in theirs, which is not.
        // The reason is thus found at the far end of the link.
        QTest::newRow("a hop through another user's folder")
            << u"%1/hop/libmyodbc5.so"_s << u"它或它上面的文件夹不属于 root"_s;
        // The target is the same good library as in the accepted rows. The folder that holds the
        // link decides, because whoever may write there can exchange the link.
        QTest::newRow("a link in a folder anyone may write")
            << u"%1/open/libmyodbc5.so"_s << u"它或它上面的文件夹可以被 root 以外的用户修改"_s;
        QTest::newRow("a link in a sticky folder")
            << u"%1/sticky/libmyodbc5.so"_s << u"位于粘滞位文件夹 (如 /tmp) 之中, 其他用户可以在那里重新创建它"_s;
        QTest::newRow("a link into /proc") << u"%1/magic/libmyodbc5.so"_s << u"位于 /proc 之中"_s;
        // The link names itself, so following it has no end; a limit on the number of links has to
        // stop it.
        QTest::newRow("links in a circle") << u"%1/circle/libmyodbc5.so"_s << u"符号链接层数过多"_s;
    }

    void followsOnlyLinksRootAloneCanChange()
    {
        QFETCH(QString, driver);
        QFETCH(QString, why);
        Sandbox box;
        // The one real library that the accepted rows reach. The other names for it are links made
        // below.
        QVERIFY(box.writeFile(u"real/libmyodbc5-8.0.so"_s, "\x7f" "ELF"));
        QVERIFY(box.writeFile(u"theirs/libmyodbc5.so"_s, "\x7f" "ELF"));
        // Here the folder changes its owner and the library in it stays root's, the other way
        // round from makeFiles.
        QCOMPARE(::chown(QFile::encodeName(box.path(u"theirs"_s)).constData(), 65534, 65534), 0);
        for (const char *folder : {"lib", "product", "up", "hop", "open", "sticky", "magic", "circle"})
            QVERIFY(QDir().mkpath(box.path(QString::fromLatin1(folder))));
        chmodPath(box.path(u"open"_s), 0777);
        chmodPath(box.path(u"sticky"_s), 01777);
        // The target is stored as text and read from the link's own folder, so "../real" in lib
        // means the real folder beside lib. A failing QCOMPARE leaves the lambda only, not the
        // test.
        const auto link = [&](const QByteArray &target, const char *name) {
            QCOMPARE(::symlink(target.constData(), QFile::encodeName(box.path(QString::fromLatin1(name))).constData()), 0);
        };
        const QByteArray root = QFile::encodeName(box.root());
        link("../real/libmyodbc5-8.0.so", "lib/libmyodbc5.so");
        // Points to the link in lib, which points to real: two links one after the other, both
        // root's, in folders that root alone may change.
        link(root + "/lib/libmyodbc5.so", "product/libmyodbc5.so");
        link(root + "/real", "up/real");
        link(root + "/theirs/libmyodbc5.so", "hop/libmyodbc5.so");
        link(root + "/real/libmyodbc5-8.0.so", "open/libmyodbc5.so");
        link(root + "/real/libmyodbc5-8.0.so", "sticky/libmyodbc5.so");
        // /proc/self/root is the root folder of whichever process reads it, so the link would
        // reach the good library. It is refused for the way it takes.
        link("/proc/self/root" + root + "/real/libmyodbc5-8.0.so", "magic/libmyodbc5.so");
        link("libmyodbc5.so", "circle/libmyodbc5.so");
        const QString path = driver.arg(box.root());
        const Run run = runHelper({}, sealed(header + "[" + drivers + "MySQL ODBC 5.1 Driver]\n\"Driver\"=\"" + path.toUtf8() + "\"\n"));
        // The answer names the path from the batch, even when the fault lies in a later hop.
        QCOMPARE(QString::fromUtf8(run.output),
                 why.isEmpty() ? u"OK\n"_s : u"ERROR 文件 \"%1\" 不能由管理员加载或启动: %2\n"_s.arg(path, why));
        // The driver file exists after the run exactly when the row expects a commit.
        QCOMPARE(QFileInfo::exists(box.odbcinstIni()), why.isEmpty());
    }

    void readsOnlyTheToolsKeys_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("answer");
        QTest::newRow("another program's key") << QStringList{u"--read"_s, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other"_s}
                                               << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\" 不是本工具可以读取的键\n"_s;
        // A key above the allowed one is refused as well: its export would contain everything
        // below it, other programs' keys included.
        QTest::newRow("the whole store") << QStringList{u"--read"_s, u"HKEY_LOCAL_MACHINE"_s}
                                         << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\" 不是本工具可以读取的键\n"_s;
        // The number of arguments is right, but the first is not "--read", so the usage line is
        // the answer and the path is not opened.
        QTest::newRow("a file named by the caller") << QStringList{u"--store"_s, u"/etc/shadow"_s}
                                                    << u"ERROR 用法: norvix-registry-helper [--read 注册表键] (一批修改从标准输入读取)\n"_s;
    }

    void readsOnlyTheToolsKeys()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, answer);
        Sandbox box;
        // The store does hold the key that the first row asks for, so the refusal cannot come from
        // its being absent.
        QVERIFY(box.writeFile(u"registry.reg"_s, header + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"secret\"=\"x\"\n"));
        const Run run = runHelper(arguments, {});
        QCOMPARE(QString::fromUtf8(run.output), answer);
        QCOMPARE(run.exitCode, 1);
    }

    // The reader that every user may start gives the applications and nothing else.
    void readerGivesOnlyTheApplications_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("answer");
        // The answer begins with the file header and has no OK line: a successful read prints the
        // export alone. The requested key comes first, then the application below it.
        QTest::newRow("the applications") << QStringList{u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models"_s} << 0
                                          << u"Windows Registry Editor Version 5.00\n\n"
                                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models]\n\n"
                                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models\\SALE_man]\n"
                                             "\"Appname\"=\"销售管理\"\n"_s;
        // The helper would print this key; the reader may not, because profiles can hold
        // passwords.
        QTest::newRow("the profiles") << QStringList{u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA"_s} << 1
                                      << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\" 不是本工具可以读取的键\n"_s;
        // The parent of the applications is refused too, since its export would bring the profiles
        // along.
        QTest::newRow("the maker's key") << QStringList{u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane"_s} << 1
                                         << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\" 不是本工具可以读取的键\n"_s;
        // The reader takes exactly one argument and knows no switches, so two arguments give its
        // own usage line.
        QTest::newRow("the helper's switch") << QStringList{u"--read"_s, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane"_s} << 1
                                             << u"ERROR 用法: norvix-registry-reader 注册表键\n"_s;
    }

    void readerGivesOnlyTheApplications()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, answer);
        Sandbox box;
        // The store holds a profile with a password beside the applications. The row that succeeds
        // is compared in full, so any line of the profile in the output would fail it.
        QVERIFY(box.writeFile(u"registry.reg"_s, header + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n"
                                                          "\"Password\"=\"secret\"\n\n"
                                                          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models\\SALE_man]\n"
                                                          "\"Appname\"=\"销售管理\"\n"));
        const Run run = runHelper(arguments, {}, QStringLiteral(READER_PROGRAM));
        QCOMPARE(QString::fromUtf8(run.output), answer);
        QCOMPARE(run.exitCode, exitCode);
    }

    // Root started with a user's variables (sudo -E) must not write where that
    // user chose. The value is the variable's text, %1 the folder it names.
    void refusesLocationsOthersMayChange_data()
    {
        // Each row names a variable, its text, the mode and owner of the chosen folder, and the
        // reason expected in the refusal.
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("ownedByNobody");
        QTest::addColumn<QString>("why"); // empty: used
        QTest::newRow("store in a folder anyone may write")
            << QByteArray("NORVIX_REGISTRY") << u"%1/registry.reg"_s << 0777 << false << u"它或它上面的文件夹可以被 root 以外的用户修改"_s;
        // The folder is in order here, so the ending of the file name is the ground for refusal: a
        // store must end in .reg.
        QTest::newRow("store of another kind")
            << QByteArray("NORVIX_REGISTRY") << u"%1/override.conf"_s << 0755 << false << u"不是 .reg 文件"_s;
        QTest::newRow("ODBC files in a folder of another user")
            << QByteArray("ODBCSYSINI") << u"%1"_s << 0755 << true << u"它或它上面的文件夹不属于 root"_s;
        // Mode 0775 gives the group the right to write, and that is enough: the check does not
        // look only at what everyone may do.
        QTest::newRow("ODBC files in a group-writable folder")
            << QByteArray("ODBCSYSINI") << u"%1"_s << 0775 << false << u"它或它上面的文件夹可以被 root 以外的用户修改"_s;
        QTest::newRow("ODBC files in a sticky folder")
            << QByteArray("ODBCSYSINI") << u"%1"_s << 01777 << false << u"是粘滞位文件夹, 其他用户可以在里面创建文件"_s;
        // The test makes this link beside the folder and gives it to another user, while the
        // folder it leads to is root's with mode 0755.
        QTest::newRow("ODBC files through a symbolic link")
            << QByteArray("ODBCSYSINI") << u"%1-link"_s << 0755 << false << u"经过 root 以外的用户可以修改的符号链接"_s;
        // This variable holds a file name without a folder, so the value has no %1 and is used as
        // it stands.
        QTest::newRow("a driver file of another kind")
            << QByteArray("ODBCINSTINI") << u"override.conf"_s << 0755 << false << u"不是 .ini 文件"_s;
        QTest::newRow("a driver file in another folder")
            << QByteArray("ODBCINSTINI") << u"../chosen/odbcinst.ini"_s << 0755 << false << u"不是单独的文件名"_s;
        // The file is not there yet, and in a sticky folder any user could create it first. The
        // reason therefore names the missing file, unlike the row for the ODBC folder itself.
        QTest::newRow("the user file of root's data sources in a sticky folder")
            << QByteArray("ODBCINI") << u"%1/odbc.ini"_s << 01777 << false << u"不存在, 而其他用户可以在它所在的粘滞位文件夹里创建它"_s;
        // What the driver manager and the drivers read from the home.
        QTest::newRow("a home of another user")
            << QByteArray("HOME") << u"%1"_s << 0755 << true << u"它或它上面的文件夹不属于 root"_s;
        QTest::newRow("settings of another user")
            << QByteArray("XDG_CONFIG_HOME") << u"%1"_s << 0755 << true << u"它或它上面的文件夹不属于 root"_s;
        // Taken as written: ".." leaves a folder only after it was reached.
        QTest::newRow("ODBC files past another user's folder")
            << QByteArray("ODBCSYSINI") << u"%1/theirs/.."_s << 0755 << false << u"它或它上面的文件夹不属于 root"_s;
        // Nothing exists at this path, and the commit is expected to go through although the
        // folder above belongs to another user.
        QTest::newRow("settings that do not exist") << QByteArray("XDG_CONFIG_HOME") << u"%1/theirs/none"_s << 0755 << false << QString();
        // Qt reads a relative folder below whatever folder is current then.
        QTest::newRow("settings in a relative folder not made yet")
            << QByteArray("XDG_CONFIG_DIRS") << u"norvix-not-made-yet"_s << 0755 << false << u"不是绝对路径"_s;
        // The folder new is missing too, so the commit has to create it on the way to the store.
        QTest::newRow("a store not made yet, in root's folder")
            << QByteArray("NORVIX_REGISTRY") << u"%1/new/registry.reg"_s << 0755 << false << QString();
        QTest::newRow("a sandbox only root may enter") << QByteArray("ODBCSYSINI") << u"%1"_s << 0700 << false << QString();
        // The same mode that is refused for the ODBC files is accepted here: a sticky folder, like
        // /tmp, is the usual place for temporary files.
        QTest::newRow("temporary files in a sticky folder") << QByteArray("TMPDIR") << u"%1"_s << 01777 << false << QString();
    }

    void refusesLocationsOthersMayChange()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QString, value);
        QFETCH(int, folderMode);
        QFETCH(bool, ownedByNobody);
        QFETCH(QString, why);
        Sandbox box;
        const QString folder = box.path(u"chosen"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(folder, folder + u"-link"_s));
        // The link itself goes to the other user; the folder keeps its owner, so the rows that use
        // the plain path are not affected.
        QCOMPARE(::lchown(QFile::encodeName(folder + u"-link"_s).constData(), 65534, 65534), 0);
        // A folder of another user's inside the chosen one.
        QVERIFY(QDir().mkpath(folder + u"/theirs"_s));
        QCOMPARE(::chown(QFile::encodeName(folder + u"/theirs"_s).constData(), 65534, 65534), 0);
        chmodPath(folder, mode_t(folderMode));
        // Done after everything inside the folder has been made, and for the folder alone, not for
        // what it contains.
        if (ownedByNobody)
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        // arg on a text without a marker would leave it unchanged but print a warning, so it is
        // called only where %1 occurs.
        const QString text = value.contains(u"%1"_s) ? value.arg(folder) : value;
        const QByteArray old = qgetenv(variable.constData());
        // Set in this process and inherited by the helper when runHelper starts it.
        qputenv(variable.constData(), text.toUtf8());
        // The batch holds just a profile and touches no ODBC file. Rows with ODBC variables are
        // refused all the same, so the locations are checked whatever the batch contains.
        const QByteArray batch = header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n\"DB_Name\"=\"x\"\n";
        const Run run = runHelper({}, sealed(batch));
        // Restored before the first comparison, since a failing one returns at once and would
        // leave the row's value to the rows after it.
        qputenv(variable.constData(), old);
        const QString refused = u"ERROR 以管理员身份运行时不使用环境变量 %1 指定的位置 \"%2\": %3\n"_s;
        QCOMPARE(QString::fromUtf8(run.output), why.isEmpty() ? u"OK\n"_s : refused.arg(QString::fromLatin1(variable), text, why));
        // A store may appear in the sandbox, in the chosen folder or at the path the row gave. It
        // must be in one of these places after a commit and in none after a refusal.
        QCOMPARE(QFileInfo::exists(box.store()) || QFileInfo::exists(folder + u"/registry.reg"_s)
                     || (variable == "NORVIX_REGISTRY" && QFileInfo::exists(text)),
                 why.isEmpty());
    }

    // Who asked and which keys, for the system log; never a value.
    void recordsWhoChangedWhat()
    {
        platform::RegistryBatch batch;
        const QString profile = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP"_s;
        // Two operations of one kind on one key, which must share an entry and name the key once.
        // Their values are distinctive, so one that leaked into the record would break the
        // comparison.
        batch.setString(profile, u"DB_User"_s, u"secret-user"_s);
        batch.setString(profile, u"DB_PWD"_s, u"secret-password"_s);
        batch.deleteKey(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\OLD"_s);
        // The 3 counts operations, while two entries follow: the pair of sets and the deletion.
        QCOMPARE(helper::batchRecord(batch, u"uid 1000"_s),
                 u"uid 1000 提交的一批修改, 3 项: 设置 HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP: DB_User, "
                 "DB_PWD; 删除键 HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\OLD"_s);
        // Many keys, and one key with many names, many times over: one record
        // that syslog takes, counting what it leaves out.
        platform::RegistryBatch large;
        // Each key differs from the one before, so these become 3000 entries, far more than one
        // record can hold.
        for (int i = 0; i < 3000; ++i)
            large.setString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\P"_s + QString::number(i), u"DB_PWD"_s, u"pw"_s);
        const QString record = helper::batchRecord(large, u"uid 1000"_s);
        // 900 is the limit that batchRecord keeps, counted in UTF-8 bytes. The message prints the
        // record itself when the check fails.
        QVERIFY2(record.toUtf8().size() <= 900 && !record.contains(u"pw,"_s), qPrintable(record));
        QVERIFY(record.startsWith(u"uid 1000 提交的一批修改, 3000 项: 设置 HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\P0: DB_PWD; "_s));
        // The word stands once in each entry that is listed, so counting it gives the number of
        // keys shown.
        const qsizetype shown = record.count(u"设置 "_s);
        // Listed and unlisted entries must add up to 3000: with 10 shown, the tail would have to
        // say 2990.
        QVERIFY(record.endsWith(u"; 另有 %1 项未列出"_s.arg(3000 - shown)));
        platform::RegistryBatch repeated;
        // One key, so one entry. i % 5000 gives 5000 different names, each four times, and they
        // come round again long after the first were listed; a repeat must not be listed or
        // counted a second time.
        for (int i = 0; i < 20000; ++i)
            repeated.setString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\P"_s, u"N"_s + QString::number(i % 5000), u"x"_s);
        const QString one = helper::batchRecord(repeated, u"uid 1000"_s);
        QVERIFY2(one.toUtf8().size() <= 900, qPrintable(one));
        // The first names are listed in order, and the rest appear as a number within the entry,
        // which shows that a single key with many names is shortened instead of being left out.
        QVERIFY2(one.contains(u"N0, N1, N2"_s) && one.contains(u"个值)"_s), qPrintable(one));
    }
};

// Runs without a GUI application object, so the test needs no display.
QTEST_GUILESS_MAIN(TestRegistryHelper)
#include "tst_registry_helper.moc"
