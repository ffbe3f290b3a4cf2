/*
 * Checks stowa::uf_mysqlstowa and stowa::uf_db2load, which register a data source and its driver
 * in the ODBC files and report the outcome in a box. Both take the same arguments, so their tables
 * run through one function that prepares a sandbox, calls the routine and compares files, boxes
 * and result. A last case makes the write fail for each of them. Unlike the Firebird routine they
 * take no session, so a fresh sandbox for each row is enough.
 */
#include "platform/registry/registry.h"
#include "registration_case.h"
#include "stowa/registration_db2.h"
#include "stowa/registration_mysql.h"

#include <QDir>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using registrationcase::Box;
using registrationcase::info;
using registrationcase::stop;

namespace {

using Routine = std::function<bool(platform::Registry &, platform::Dialogs &, const QString &, const QString &)>;

// Held as std::function so that the two can be passed to runCase and stored in a test column
// alike.
const Routine mysql = stowa::uf_mysqlstowa;
const Routine db2 = stowa::uf_db2load;

// Runs routine on the current row, the program folder being <box>/prog.
void runCase(const Routine &routine)
{
    // The one column that belongs to this file; prepare and verify see to the shared ones.
    QFETCH(QString, name);
    testsupport::Sandbox box;
    platform::Registry registry;
    testsupport::ScriptedDialogs dialogs;
    registrationcase::prepare(box, dialogs);
    // A failed check in prepare leaves only prepare, so without this test the routine would run on
    // a half-built sandbox.
    if (QTest::currentTestFailed())
        return;
    const bool loaded = routine(registry, dialogs, box.path(u"prog"_s), name);
    registrationcase::verify(box, dialogs, loaded);
}

// Rows where nothing may be written: both files stay as they were, byte for byte.
void addUntouched(const char *row, const QStringList &files, const QString &name, const Box &box)
{
    // Windows line ends here and plain ones in the other file, so a rewrite that unified them
    // would be noticed.
    const QByteArray odbcIni = "; machine data sources\r\n[other]\r\nDriver=/usr/lib/other.so\r\n";
    const QByteArray odbcinstIni = "[ODBC Drivers]\nPostgreSQL Unicode=installed\n";
    // The values follow the column order set by addColumns, with name added last. The contents
    // given as the start are given again as the result.
    QTest::newRow(row) << odbcIni << odbcinstIni << files << odbcIni << odbcinstIni << QList<Box>{box} << false << name;
}

// The name rule is the same for both routines. The caller passes the files that its routine needs,
// so that the name is left as the only ground for refusal.
void addRefusedNames(const QStringList &files)
{
    addUntouched("forbidden character", files, u"sh(op"_s,
                 stop(u"数据源名称 \"sh(op\" 无效: 须为1到32个字节(约10个汉字), 首尾不能有空格, "
                      u"且不能包含 [ ] { } ( ) , ; ? * = ! @ \\ 等字符."_s));
    // The letter S and 32 digits make 33 bytes, one more than the message allows.
    addUntouched("33 characters", files, u"S23456789012345678901234567890123"_s,
                 stop(u"数据源名称 \"S23456789012345678901234567890123\" 无效: 须为1到32个字节(约10个汉字), 首尾不能有空格, "
                      u"且不能包含 [ ] { } ( ) , ; ? * = ! @ \\ 等字符."_s));
}

} // namespace

// Lets failedWriteIsReported_data keep a routine in a column and QFETCH take it out. The macro
// specialises a Qt template, so it has to stay outside the unnamed namespace and before the first
// use as a column.
Q_DECLARE_METATYPE(Routine)

class tst_RegistrationMysqlDb2 : public QObject
{
    Q_OBJECT

private slots:
    void uf_mysqlstowa_data();
    // Qt Test pairs this slot with the _data slot of the same name and calls it once for each row.
    void uf_mysqlstowa() { runCase(mysql); }
    void uf_db2load_data();
    void uf_db2load() { runCase(db2); }
    void failedWriteIsReported_data();
    void failedWriteIsReported();
};

void tst_RegistrationMysqlDb2::uf_mysqlstowa_data()
{
    registrationcase::addColumns();
    QTest::addColumn<QString>("name");

    // The driver's section comes before the list of drivers because the values are written in that
    // order to an empty file.
    const QByteArray driverEntry = "[MySQL ODBC 5.1 Driver]\n"
                                   "Driver=<box>/prog/libmyodbc5.so\n"
                                   "Setup=<box>/prog/libmyodbc5S.so\n"
                                   "\n"
                                   "[ODBC Drivers]\n"
                                   "MySQL ODBC 5.1 Driver=installed\n";
    // This routine does not ask for the driver files: with none on disk it registers the default
    // spelling of both paths and reports success.
    QTest::newRow("new data source, no driver files: loaded all the same")
        << QByteArray() << QByteArray() << QStringList{}
        << QByteArray("[shop]\n"
                      "Port=3306\n"
                      "Driver=<box>/prog/libmyodbc5.so\n"
                      "Database=shop\n"
                      "DatabaseName=shop\n"
                      "Server=localhost\n")
        << driverEntry << QList<Box>{info(u"提示"_s, u"数据库 shop 加载成功."_s)} << true << u"shop"_s;
    // The five are Port, Driver, Database, DatabaseName and Server. Server and PORT change where
    // they stand, so "PORT = 3307" becomes "PORT = 3306" with its spelling kept. Driver and
    // Database are new and go to the end of [shop], ahead of the blank line before [next]. Option
    // and dbTYPE are left alone.
    QTest::newRow("loaded again: five values replaced, others kept")
        << QByteArray("[shop]\n"
                      "dbTYPE=DB\n"
                      "Server=127.0.0.1\n"
                      "Option=3\n"
                      "PORT = 3307\n"
                      "DatabaseName=shop\n"
                      "\n"
                      "[next]\n"
                      "Driver=/usr/lib/other.so\n")
        << QByteArray("[ODBC Drivers]\n"
                      "MySQL ODBC 5.1 Driver=installed\n"
                      "\n"
                      "[MySQL ODBC 5.1 Driver]\n"
                      "Driver=/old/libmyodbc5.so\n"
                      "UsageCount=1\n")
        << QStringList{u"prog/libmyodbc5.so"_s, u"prog/libmyodbc5S.so"_s}
        << QByteArray("[shop]\n"
                      "dbTYPE=DB\n"
                      "Server=localhost\n"
                      "Option=3\n"
                      "PORT = 3306\n"
                      "DatabaseName=shop\n"
                      "Driver=<box>/prog/libmyodbc5.so\n"
                      "Database=shop\n"
                      "\n"
                      "[next]\n"
                      "Driver=/usr/lib/other.so\n")
        << QByteArray("[ODBC Drivers]\n"
                      "MySQL ODBC 5.1 Driver=installed\n"
                      "\n"
                      "[MySQL ODBC 5.1 Driver]\n"
                      "Driver=<box>/prog/libmyodbc5.so\n"
                      "UsageCount=1\n"
                      "Setup=<box>/prog/libmyodbc5S.so\n")
        << QList<Box>{info(u"提示"_s, u"数据库 shop 加载成功."_s)} << true << u"shop"_s;
    // Driver takes the spelling found on disk, while Setup, whose file is absent, keeps the
    // default one. The name is two characters but six bytes in UTF-8, well within the limit of 32
    // bytes.
    QTest::newRow("driver spelled otherwise on disk, Chinese name")
        << QByteArray() << QByteArray() << QStringList{u"prog/LibMyOdbc5.so"_s}
        << QByteArray("[商店]\n"
                      "Port=3306\n"
                      "Driver=<box>/prog/LibMyOdbc5.so\n"
                      "Database=商店\n"
                      "DatabaseName=商店\n"
                      "Server=localhost\n")
        << QByteArray(driverEntry).replace("Driver=<box>/prog/libmyodbc5.so", "Driver=<box>/prog/LibMyOdbc5.so")
        << QList<Box>{info(u"提示"_s, u"数据库 商店 加载成功."_s)} << true << u"商店"_s;
    // No files are needed, since a load of this kind succeeds without them.
    addRefusedNames({});
}

void tst_RegistrationMysqlDb2::uf_db2load_data()
{
    registrationcase::addColumns();
    QTest::addColumn<QString>("name");

    // The first is registered as Driver and must exist; the second is registered as Setup and may
    // be absent.
    const QStringList libraries{u"prog/libDB2CLI.so"_s, u"prog/libDB2ODBC.so"_s};
    // There is no [ODBC Drivers] list here: unlike the MySQL routine, this one writes the driver's
    // own section and nothing more.
    const QByteArray driverEntry = "[IBM DB2 ODBC DRIVER]\n"
                                   "Driver=<box>/prog/libDB2CLI.so\n"
                                   "Setup=<box>/prog/libDB2ODBC.so\n"
                                   "CPTimeout=60\n"
                                   "UsageCount=1\n";
    QTest::newRow("new data source")
        << QByteArray() << QByteArray() << libraries
        << QByteArray("[SALES]\n"
                      "Driver=<box>/prog/libDB2CLI.so\n"
                      "dbTYPE=DB2\n"
                      "DatabaseName=SALES\n")
        << driverEntry << QList<Box>{info(u"提示"_s, u"数据库 SALES 加载成功."_s)} << true << u"SALES"_s;
    // UsageCount is set to 1, not counted up, so the 3 is lost. DBTYPE keeps its spelling and
    // place while its value becomes DB2, and Database and Description stay because the routine
    // does not write them. DatabaseName already equals the name, so no question is asked.
    QTest::newRow("loaded again: UsageCount 3 becomes 1, others kept")
        << QByteArray("[SALES]\n"
                      "DBTYPE=DB\n"
                      "Database=SALES\n"
                      "DatabaseName=SALES\n")
        << QByteArray("[ODBC Drivers]\n"
                      "PostgreSQL Unicode=installed\n"
                      "\n"
                      "[IBM DB2 ODBC DRIVER]\n"
                      "UsageCount=3\n"
                      "Description=IBM DB2\n")
        << libraries
        << QByteArray("[SALES]\n"
                      "DBTYPE=DB2\n"
                      "Database=SALES\n"
                      "DatabaseName=SALES\n"
                      "Driver=<box>/prog/libDB2CLI.so\n")
        << QByteArray("[ODBC Drivers]\n"
                      "PostgreSQL Unicode=installed\n"
                      "\n"
                      "[IBM DB2 ODBC DRIVER]\n"
                      "UsageCount=1\n"
                      "Description=IBM DB2\n"
                      "Driver=<box>/prog/libDB2CLI.so\n"
                      "Setup=<box>/prog/libDB2ODBC.so\n"
                      "CPTimeout=60\n")
        << QList<Box>{info(u"提示"_s, u"数据库 SALES 加载成功."_s)} << true << u"SALES"_s;
    // The Setup path is written even though nothing is there, so the expected driver section is
    // the same as with both files.
    QTest::newRow("setup library missing: loaded")
        << QByteArray() << QByteArray() << QStringList{u"prog/libDB2CLI.so"_s}
        << QByteArray("[sales2]\n"
                      "Driver=<box>/prog/libDB2CLI.so\n"
                      "dbTYPE=DB2\n"
                      "DatabaseName=sales2\n")
        << driverEntry << QList<Box>{info(u"提示"_s, u"数据库 sales2 加载成功."_s)} << true << u"sales2"_s;
    // The setup library is present, so the driver alone decides. The box gives the folder
    // searched, not the file, and neither ODBC file is touched.
    addUntouched("driver missing: the engine folder named", {u"prog/libDB2ODBC.so"_s}, u"SALES"_s,
                 stop(u"数据库引擎位置: <box>/prog\n数据库加载失败, 请确认数据库引擎是否存在, 或者检查参数文件stowa.ini中的设置是否正确."_s));
    addRefusedNames(libraries);
}

void tst_RegistrationMysqlDb2::failedWriteIsReported_data()
{
    QTest::addColumn<Routine>("routine");
    QTest::addColumn<QString>("name");
    QTest::newRow("uf_mysqlstowa") << mysql << u"shop"_s;
    QTest::newRow("uf_db2load") << db2 << u"SALES"_s;
}

// odbc.ini replaced by a folder: the failure with its reason, no success.
void tst_RegistrationMysqlDb2::failedWriteIsReported()
{
    QFETCH(Routine, routine);
    QFETCH(QString, name);
    testsupport::Sandbox box;
    // The DB2 routine stops before writing when this file is absent and would show a different
    // box. The MySQL routine does not need it.
    QVERIFY(box.writeFile(u"prog/libDB2CLI.so"_s, QByteArray()));
    // The folder takes the place of odbc.ini before the routine runs, so its write cannot succeed.
    QVERIFY(QDir().mkpath(box.odbcIni()));
    platform::Registry registry;
    testsupport::ScriptedDialogs dialogs;
    dialogs.answerBox(1);
    QVERIFY(!routine(registry, dialogs, box.path(u"prog"_s), name));
    const QString failure = u"数据库 "_s + name + u" 加载失败: <box>/odbc/odbc.ini 是文件夹, 不是文件"_s;
    // The whole list is compared: one failure box, with no question before it and no success after
    // it.
    QCOMPARE(dialogs.boxes(), QList<Box>{stop(registrationcase::rooted(box, failure))});
}

QTEST_GUILESS_MAIN(tst_RegistrationMysqlDb2)
#include "tst_registration_mysql_db2.moc"
