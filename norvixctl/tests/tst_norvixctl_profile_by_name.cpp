// norvixctl profile show, delete and import --prune: profiles by name; and
// the export on standard output, which a terminal does not get unasked.
#include "norvixctl/tests/run_norvixctl.h"
#include "tests/support/sandbox.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray erp = "[ERP]\nServerType=SQL\nUser=sa\nPassword=Secret-77\nServer=db1\nDatabase=erp\n";
const QByteArray pg = "[PG]\nServerType=JPostgreSQL\nUser=sa\nPassword=\nServer=h:5432\nDatabase=d\n";
const QByteArray fb = "[FB]\nServerType=FireBird\nUser=sysdba\nPassword=pemtor\nServer=fbhost\nDatabase=STOCK\n";
// What export must print after init(): the text of erp and then of pg, with a blank line after
// each.
const QByteArray exported = "[ERP]\nServerType=SQL\nUser=sa\nPassword=Secret-77\nServer=db1\nDatabase=erp\n\n"
                            "[PG]\nServerType=JPostgreSQL\nUser=sa\nPassword=\nServer=h:5432\nDatabase=d\n\n";

// Tells a file left alone from one replaced by an identical copy, which has another inode number
// while the old file still exists. A failed stat gives 0, and two failures would compare equal, so
// callers compare the contents too.
ino_t inode(const QString &path)
{
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class TestNorvixctlProfileByName : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exportToStdout();
    void exportToTerminal_data();
    void exportToTerminal();
    void show_data();
    void show();
    void remove_data();
    void remove();
    void prune_data();
    void prune();

private:
    QStringList stored() const;
    std::unique_ptr<testsupport::Sandbox> m_box;
};

// Each test function and data row starts with ERP and PG stored, in that order. They come in
// through standard input, so no profile file is left in the working directory.
void TestNorvixctlProfileByName::init()
{
    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
    QCOMPARE(testsupport::runNorvixctl({u"profile"_s, u"import"_s, u"-"_s}, erp + pg).exitCode, 0);
}

void TestNorvixctlProfileByName::cleanup()
{
    m_box.reset();
}

// Asks the tool itself through profile list, so the names come back in list order and in their
// stored spelling. A failed listing shows up as an empty list.
QStringList TestNorvixctlProfileByName::stored() const
{
    QStringList names;
    for (const QJsonValue &p : testsupport::runNorvixctl({u"profile"_s, u"list"_s, u"--json"_s}).json()[u"profiles"_s].toArray())
        names.append(p[u"name"_s].toString());
    return names;
}

void TestNorvixctlProfileByName::exportToStdout()
{
    const testsupport::CtlRun run = testsupport::runNorvixctl({u"profile"_s, u"export"_s, u"-"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.toUtf8(), exported);
    // The count goes to stderr, so a pipe or redirected file receives nothing but the profiles.
    QCOMPARE(run.err, u"已导出 2 个数据库连接到标准输出.\n"_s);
    // The dash must not be taken for a file name.
    QVERIFY(!QFile::exists(m_box->path(u"cwd/-"_s)));
}

// Without --force, export refuses to show clear-text passwords on a terminal and fails with exit
// code 1, printing none of the profiles.
void TestNorvixctlProfileByName::exportToTerminal_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("shown"); // on the terminal

    QTest::newRow("refused") << QStringList() << 1
                             << "标准输出是终端: 导出的数据库连接含有明文密码, 不写到终端上. "
                                "请重定向到文件或管道; 确要显示, 请加 --force.\n"_ba;
    // Both streams end up on the same terminal, so the count that otherwise goes to stderr follows
    // the profiles here.
    QTest::newRow("--force") << QStringList{u"--force"_s} << 0
                             << exported + "已导出 2 个数据库连接到标准输出.\n";
}

void TestNorvixctlProfileByName::exportToTerminal()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, shown);
    const testsupport::CtlRun run = testsupport::runOnTerminal(QStringList{u"profile"_s, u"export"_s, u"-"_s} + options);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out.toUtf8(), shown);
}

void TestNorvixctlProfileByName::show_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // The lookup ignores case and the answer shows the stored name, ERP. For the password it
    // states just that one is set.
    QTest::newRow("named in another case") << u"erp"_s << 0
                                           << u"数据库连接: ERP\n数据库类型: SQL\n登陆用户: sa\n登陆密码: 已设置\n"
                                              u"数据库服务器: db1\n数据库名称: erp\n"_s
                                           << QString();
    QTest::newRow("without a password") << u"PG"_s << 0
                                        << u"数据库连接: PG\n数据库类型: JPostgreSQL\n登陆用户: sa\n登陆密码: 未设置\n"
                                           u"数据库服务器: h:5432\n数据库名称: d\n"_s
                                        << QString();
    QTest::newRow("not there") << u"NOPE"_s << 1 << QString() << u"数据库连接 NOPE 不存在.\n"_s;
}

void TestNorvixctlProfileByName::show()
{
    QFETCH(QString, name);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // The plain output is compared in full; the JSON run that follows must agree with it on
    // whether a password is set, without giving the password itself.
    const testsupport::CtlRun plain = testsupport::runNorvixctl({u"profile"_s, u"show"_s, name});
    QCOMPARE(plain.exitCode, exitCode);
    QCOMPARE(plain.out, out);
    QCOMPARE(plain.err, err);
    const testsupport::CtlRun run = testsupport::runNorvixctl({u"profile"_s, u"show"_s, name, u"--json"_s});
    QVERIFY(!run.out.contains(u"Secret-77"_s));
    // The expected flag is read from the row's plain text: 已设置 gives true, 未设置 does not contain it
    // and gives false. For an unknown profile the lookup runs through a missing object and stays
    // Undefined.
    QCOMPARE(run.json().value(u"profile"_s)[u"passwordSet"_s], exitCode == 0 ? QJsonValue(out.contains(u"已设置"_s))
                                                                        : QJsonValue(QJsonValue::Undefined));
}

void TestNorvixctlProfileByName::remove_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QStringList>("left");

    // The order in which remove() has stored them: ERP and PG from init(), then FB.
    const QStringList all{u"ERP"_s, u"PG"_s, u"FB"_s};
    QTest::newRow("one, named in another case") << QStringList{u"erp"_s} << 0 << u"数据库连接 ERP 已删除.\n"_s
                                                << QStringList{u"PG"_s, u"FB"_s};
    // Messages follow the order of the arguments, not that of the store.
    QTest::newRow("several; FireBird's data source stays")
        << QStringList{u"FB"_s, u"PG"_s} << 0 << u"数据库连接 FB 已删除.\n数据库连接 PG 已删除.\n"_s
        << QStringList{u"ERP"_s};
    // Both spellings mean one profile, so it is deleted and reported once, and the second mention
    // is not an error.
    QTest::newRow("the same one twice") << QStringList{u"pg"_s, u"PG"_s} << 0 << u"数据库连接 PG 已删除.\n"_s
                                        << QStringList{u"ERP"_s, u"FB"_s};
    // One unknown name stops the whole command: ERP exists but stays, and both unknown names are
    // reported, not just the first.
    QTest::newRow("names not stored: nothing removed")
        << QStringList{u"ERP"_s, u"NOPE"_s, u"GONE"_s} << 1
        << u"数据库连接 NOPE 不存在.\n数据库连接 GONE 不存在.\n未删除任何数据库连接.\n"_s << all;
    QTest::newRow("dry run") << QStringList{u"ERP"_s, u"--dry-run"_s} << 0
                             << u"数据库连接 ERP 将删除.\n将删除 数据库连接 ERP\n试运行, 未写入.\n"_s << all;
}

void TestNorvixctlProfileByName::remove()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(QStringList, left);
    // Importing a FireBird profile fails without its driver file in the folder, so the files have
    // to exist before the import below.
    for (const char *file : {"cwd/prog/libOdbcFb.so", "cwd/prog/libfbclient.so"})
        QVERIFY(m_box->writeFile(QString::fromLatin1(file), QByteArray()));
    QCOMPARE(testsupport::runNorvixctl({u"profile"_s, u"import"_s, u"-"_s, u"--folder"_s, u"prog"_s}, fb).exitCode, 0);
    const QByteArray odbcIni = m_box->readFile(u"odbc/odbc.ini"_s);
    // Makes sure the data source is really there; otherwise the later check that delete leaves
    // odbc.ini alone would prove nothing.
    QVERIFY(odbcIni.startsWith("[STOCK]\n"));
    // Taken after FB is imported, as that import changes the store too.
    const QByteArray store = m_box->readFile(u"registry.reg"_s);
    const ino_t storeInode = inode(m_box->store());

    const testsupport::CtlRun run = testsupport::runNorvixctl(QStringList{u"profile"_s, u"delete"_s} + arguments);
    QCOMPARE(run.err, err);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(stored(), left);
    // Holds for each row, also where FB is deleted: the profile goes, its data source stays.
    QCOMPARE(m_box->readFile(u"odbc/odbc.ini"_s), odbcIni);
    // Nothing written: the very same file.
    if (left.size() == 3) {
        // Three names left means none was deleted, as in the rows with unknown names and the dry
        // run.
        QCOMPARE(m_box->readFile(u"registry.reg"_s), store);
        QCOMPARE(inode(m_box->store()), storeInode);
    }
}

void TestNorvixctlProfileByName::prune_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QStringList>("left");

    const QStringList both{u"ERP"_s, u"PG"_s};
    QTest::newRow("what the file no longer holds goes") << erp << QStringList{u"--prune"_s}
                                                        << u"数据库连接 ERP 未改变.\n数据库连接 PG 已删除.\n"_s
                                                        << QStringList{u"ERP"_s};
    // The file's [pg] matches the stored PG, so it is neither pruned nor renamed: the message uses
    // the file's spelling, the list still the stored one.
    QTest::newRow("names ignore case") << QByteArray(pg).replace("[PG]", "[pg]") << QStringList{u"--prune"_s}
                                       << u"数据库连接 pg 未改变.\n数据库连接 ERP 已删除.\n"_s
                                       << QStringList{u"PG"_s};
    QTest::newRow("dry run") << erp << QStringList{u"--prune"_s, u"--dry-run"_s}
                             << u"数据库连接 ERP 未改变.\n数据库连接 PG 将删除.\n将删除 数据库连接 PG\n试运行, 未写入.\n"_s
                             << both;
    // PG is missing from the file, but without the option it stays and is not even mentioned.
    QTest::newRow("without --prune") << erp << QStringList() << u"数据库连接 ERP 未改变.\n"_s << both;
}

void TestNorvixctlProfileByName::prune()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, options);
    QFETCH(QString, err);
    QFETCH(QStringList, left);
    const QByteArray store = m_box->readFile(u"registry.reg"_s);
    const ino_t storeInode = inode(m_box->store());
    // The file goes in through standard input, and the row's options are added after the fixed
    // arguments.
    const testsupport::CtlRun run
        = testsupport::runNorvixctl(QStringList{u"profile"_s, u"import"_s, u"-"_s, u"--json"_s} + options, file);
    QCOMPARE(run.err, err);
    QCOMPARE(run.exitCode, 0);
    // In these rows --prune always finds a profile to drop, so its presence decides the flag. The
    // dry run counts as changed too, although it writes nothing.
    QCOMPARE(run.json()[u"changed"_s], QJsonValue(options.contains(u"--prune"_s)));
    QCOMPARE(stored(), left);
    // Both profiles are left in the dry run and in the run without --prune. There the store must
    // be neither altered nor replaced by an identical copy.
    if (left.size() == 2) {
        QCOMPARE(m_box->readFile(u"registry.reg"_s), store);
        QCOMPARE(inode(m_box->store()), storeInode);
    }
}

QTEST_GUILESS_MAIN(TestNorvixctlProfileByName)
#include "tst_norvixctl_profile_by_name.moc"
