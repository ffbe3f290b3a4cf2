// The root helper as its callers meet it: a batch on standard input, one line
// of answer, and files that change only when every line of the batch is fine.
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::Sandbox;

namespace {

const QByteArray header = "Windows Registry Editor Version 5.00\n";

struct Run
{
    int exitCode = -1;
    QByteArray output;
};

Run runHelper(const QStringList &arguments, const QByteArray &input,
              const QString &program = QStringLiteral(HELPER_PROGRAM))
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted())
        return {};
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput()};
}

// A file only root may change, and one in a folder anyone may write.
struct DriverFiles
{
    QString rootOnly;
    QString anyoneMayWrite;
};

DriverFiles makeDriverFiles(const Sandbox &box)
{
    box.writeFile(QStringLiteral("lib/libgood.so"), "\x7f" "ELF");
    box.writeFile(QStringLiteral("open/libbad.so"), "\x7f" "ELF");
    ::chmod(QFile::encodeName(box.path(QStringLiteral("open"))).constData(), 0777);
    return {box.path(QStringLiteral("lib/libgood.so")), box.path(QStringLiteral("open/libbad.so"))};
}

QByteArray dataSource(const QString &name, const QString &driver)
{
    return "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\" + name.toUtf8() + "]\n\"Driver\"=\""
         + driver.toUtf8() + "\"\n\"DatabaseName\"=\"" + name.toUtf8() + "\"\n";
}

} // namespace

class TestRegistryHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("the helper runs as root only");
    }

    void commitsAGoodBatch()
    {
        Sandbox box;
        const DriverFiles files = makeDriverFiles(box);
        const QByteArray batch = header + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\Good Driver]\n\"Driver\"=\""
                               + files.rootOnly.toUtf8() + "\"\n\n" + dataSource(QStringLiteral("SALE1"), QStringLiteral("Good Driver"))
                               + "\"UsageCount\"=dword:0000001a\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n"
                                 "\"Server_Type\"=\"SQL\"\n\"DB_Name\"=\"a \\\"quoted\\\" \\\\ name\"\n";
        const Run run = runHelper({}, batch);
        QCOMPARE(run.output, QByteArray("OK\n"));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")),
                 QByteArray("[SALE1]\nDriver=Good Driver\nDatabaseName=SALE1\nUsageCount=26\n"));
        QCOMPARE(box.readFile(QStringLiteral("odbc/odbcinst.ini")),
                 "[Good Driver]\nDriver=" + files.rootOnly.toUtf8() + "\n");

        // Deleting a value and a key, then reading back what the manager keeps.
        const Run second = runHelper({}, header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\SALE1]\n\"UsageCount\"=-\n"
                                                  "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\Good Driver]\n");
        QCOMPARE(second.output, QByteArray("OK\n"));
        QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), QByteArray("[SALE1]\nDriver=Good Driver\nDatabaseName=SALE1\n"));
        QCOMPARE(box.readFile(QStringLiteral("odbc/odbcinst.ini")), QByteArray());

        const Run read = runHelper({QStringLiteral("--read"), QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane")}, {});
        QCOMPARE(read.exitCode, 0);
        QCOMPARE(read.output, QByteArray("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\n\n"
                                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA]\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n"
                                         "\"Server_Type\"=\"SQL\"\n\"DB_Name\"=\"a \\\"quoted\\\" \\\\ name\"\n"));
        QCOMPARE(QFileInfo(box.store()).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    void refusesHostileBatches_data()
    {
        QTest::addColumn<QByteArray>("batch");
        QTest::addColumn<QString>("answer");
        const QString anyone = u"/tmp/norvix-open/libbad.so"_s;
        QTest::newRow("a key of another program")
            << header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"x\"=\"y\"\n"
            << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\" 不是本工具可以修改的键\n"_s;
        QTest::newRow("the data sources' own key")
            << header + "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI]\n"
            << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\" 不是本工具可以修改的键\n"_s;
        QTest::newRow("the profiles' own key")
            << header + "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\]\n"
            << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\\" 不是本工具可以修改的键\n"_s;
        QTest::newRow("a data-source name the driver manager misreads")
            << header + dataSource(u"a;b"_s, u"Good Driver"_s)
            << u"ERROR 名称 \"a;b\"含有数据源名称不允许的字符 \";\"\n"_s;
        QTest::newRow("a reserved name")
            << header + dataSource(u"default"_s, u"Good Driver"_s)
            << u"ERROR 名称 \"default\" 是 ODBC 配置文件中有专门用途的节, 不能用作数据源名称\n"_s;
        QTest::newRow("a profile below a profile")
            << header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\a\\b]\n\"DB_Name\"=\"x\"\n"
            << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\a\\b\" 太深: 这里只有一层键\n"_s;
        QTest::newRow("a driver file anyone may replace")
            << header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\Bad]\n\"Driver\"=\"" + anyone.toUtf8() + "\"\n"
            << u"ERROR 文件 \"/tmp/norvix-open/libbad.so\" 不是只有 root 可以修改的现有普通文件 (需要绝对路径)\n"_s;
        QTest::newRow("a driver file by a relative name")
            << header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\Bad]\n\"Setup\"=\"libbad.so\"\n"
            << u"ERROR 文件 \"libbad.so\" 不是只有 root 可以修改的现有普通文件 (需要绝对路径)\n"_s;
        QTest::newRow("a data source naming a library anyone may replace")
            << header + dataSource(u"SALE1"_s, anyone)
            << u"ERROR 文件 \"/tmp/norvix-open/libbad.so\" 不是只有 root 可以修改的现有普通文件 (需要绝对路径)\n"_s;
        QTest::newRow("an engine anyone may replace")
            << header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\SALE1]\n\"Start\"=\"\\\"/tmp/norvix-open/rt eng9\\\" -c 8m\"\n"
            << u"ERROR 文件 \"/tmp/norvix-open/rt eng9\" 不是只有 root 可以修改的现有普通文件 (需要绝对路径)\n"_s;
        QTest::newRow("tracing of every ODBC program")
            << header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC]\n\"Trace\"=\"Yes\"\n"
            << u"ERROR odbcinst.ini 的 [ODBC] 节是驱动程序管理器自己的设置, 助手程序不修改它\n"_s;
        QTest::newRow("a driver log over any file")
            << header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\SALE1]\n\"DumpFile\"=\"/etc/shadow\"\n"
            << u"ERROR 值 \"DumpFile\" 会让驱动程序写入或加载它指定的文件, 助手程序不写这个值\n"_s;
        QTest::newRow("a good key beside a bad one")
            << header + dataSource(u"SALE1"_s, u"Good Driver"_s) + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft]\n\"x\"=\"y\"\n"
            << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\" 不是本工具可以修改的键\n"_s;
        QTest::newRow("a value line break smuggled in")
            << header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\SALE1]\n\"Driver\"=\"x\n\"DumpFile\"=\"/tmp/q\"\n"
            << u"ERROR 输入无法使用: 第 3 行的值既不是字符串, 也不是 dword 或 -\n"_s;
        QTest::newRow("garbage") << QByteArray("\x01\x02 rm -rf /\n")
                                 << u"ERROR 输入无法使用: 第 1 行不是文件头 \"Windows Registry Editor Version 5.00\"\n"_s;
        QTest::newRow("not UTF-8") << header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\\xff]\n"
                                   << u"ERROR 输入无法使用: 输入不是 UTF-8 文本\n"_s;
        QTest::newRow("a value outside any key") << header + "\"Driver\"=\"x\"\n"
                                                 << u"ERROR 输入无法使用: 第 2 行的值不属于任何键\n"_s;
        QByteArray big = header;
        while (big.size() <= 1024 * 1024)
            big += "; padding of a batch that is far larger than any the tools send\n";
        QTest::newRow("over 1 MiB") << big << u"ERROR 输入超过 1 MiB, 不是本工具的一批修改\n"_s;
    }

    void refusesHostileBatches()
    {
        QFETCH(QByteArray, batch);
        QFETCH(QString, answer);
        Sandbox box;
        makeDriverFiles(box);
        QDir(u"/tmp/norvix-open"_s).removeRecursively();
        QVERIFY(QDir().mkpath(u"/tmp/norvix-open"_s));
        ::chmod("/tmp/norvix-open", 0777);
        QFile planted(u"/tmp/norvix-open/libbad.so"_s);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.close();
        const QByteArray ini = "; the administrator's note\n[Kept]\nDriver=Kept Driver\n";
        QVERIFY(box.writeFile(u"odbc/odbc.ini"_s, ini));
        QVERIFY(box.writeFile(u"odbc/odbcinst.ini"_s, ini));
        QVERIFY(box.writeFile(u"registry.reg"_s, header));

        const Run run = runHelper({}, batch);
        QDir(u"/tmp/norvix-open"_s).removeRecursively();
        QCOMPARE(QString::fromUtf8(run.output), answer);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(box.readFile(u"odbc/odbc.ini"_s), ini);
        QCOMPARE(box.readFile(u"odbc/odbcinst.ini"_s), ini);
        QCOMPARE(box.readFile(u"registry.reg"_s), header);
    }

    void readsOnlyTheToolsKeys_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("answer");
        QTest::newRow("another program's key") << QStringList{u"--read"_s, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other"_s}
                                               << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\" 不是本工具可以读取的键\n"_s;
        QTest::newRow("the whole store") << QStringList{u"--read"_s, u"HKEY_LOCAL_MACHINE"_s}
                                         << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\" 不是本工具可以读取的键\n"_s;
        QTest::newRow("a file named by the caller") << QStringList{u"--store"_s, u"/etc/shadow"_s}
                                                    << u"ERROR 用法: norvix-registry-helper [--read 注册表键] (一批修改从标准输入读取)\n"_s;
    }

    void readsOnlyTheToolsKeys()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, answer);
        Sandbox box;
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
        QTest::newRow("the applications") << QStringList{u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models"_s} << 0
                                          << u"Windows Registry Editor Version 5.00\n\n"
                                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models]\n\n"
                                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models\\SALE_man]\n"
                                             "\"Appname\"=\"销售管理\"\n"_s;
        QTest::newRow("the profiles") << QStringList{u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA"_s} << 1
                                      << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\" 不是本工具可以读取的键\n"_s;
        QTest::newRow("the maker's key") << QStringList{u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane"_s} << 1
                                         << u"ERROR 注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\" 不是本工具可以读取的键\n"_s;
        QTest::newRow("the helper's switch") << QStringList{u"--read"_s, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane"_s} << 1
                                             << u"ERROR 用法: norvix-registry-reader 注册表键\n"_s;
    }

    void readerGivesOnlyTheApplications()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, answer);
        Sandbox box;
        QVERIFY(box.writeFile(u"registry.reg"_s, header + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n"
                                                          "\"Password\"=\"secret\"\n\n"
                                                          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models\\SALE_man]\n"
                                                          "\"Appname\"=\"销售管理\"\n"));
        const Run run = runHelper(arguments, {}, QStringLiteral(READER_PROGRAM));
        QCOMPARE(QString::fromUtf8(run.output), answer);
        QCOMPARE(run.exitCode, exitCode);
    }

    // Root started with a user's variables (sudo -E) must not write where that
    // user chose.
    void refusesLocationsOthersMayChange_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("folderMode"); // of the folder the variable names
        QTest::addColumn<bool>("ownedByNobody");
        QTest::addColumn<QString>("answer");
        const QString refused = u"ERROR 以管理员身份运行时不使用环境变量 %1 指定的位置 \"%2\": "
                                u"它或它上面的文件夹不属于 root, 或者其他用户可以修改\n"_s;
        QTest::newRow("store in a folder anyone may write") << QByteArray("NORVIX_REGISTRY") << u"0777"_s << false << refused;
        QTest::newRow("ODBC files in a folder of another user") << QByteArray("ODBCSYSINI") << u"0755"_s << true << refused;
        QTest::newRow("ODBC files in a group-writable folder") << QByteArray("ODBCSYSINI") << u"0775"_s << false << refused;
        QTest::newRow("settings of another user") << QByteArray("XDG_CONFIG_HOME") << u"0755"_s << true << refused;
        QTest::newRow("temporary files in a sticky folder") << QByteArray("TMPDIR") << u"1777"_s << false << u"OK\n"_s;
    }

    void refusesLocationsOthersMayChange()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QString, folderMode);
        QFETCH(bool, ownedByNobody);
        QFETCH(QString, answer);
        Sandbox box;
        const QString folder = box.path(u"chosen"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), folderMode.toUInt(nullptr, 8)) == 0);
        if (ownedByNobody)
            QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        const QString value = variable == "NORVIX_REGISTRY" ? folder + u"/registry.reg"_s : folder;
        const QByteArray old = qgetenv(variable.constData());
        qputenv(variable.constData(), value.toUtf8());
        const QByteArray batch = header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n\"DB_Name\"=\"x\"\n";
        const Run run = runHelper({}, batch);
        qputenv(variable.constData(), old);
        const bool refused = answer.startsWith(u"ERROR"_s);
        QCOMPARE(QString::fromUtf8(run.output), refused ? answer.arg(QString::fromLatin1(variable), value) : answer);
        QCOMPARE(QFileInfo::exists(box.store()) || QFileInfo::exists(folder + u"/registry.reg"_s), !refused);
    }
};

QTEST_GUILESS_MAIN(TestRegistryHelper)
#include "tst_registry_helper.moc"
