// What norvixctl takes at each level (the program, a group, a command): its
// help, its version, its usage errors, and the words bash completion offers.
#include "norvixctl/tests/run_norvixctl.h"
#include "tests/support/sandbox.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// How the usage of each level begins.
const QString programUsage = u"用法:\n  norvixctl dsn list [--json] [--folder DIR]\n  norvixctl dsn show NAME [--json] [--folder DIR]\n"_s;
// This and the texts below are compared with startsWith, so they may stop anywhere in the real
// usage; this one stops after the group's first command.
const QString dsnUsage = u"用法:\n  norvixctl dsn list [--json] [--folder DIR]\n      加载器列出的数据源和产品的数据库, 已加载或未加载.\n"_s;
const QString profileUsage = u"用法:\n  norvixctl profile list [--json] [--folder DIR]\n"_s;
const QString dsnLoadUsage = u"用法: norvixctl dsn load FILE [--name NAME] [--replace] [--dry-run] [--json] [--folder DIR]\n"
                             u"  把数据库文件加载为系统数据源.\n选项:\n  --name NAME      数据源的名称, 代替文件名\n"_s;
const QString dsnListUsage = u"用法: norvixctl dsn list [--json] [--folder DIR]\n"_s;
const QString exportUsage = u"用法: norvixctl profile export FILE|- [--force] [--json] [--folder DIR]\n"_s;
const QString deleteUsage = u"用法: norvixctl profile delete NAME… [--dry-run] [--json] [--folder DIR]\n"_s;
// Closes the help and the usage errors of every level alike: usage() expects the output to end
// with exactly this, line break included.
const QString exitCodes = u"退出码: 0 完成 (check: 全部正常), 1 被拒绝或失败, 2 用法错误; check --format nagios: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN. 详见 man norvixctl.\n"_s;

} // namespace

// Table-driven tests that run the real program. usage() checks which stream and exit code an
// argument list leads to, and completion() sources the completion script in a real bash.
class TestNorvixctlCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void usage_data();
    void usage();
    void version();
    void completion_data();
    void completion();

private:
    // Made by init() and dropped by cleanup(), which Qt Test calls around each data row, so a row
    // does not work on the sandbox object of the row before.
    std::unique_ptr<testsupport::Sandbox> m_box;
};

void TestNorvixctlCommandLine::init()
{
    m_box = std::make_unique<testsupport::Sandbox>();
    // A QVERIFY that fails in init() makes Qt Test skip the test function, so no row runs in a
    // sandbox that could not be set up.
    QVERIFY(m_box->isValid());
}

void TestNorvixctlCommandLine::cleanup()
{
    m_box.reset();
}

// Rows with exit code 0 are help and leave problem empty; rows with 2 are usage errors and name a
// problem. usage() relies on this pairing: it picks the stream by the exit code and the expected
// beginning by the problem.
void TestNorvixctlCommandLine::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("problem"); // the first line on stderr; empty for help
    QTest::addColumn<QString>("usage"); // how the level's usage begins

    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << QString() << programUsage;
    QTest::newRow("-h") << QStringList{u"-h"_s} << 0 << QString() << programUsage;
    QTest::newRow("dsn --help") << QStringList{u"dsn"_s, u"--help"_s} << 0 << QString() << dsnUsage;
    QTest::newRow("profile -h") << QStringList{u"profile"_s, u"-h"_s} << 0 << QString() << profileUsage;
    QTest::newRow("dsn load --help") << QStringList{u"dsn"_s, u"load"_s, u"--help"_s} << 0 << QString() << dsnLoadUsage;
    // Help wins wherever it stands: -h after a complete "dsn load a.db" still prints the usage and
    // exits with 0.
    QTest::newRow("help among a command's words") << QStringList{u"dsn"_s, u"load"_s, u"a.db"_s, u"-h"_s} << 0
                                                  << QString() << dsnLoadUsage;
    QTest::newRow("check --help") << QStringList{u"check"_s, u"--help"_s} << 0 << QString()
                                  << u"用法: norvixctl check [NAME…]"_s;

    QTest::newRow("no command") << QStringList{} << 2 << u"缺少命令."_s << programUsage;
    QTest::newRow("a group alone") << QStringList{u"dsn"_s} << 2 << u"缺少命令."_s << dsnUsage;
    QTest::newRow("unknown command") << QStringList{u"frob"_s} << 2 << u"未知的命令 frob."_s << programUsage;
    QTest::newRow("unknown command of a group") << QStringList{u"dsn"_s, u"drop"_s} << 2 << u"未知的命令 drop."_s
                                                << dsnUsage;
    // Once the command is known, the usage shown is that of the command, not of its group.
    QTest::newRow("missing file") << QStringList{u"dsn"_s, u"load"_s} << 2 << u"缺少 FILE."_s << dsnLoadUsage;
    QTest::newRow("missing names") << QStringList{u"profile"_s, u"delete"_s} << 2 << u"缺少 NAME."_s << deleteUsage;
    QTest::newRow("one argument too many") << QStringList{u"dsn"_s, u"list"_s, u"x"_s} << 2 << u"多余的参数 x."_s
                                           << dsnListUsage;
    QTest::newRow("--name with unload") << QStringList{u"dsn"_s, u"unload"_s, u"A"_s, u"--name"_s, u"B"_s} << 2
                                        << u"--name 不适用于 dsn unload."_s
                                        << u"用法: norvixctl dsn unload NAME [--replace]"_s;
    QTest::newRow("--replace with a profile") << QStringList{u"profile"_s, u"list"_s, u"--replace"_s} << 2
                                              << u"--replace 不适用于 profile list."_s
                                              << u"用法: norvixctl profile list [--json]"_s;
    // A single dash is accepted for a long option: -dry-run is recognised and refused as not
    // applicable, not as unknown, and the message keeps the spelling that was typed.
    QTest::newRow("--dry-run with a test, as typed") << QStringList{u"dsn"_s, u"test"_s, u"A"_s, u"-dry-run"_s} << 2
                                                     << u"-dry-run 不适用于 dsn test."_s
                                                     << u"用法: norvixctl dsn test NAME"_s;
    QTest::newRow("--version with a command") << QStringList{u"dsn"_s, u"list"_s, u"--version"_s} << 2
                                              << u"--version 不适用于 dsn list."_s << dsnListUsage;
    QTest::newRow("unknown option") << QStringList{u"dsn"_s, u"list"_s, u"--frob"_s} << 2 << u"未知的选项 --frob."_s
                                    << dsnListUsage;
    // -hh is not read as -h given twice; the whole word is quoted back. No command was named, so
    // the program's usage follows.
    QTest::newRow("unknown option, quoted as typed") << QStringList{u"-hh"_s} << 2 << u"未知的选项 -hh."_s
                                                     << programUsage;
    QTest::newRow("a switch with a value") << QStringList{u"dsn"_s, u"list"_s, u"--json=yes"_s} << 2
                                           << u"选项 --json 不带值."_s << dsnListUsage;
    QTest::newRow("an option without its value") << QStringList{u"dsn"_s, u"load"_s, u"a.db"_s, u"--name"_s} << 2
                                                 << u"选项 --name 缺少 NAME."_s << dsnLoadUsage;
    // A folder that does not exist counts as a usage error (2), not as a failed command (1).
    QTest::newRow("folder that is not there") << QStringList{u"dsn"_s, u"list"_s, u"--folder"_s, u"nowhere"_s} << 2
                                              << u"文件夹 nowhere 不存在."_s << dsnListUsage;
    QTest::newRow("a database file from stdin") << QStringList{u"dsn"_s, u"load"_s, u"-"_s} << 2
                                                << u"FILE 是数据库文件, 它的路径写入数据源, 所以不能是 -."_s
                                                << dsnLoadUsage;
    // The exported file and the JSON document would both go to stdout, so the pair is refused.
    QTest::newRow("an export to stdout with --json") << QStringList{u"profile"_s, u"export"_s, u"-"_s, u"--json"_s}
                                                     << 2 << u"--json 不能与 - 同用: 导出的文件就写在标准输出上."_s
                                                     << exportUsage;
}

void TestNorvixctlCommandLine::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, problem);
    QFETCH(QString, usage);
    const testsupport::CtlRun run = testsupport::runNorvixctl(arguments);
    // Compared first because the next lines choose the stream by the expected code.
    QCOMPARE(run.exitCode, exitCode);
    // Help on stdout, a usage error on stderr; nothing on the other.
    const QString shown = exitCode == 0 ? run.out : run.err;
    QCOMPARE(exitCode == 0 ? run.err : run.out, QString());
    // For "dsn list x" this is the line "多余的参数 x." followed directly by the usage of dsn list; for
    // help it is the usage alone.
    const QString begins = problem.isEmpty() ? usage : problem + u'\n' + usage;
    QVERIFY2(shown.startsWith(begins), qPrintable(shown));
    QVERIFY2(shown.endsWith(exitCodes), qPrintable(shown));
}

void TestNorvixctlCommandLine::version()
{
    const testsupport::CtlRun run = testsupport::runNorvixctl({u"--version"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // Checks the build's own macro for the form 1.2.3. Without this, a malformed NORVIX_VERSION
    // could still match itself in the comparison below.
    QVERIFY(QRegularExpression(u"^\\d+\\.\\d+\\.\\d+$"_s).match(QStringLiteral(NORVIX_VERSION)).hasMatch());
    // Adjacent literals are joined at compile time, so NORVIX_VERSION has to be a string literal,
    // not a variable.
    QCOMPARE(run.out, u"norvixctl " NORVIX_VERSION "\n"_s);
}

// Rows rely on the data sources, file and profiles that completion() sets up. The offers are
// compared as lists, so their order counts too.
void TestNorvixctlCommandLine::completion_data()
{
    QTest::addColumn<QStringList>("words"); // after the program's name; the last is completed
    QTest::addColumn<QStringList>("offered");

    // An empty last word stands for Tab pressed after a blank, with nothing typed yet.
    QTest::newRow("commands") << QStringList{QString()} << QStringList{u"dsn"_s, u"profile"_s, u"check"_s};
    QTest::newRow("a group's commands") << QStringList{u"profile"_s, u"e"_s} << QStringList{u"export"_s};
    QTest::newRow("a Chinese data-source name") << QStringList{u"dsn"_s, u"show"_s, u"库"_s} << QStringList{u"库存"_s};
    // The file also holds a section [ODBC Data Sources]; it must not be offered as a name.
    QTest::newRow("data sources, not the list of them")
        << QStringList{u"dsn"_s, u"unload"_s, QString()} << QStringList{u"库存"_s, u"sales"_s};
    // show takes a single NAME, so after sales there is nothing left to offer.
    QTest::newRow("one NAME only") << QStringList{u"dsn"_s, u"show"_s, u"sales"_s, QString()} << QStringList{};
    // ERP is offered again although it is already on the line. The backslash keeps "My ERP" one
    // word when bash inserts it.
    QTest::newRow("profiles, a blank escaped") << QStringList{u"profile"_s, u"delete"_s, u"ERP"_s, QString()}
                                               << QStringList{u"ERP"_s, u"My\\ ERP"_s};
    QTest::newRow("check takes both") << QStringList{u"check"_s, QString()}
                                      << QStringList{u"库存"_s, u"sales"_s, u"ERP"_s, u"My\\ ERP"_s};
    QTest::newRow("a command's options") << QStringList{u"profile"_s, u"import"_s, u"--"_s}
                                         << QStringList{u"--prune"_s, u"--dry-run"_s, u"--json"_s, u"--folder"_s,
                                                        u"--help"_s};
    QTest::newRow("the program's options") << QStringList{u"--"_s} << QStringList{u"--help"_s, u"--version"_s};
    // x belongs to --name, so the word being completed is still the FILE.
    QTest::newRow("a file") << QStringList{u"dsn"_s, u"load"_s, u"--name"_s, u"x"_s, u"销"_s}
                            << QStringList{u"销售.db"_s};
    // The value of --name is free text; neither files nor data sources are offered for it.
    QTest::newRow("an option's value") << QStringList{u"dsn"_s, u"load"_s, u"--name"_s, QString()} << QStringList{};
}

void TestNorvixctlCommandLine::completion()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, offered);
    QVERIFY(m_box->writeFile(u"odbc/odbc.ini"_s, "[库存]\nDriver=/opt/a.so\n[sales]\nDriver=/opt/b.so\n"
                                                 "[ODBC Data Sources]\n库存=A\n"));
    QVERIFY(m_box->writeFile(u"cwd/销售.db"_s, {}));
    // Profiles are created through the program itself, reading the import from stdin, so this test
    // does not depend on where or how they are stored.
    QCOMPARE(testsupport::runNorvixctl({u"profile"_s, u"import"_s, u"-"_s},
                                       "[ERP]\nServerType=SQL\n[My ERP]\nServerType=SQL\n")
                 .exitCode,
             0);

    // As bash runs it on a Tab: the script sourced, COMP_WORDS and COMP_CWORD set.
    QProcess bash;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The built program's folder goes first, so a norvixctl installed elsewhere on the machine is
    // not found before it.
    environment.insert(u"PATH"_s, testsupport::norvixctlFolder() + u':' + environment.value(u"PATH"_s));
    bash.setProcessEnvironment(environment);
    // After -c and the script text, "bash" becomes $0 and the completion script $1. The shift
    // leaves norvixctl and the words, so for "dsn show 库" there are four words and COMP_CWORD is
    // 3, the last one.
    bash.start(u"bash"_s, QStringList{u"-c"_s,
                                      u"source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
                                      u"_norvixctl; printf '%s\\n' \"${COMPREPLY[@]}\""_s,
                                      u"bash"_s, QStringLiteral(COMPLETION_SCRIPT), u"norvixctl"_s}
                                      + words);
    QVERIFY(bash.waitForFinished(-1));
    // Checked before the exit code and the offers, so a shell error shows its message in the test
    // log.
    QCOMPARE(QString::fromUtf8(bash.readAllStandardError()), QString());
    QCOMPARE(bash.exitCode(), 0);
    // With nothing to offer, printf still writes one empty line; SkipEmptyParts turns that into
    // the empty list the rows expect.
    QCOMPARE(QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts), offered);
}

// Needs no display: the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestNorvixctlCommandLine)
#include "tst_norvixctl_command_line.moc"
