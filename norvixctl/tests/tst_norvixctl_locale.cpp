/*
 * Runs the command-line tool through dsn load, dsn list and dsn test with LANG=C, on files and
 * data sources with Chinese names. The three runs share one sandbox and depend on their order:
 * list reports the entry that load has just appended to odbc.ini, beside 演示, which the test wrote
 * there by hand. Exit code and the whole of stderr are compared after each run.
 */
#include "norvixctl/tests/run_norvixctl.h"
#include "tests/support/sandbox.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// norvixctl where the environment's locale is not UTF-8 (cron, env -i, many
// Ansible set-ups): Chinese names and paths read, print and write as they
// are, and stderr holds nothing but the tool's own words.
class TestNorvixctlLocale : public QObject
{
    Q_OBJECT

private slots:
    void chineseUnderC();
};

namespace {

testsupport::CtlRun norvixctlUnderC(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL and the other LC_ variables outrank LANG, so LANG=C would have no effect on a
    // category one of them still set. keys() returns a separate list, so removing inside the loop
    // does not disturb the iteration.
    for (const QString &name : environment.keys())
        if (name.startsWith(u"LC_"_s) || name == u"LANGUAGE")
            environment.remove(name);
    environment.insert(u"LANG"_s, u"C"_s);
    return testsupport::runNorvixctl(arguments, {}, environment);
}

} // namespace

void TestNorvixctlLocale::chineseUnderC()
{
    testsupport::Sandbox box;
    QVERIFY(box.isValid());
    const QString cwd = box.currentDir();
    for (const char *file : {"cwd/程序/rteng9", "cwd/程序/libdbodbc9.so", "cwd/数据/销售.db"})
        QVERIFY(box.writeFile(QString::fromUtf8(file), QByteArray()));
    const QString demo = box.path(u"cwd/数据/演示.db"_s);
    QCOMPARE(QProcess::execute(u"sqlite3"_s, {demo, u"create table sys_sysinfo (db_name text, db_mdbversion text);"
                                                    u"insert into sys_sysinfo values ('演示数据库', '5.6');"_s}),
             0);
    QVERIFY(box.writeFile(u"odbc/odbcinst.ini"_s, "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"));
    const QByteArray demoSource = "[演示]\nDriver=SQLite3\nDatabase=" + demo.toUtf8() + "\nDatabaseName=演示\ndbTYPE=DB\n";
    QVERIFY(box.writeFile(u"odbc/odbc.ini"_s, demoSource));

    testsupport::CtlRun run = norvixctlUnderC({u"dsn"_s, u"load"_s, u"数据/销售.db"_s, u"--folder"_s, u"程序"_s, u"--name"_s, u"销售"_s});
    QCOMPARE(run.err, u"数据库 销售 加载成功.\n"_s);
    QCOMPARE(run.exitCode, 0);
    // The existing text must survive byte for byte, with the new section after one blank line.
    // arg() applies to the joined literal alone, so demoSource is not searched for %1. Paths given
    // as relative arguments are expected back as absolute ones.
    QCOMPARE(QString::fromUtf8(box.readFile(u"odbc/odbc.ini"_s)),
             QString::fromUtf8(demoSource)
                 + u"\n[销售]\nDatabaseFile=%1/数据/销售.db\ndbTYPE=DB\nDriver=%1/程序/libdbodbc9.so\nDatabaseName=销售\n"
                   u"AutoStop=Yes\nIntegrated=No\nStart=%1/程序/rteng9 -qi\n"_s.arg(cwd));

    run = norvixctlUnderC({u"dsn"_s, u"list"_s});
    QCOMPARE(run.err, QString());
    // Not the order of the file: 演示 comes first in odbc.ini but second here.
    QCOMPARE(run.out, u"销售\t已加载\n演示\t已加载\n"_s);
    QCOMPARE(run.exitCode, 0);

    run = norvixctlUnderC({u"dsn"_s, u"test"_s, u"演示"_s});
    QCOMPARE(run.err, u"提示: 演示 数据库连接成功.\n"_s);
    QCOMPARE(run.out, u"数据库名称: 演示数据库\n数据库版本号: 5.6\n"_s);
    QCOMPARE(run.exitCode, 0);
}

QTEST_GUILESS_MAIN(TestNorvixctlLocale)
#include "tst_norvixctl_locale.moc"
