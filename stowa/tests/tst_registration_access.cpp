/*
 * Runs uf_mstowa and wf_mstowa on sandboxed ODBC INI files and checks the files afterwards, the
 * dialog shown and the returned flag. The test slots hand over to runRow, so a case is just a
 * table row: odbc.ini, odbcinst.ini and other files before, the two INI files after, the expected
 * boxes, the result, the call and the driver setting. runRow lays out the sandbox and the settings
 * file first, then builds the registry and settings, makes the call and verifies. Paths in the
 * rows start from a box placeholder that is replaced by the sandbox's real folder.
 */
#include "platform/registry/registry.h"
#include "platform/settings.h"
#include "registration_case.h"
#include "stowa/registration_access.h"

#include <QTest>

using namespace Qt::StringLiterals;
using registrationcase::Box;
using registrationcase::info;
using registrationcase::stop;

namespace {

// Another program's data source and driver, which a registration leaves alone.
const QByteArray otherOdbcIni = "# data sources of this machine\n"
                                "[ODBC]\n"
                                "Trace=No\n"
                                "\n"
                                "[SALES]\n"
                                "Driver=<box>/program/libdbodbc9.so\n"
                                "DatabaseName=SALES\n"_ba;
const QByteArray otherOdbcinstIni = "[MariaDB Unicode]\n"
                                    "Driver=libmaodbc.so\n"
                                    "UsageCount=1\n"_ba;
// Among the starting values it stands for an INI file that is not there yet; among the expected
// ones, for a file the registration must not have written.
const QByteArray noFile;
// Names the same place as driverFile below. A row that puts that file on disk has its driver; a
// row that leaves it out tests the missing driver.
const QString driverSetting = u"<box>/drivers/libmdbodbc.so"_s;
const QStringList driverFile{u"drivers/libmdbodbc.so"_s};

// The shared columns must be added first: Qt Test fills a row in column order, so the call and the
// driver setting are the last two values of a row.
void addColumns()
{
    registrationcase::addColumns();
    QTest::addColumn<QStringList>("call"); // routine and its arguments
    QTest::addColumn<QString>("accessPath"); // the driver setting; null: none
}

// The list holds the routine's name and its two arguments. The first argument is the data source
// name for uf_mstowa but a file name for wf_mstowa, which derives the name from it; the second is
// the database path. A first entry other than uf_mstowa selects wf_mstowa, and at() needs all
// three entries to be present.
bool run(platform::Registry &registry, platform::Dialogs &dialogs, const platform::Settings &settings,
         const QStringList &call)
{
    if (call.at(0) == "uf_mstowa"_L1)
        return stowa::uf_mstowa(registry, dialogs, settings, call.at(1), call.at(2));
    return stowa::wf_mstowa(registry, dialogs, settings, call.at(1), call.at(2));
}

// QFETCH reads from the row of whichever slot is running, so this one body serves all the test
// slots as long as their tables were set up with addColumns().
void runRow()
{
    QFETCH(QStringList, call);
    QFETCH(QString, accessPath);
    testsupport::Sandbox box;
    testsupport::ScriptedDialogs dialogs;
    registrationcase::prepare(box, dialogs);
    // Tests for null, not for empty: an empty but non-null path is still written, as an accessPath
    // key with no value.
    if (!accessPath.isNull())
        QVERIFY(box.writeFile(u"xdg/norvix/stowa.ini"_s,
                              "[drivers]\naccessPath=" + registrationcase::rooted(box, accessPath).toUtf8() + '\n'));
    // A check that fails inside prepare() returns from prepare() alone. Without this test the
    // registration would go on in a half-built sandbox and report misleading follow-up failures.
    if (QTest::currentTestFailed())
        return;
    // The rows are built before any sandbox exists, so their placeholder paths can become real
    // ones only here.
    QStringList arguments;
    for (const QString &argument : call)
        arguments.append(registrationcase::rooted(box, argument));
    // After the sandbox: both read their files from the environment.
    platform::Registry registry;
    const platform::Settings settings(u"stowa"_s);
    const bool loaded = run(registry, dialogs, settings, arguments);
    registrationcase::verify(box, dialogs, loaded);
}

} // namespace

// A new group of cases needs a _data slot that calls addColumns() before its first row, and a
// partner slot of the same name that calls runRow().
class TestRegistrationAccess : public QObject
{
    Q_OBJECT

private slots:
    void uf_mstowa_values_data();
    void uf_mstowa_values() { runRow(); }
    void wf_mstowa_values_data();
    void wf_mstowa_values() { runRow(); }
    void missingDriver_data();
    void missingDriver() { runRow(); }
    void reRegistering_data();
    void reRegistering() { runRow(); }
    void failedWrite_data();
    void failedWrite() { runRow(); }
    void refusedNames_data();
    void refusedNames() { runRow(); }
};

void TestRegistrationAccess::uf_mstowa_values_data()
{
    addColumns();
    // The order of the keys is part of the expectation. The database path appears three times,
    // under DatabaseFile, DBQ and Database, and a change to one has to reach the others.
    const QByteArray shop = "[SHOP]\n"
                            "DatabaseFile=<box>/vantry/SHOP.mdb\n"
                            "dbTYPE=MDB\n"
                            "DBQ=<box>/vantry/SHOP.mdb\n"
                            "DatabaseName=SHOP\n"
                            "Driver=<box>/drivers/libmdbodbc.so\n"
                            "DriverId=25\n"
                            "FIL=MS Access;\n"
                            "SafeTransactions=0\n"
                            "UID=\n"
                            "Database=<box>/vantry/SHOP.mdb\n"_ba;
    const QList<Box> shopLoaded{info(u"提示"_s, u"数据库 SHOP 加载成功."_s)};
    const QStringList shopCall{u"uf_mstowa"_s, u"SHOP"_s, u"<box>/vantry/SHOP.mdb"_s};

    // The database file itself is not on disk in this row and the registration still succeeds: the
    // driver is what has to exist. No odbcinst.ini comes into being either.
    QTest::newRow("no INI files yet") << noFile << noFile << driverFile << shop << noFile << shopLoaded << true
                                      << shopCall << driverSetting;
    // The driver is written as a path into the data source, so odbcinst.ini gets no entry for it
    // and keeps its content byte for byte.
    QTest::newRow("no driver entry, other drivers kept")
        << noFile << otherOdbcinstIni << driverFile << shop << otherOdbcinstIni << shopLoaded << true << shopCall
        << driverSetting;

    // The new section goes to the end after a blank line, and the comment and the foreign sections
    // before it stay as they were. The Chinese name is used as section name, in the path and in
    // the message.
    QTest::newRow("beside other data sources")
        << otherOdbcIni << noFile << driverFile
        << "# data sources of this machine\n"
           "[ODBC]\n"
           "Trace=No\n"
           "\n"
           "[SALES]\n"
           "Driver=<box>/program/libdbodbc9.so\n"
           "DatabaseName=SALES\n"
           "\n"
           "[仓库]\n"
           "DatabaseFile=<box>/vantry/仓库.mdb\n"
           "dbTYPE=MDB\n"
           "DBQ=<box>/vantry/仓库.mdb\n"
           "DatabaseName=仓库\n"
           "Driver=<box>/drivers/libmdbodbc.so\n"
           "DriverId=25\n"
           "FIL=MS Access;\n"
           "SafeTransactions=0\n"
           "UID=\n"
           "Database=<box>/vantry/仓库.mdb\n"_ba
        << noFile << QList<Box>{info(u"提示"_s, u"数据库 仓库 加载成功."_s)} << true
        << QStringList{u"uf_mstowa"_s, u"仓库"_s, u"<box>/vantry/仓库.mdb"_s} << driverSetting;

    // Both paths are given in another case than the files have, and the spelling found on disk is
    // what gets written: VANTRY/SHOP.MDB becomes vantry/shop.mdb. DatabaseName is not a path and
    // keeps the SHOP of the call.
    QTest::newRow("files in another letter case")
        << noFile << noFile << QStringList{u"drivers/libmdbodbc.so"_s, u"vantry/shop.mdb"_s}
        << "[SHOP]\n"
           "DatabaseFile=<box>/vantry/shop.mdb\n"
           "dbTYPE=MDB\n"
           "DBQ=<box>/vantry/shop.mdb\n"
           "DatabaseName=SHOP\n"
           "Driver=<box>/drivers/libmdbodbc.so\n"
           "DriverId=25\n"
           "FIL=MS Access;\n"
           "SafeTransactions=0\n"
           "UID=\n"
           "Database=<box>/vantry/shop.mdb\n"_ba
        << noFile << shopLoaded << true << QStringList{u"uf_mstowa"_s, u"SHOP"_s, u"<box>/VANTRY/SHOP.MDB"_s}
        << u"<box>/Drivers/LIBMDBODBC.SO"_s;

    // The blank is written as it is, without quotes or escapes.
    QTest::newRow("database path with a blank")
        << noFile << noFile << driverFile
        << "[SHOP]\n"
           "DatabaseFile=<box>/my data/SHOP.mdb\n"
           "dbTYPE=MDB\n"
           "DBQ=<box>/my data/SHOP.mdb\n"
           "DatabaseName=SHOP\n"
           "Driver=<box>/drivers/libmdbodbc.so\n"
           "DriverId=25\n"
           "FIL=MS Access;\n"
           "SafeTransactions=0\n"
           "UID=\n"
           "Database=<box>/my data/SHOP.mdb\n"_ba
        << noFile << shopLoaded << true << QStringList{u"uf_mstowa"_s, u"SHOP"_s, u"<box>/my data/SHOP.mdb"_s}
        << driverSetting;
}

void TestRegistrationAccess::wf_mstowa_values_data()
{
    addColumns();
    // The cut is at the first dot, not the last: my.data.mdb gives my, while the paths keep the
    // full file name. Unlike uf_mstowa, this routine writes no dbTYPE key.
    QTest::newRow("name before the first dot")
        << noFile << otherOdbcinstIni << driverFile
        << "[my]\n"
           "DatabaseFile=<box>/data/my.data.mdb\n"
           "DBQ=<box>/data/my.data.mdb\n"
           "DatabaseName=my\n"
           "Driver=<box>/drivers/libmdbodbc.so\n"
           "DriverId=25\n"
           "FIL=MS Access;\n"
           "SafeTransactions=0\n"
           "UID=\n"
           "Database=<box>/data/my.data.mdb\n"_ba
        << otherOdbcinstIni << QList<Box>{info(u"提示"_s, u"数据库 my 加载成功."_s)} << true
        << QStringList{u"wf_mstowa"_s, u"my.data.mdb"_s, u"<box>/data/my.data.mdb"_s} << driverSetting;

    // The extension's case does not matter to the name: SHOP.MDB gives SHOP, and the path keeps
    // its upper-case extension.
    QTest::newRow("upper-case file beside other data sources")
        << otherOdbcIni << noFile << driverFile
        << "# data sources of this machine\n"
           "[ODBC]\n"
           "Trace=No\n"
           "\n"
           "[SALES]\n"
           "Driver=<box>/program/libdbodbc9.so\n"
           "DatabaseName=SALES\n"
           "\n"
           "[SHOP]\n"
           "DatabaseFile=<box>/data/SHOP.MDB\n"
           "DBQ=<box>/data/SHOP.MDB\n"
           "DatabaseName=SHOP\n"
           "Driver=<box>/drivers/libmdbodbc.so\n"
           "DriverId=25\n"
           "FIL=MS Access;\n"
           "SafeTransactions=0\n"
           "UID=\n"
           "Database=<box>/data/SHOP.MDB\n"_ba
        << noFile << QList<Box>{info(u"提示"_s, u"数据库 SHOP 加载成功."_s)} << true
        << QStringList{u"wf_mstowa"_s, u"SHOP.MDB"_s, u"<box>/data/SHOP.MDB"_s} << driverSetting;
}

void TestRegistrationAccess::missingDriver_data()
{
    addColumns();
    // The message shows the driver path from the setting, so a user can compare it with stowa.ini.
    // In this group the INI files must come out as they went in.
    const Box missing = stop(u"数据库引擎位置: <box>/drivers/libmdbodbc.so\n"
                             "数据库加载失败, 请确认数据库引擎是否存在, 或者检查参数文件stowa.ini中的设置是否正确."_s);
    const QStringList ufCall{u"uf_mstowa"_s, u"SHOP"_s, u"<box>/vantry/SHOP.mdb"_s};

    // The database file exists here, which does not help: without the driver the registration is
    // refused.
    QTest::newRow("uf_mstowa") << otherOdbcIni << otherOdbcinstIni << QStringList{u"vantry/SHOP.mdb"_s}
                               << otherOdbcIni << otherOdbcinstIni << QList<Box>{missing} << false << ufCall
                               << driverSetting;
    QTest::newRow("wf_mstowa") << otherOdbcIni << otherOdbcinstIni << QStringList{} << otherOdbcIni
                               << otherOdbcinstIni << QList<Box>{missing} << false
                               << QStringList{u"wf_mstowa"_s, u"my.data.mdb"_s, u"<box>/data/my.data.mdb"_s}
                               << driverSetting;
    // A refused registration must not leave new, empty INI files behind.
    QTest::newRow("without INI files") << noFile << noFile << QStringList{} << noFile << noFile
                                       << QList<Box>{missing} << false << ufCall << driverSetting;
    // The driver file is on disk, but it is looked up through the setting alone, so the path in
    // the message is blank.
    QTest::newRow("driver setting empty")
        << otherOdbcIni << otherOdbcinstIni << driverFile << otherOdbcIni << otherOdbcinstIni
        << QList<Box>{stop(u"数据库引擎位置: \n"
                           "数据库加载失败, 请确认数据库引擎是否存在, 或者检查参数文件stowa.ini中的设置是否正确."_s)}
        << false << ufCall << u""_s;
    // The name holds a forbidden semicolon, yet the box is the one about the driver. Swapping the
    // two tests in the routine would change which message the user gets.
    QTest::newRow("driver tested before the name")
        << otherOdbcIni << otherOdbcinstIni << QStringList{} << otherOdbcIni << otherOdbcinstIni
        << QList<Box>{missing} << false << QStringList{u"uf_mstowa"_s, u"SH;OP"_s, u"<box>/vantry/SHOP.mdb"_s}
        << driverSetting;
}

void TestRegistrationAccess::reRegistering_data()
{
    addColumns();
    // An earlier registration with a different value for most keys, no Database key, and two keys
    // of its own, Description and ReadOnly. The section name is in lower case while uf_mstowa is
    // called with SHOP.
    const QByteArray shopBefore = "[shop]\n"
                                  "Description=warehouse\n"
                                  "DatabaseFile=/old/SHOP.mdb\n"
                                  "dbTYPE=DB\n"
                                  "DBQ=/old/SHOP.mdb\n"
                                  "DatabaseName=SHOP\n"
                                  "Driver=/old/odbcjt32.so\n"
                                  "DriverId=1\n"
                                  "FIL=Excel;\n"
                                  "SafeTransactions=3\n"
                                  "UID=admin\n"
                                  "ReadOnly=1\n"
                                  "\n"
                                  "[SALES]\n"
                                  "DatabaseName=SALES\n"_ba;

    // The old section is found in spite of its case and keeps its header, so no second [SHOP]
    // appears. Known keys are replaced where they stand, Description and ReadOnly survive, and the
    // missing Database key is added at the section's end, before the blank line and [SALES].
    QTest::newRow("uf_mstowa")
        << shopBefore << otherOdbcinstIni << driverFile
        << "[shop]\n"
           "Description=warehouse\n"
           "DatabaseFile=<box>/vantry/SHOP.mdb\n"
           "dbTYPE=MDB\n"
           "DBQ=<box>/vantry/SHOP.mdb\n"
           "DatabaseName=SHOP\n"
           "Driver=<box>/drivers/libmdbodbc.so\n"
           "DriverId=25\n"
           "FIL=MS Access;\n"
           "SafeTransactions=0\n"
           "UID=\n"
           "ReadOnly=1\n"
           "Database=<box>/vantry/SHOP.mdb\n"
           "\n"
           "[SALES]\n"
           "DatabaseName=SALES\n"_ba
        << otherOdbcinstIni << QList<Box>{info(u"提示"_s, u"数据库 SHOP 加载成功."_s)} << true
        << QStringList{u"uf_mstowa"_s, u"SHOP"_s, u"<box>/vantry/SHOP.mdb"_s} << driverSetting;

    // dbTYPE stays DB because wf_mstowa does not touch that key, whereas the row above turns it
    // into MDB. DatabaseName changes from SHOP to shop, following the file name of the call.
    QTest::newRow("wf_mstowa keeps dbTYPE")
        << shopBefore << otherOdbcinstIni << driverFile
        << "[shop]\n"
           "Description=warehouse\n"
           "DatabaseFile=<box>/data/shop.mdb\n"
           "dbTYPE=DB\n"
           "DBQ=<box>/data/shop.mdb\n"
           "DatabaseName=shop\n"
           "Driver=<box>/drivers/libmdbodbc.so\n"
           "DriverId=25\n"
           "FIL=MS Access;\n"
           "SafeTransactions=0\n"
           "UID=\n"
           "ReadOnly=1\n"
           "Database=<box>/data/shop.mdb\n"
           "\n"
           "[SALES]\n"
           "DatabaseName=SALES\n"_ba
        << otherOdbcinstIni << QList<Box>{info(u"提示"_s, u"数据库 shop 加载成功."_s)} << true
        << QStringList{u"wf_mstowa"_s, u"shop.mdb"_s, u"<box>/data/shop.mdb"_s} << driverSetting;
}

void TestRegistrationAccess::failedWrite_data()
{
    addColumns();
    // odbc.ini is a folder: the registry cannot read it, so nothing is written.
    const QStringList files{u"drivers/libmdbodbc.so"_s, u"odbc/odbc.ini/entry"_s};
    // Both rows share this text: uf_mstowa is given SHOP, and wf_mstowa derives it from SHOP.mdb.
    const QString failure = u"数据库 SHOP 加载失败: <box>/odbc/odbc.ini 是文件夹, 不是文件"_s;
    // The driver is present, so the call gets past that test and fails at the registry. The error
    // must reach the user in a stop box and as a false result.
    QTest::newRow("uf_mstowa") << noFile << otherOdbcinstIni << files << noFile << otherOdbcinstIni
                               << QList<Box>{stop(failure)} << false
                               << QStringList{u"uf_mstowa"_s, u"SHOP"_s, u"<box>/vantry/SHOP.mdb"_s} << driverSetting;
    QTest::newRow("wf_mstowa") << noFile << otherOdbcinstIni << files << noFile << otherOdbcinstIni
                               << QList<Box>{stop(failure)} << false
                               << QStringList{u"wf_mstowa"_s, u"SHOP.mdb"_s, u"<box>/data/SHOP.mdb"_s} << driverSetting;
}

void TestRegistrationAccess::refusedNames_data()
{
    addColumns();
    // The limit counts bytes, not characters. A common Chinese character takes three bytes in
    // UTF-8, so ten make 30 and fit, while eleven make 33 and do not.
    const QString rule = u" 无效: 须为1到32个字节(约10个汉字), 首尾不能有空格, 且不能包含 [ ] { } ( ) , ; ? * = ! @ \\ 等字符."_s;
    // Six times STOCK is 30 letters and STO makes 33, one byte over the limit.
    const QString name33 = u"STOCKSTOCKSTOCKSTOCKSTOCKSTOCKSTO"_s;

    // The rows of this group have the driver on disk, because its test comes first and would
    // otherwise hide the one for the name.
    QTest::newRow("uf_mstowa, forbidden character")
        << otherOdbcIni << otherOdbcinstIni << driverFile << otherOdbcIni << otherOdbcinstIni
        << QList<Box>{stop(u"数据源名称 \"SH@P\""_s + rule)} << false
        << QStringList{u"uf_mstowa"_s, u"SH@P"_s, u"<box>/vantry/SHOP.mdb"_s} << driverSetting;
    QTest::newRow("uf_mstowa, 33 characters")
        << otherOdbcIni << otherOdbcinstIni << driverFile << otherOdbcIni << otherOdbcinstIni
        << QList<Box>{stop(u"数据源名称 \"STOCKSTOCKSTOCKSTOCKSTOCKSTOCKSTO\""_s + rule)} << false
        << QStringList{u"uf_mstowa"_s, name33, u"<box>/vantry/SHOP.mdb"_s} << driverSetting;
    // Brackets delimit section headers in an INI file, so a name holding them could not be written
    // as one. The message quotes the derived name, without .mdb.
    QTest::newRow("wf_mstowa, forbidden character")
        << otherOdbcIni << otherOdbcinstIni << driverFile << otherOdbcIni << otherOdbcinstIni
        << QList<Box>{stop(u"数据源名称 \"stock[1]\""_s + rule)} << false
        << QStringList{u"wf_mstowa"_s, u"stock[1].mdb"_s, u"<box>/data/stock[1].mdb"_s} << driverSetting;
    // The file name is 37 characters long, but the part before the dot is what counts, and its 33
    // are still too many.
    QTest::newRow("wf_mstowa, 33 characters")
        << otherOdbcIni << otherOdbcinstIni << driverFile << otherOdbcIni << otherOdbcinstIni
        << QList<Box>{stop(u"数据源名称 \"STOCKSTOCKSTOCKSTOCKSTOCKSTOCKSTO\""_s + rule)} << false
        << QStringList{u"wf_mstowa"_s, name33 + u".mdb"_s, u"<box>/data/"_s + name33 + u".mdb"_s} << driverSetting;
    // With no dot to cut at, the derived name is empty rather than SHOP, and an empty name breaks
    // the minimum of one byte. The message therefore shows a pair of quotes with nothing between
    // them.
    QTest::newRow("wf_mstowa, file name without a dot")
        << otherOdbcIni << otherOdbcinstIni << driverFile << otherOdbcIni << otherOdbcinstIni
        << QList<Box>{stop(u"数据源名称 \"\""_s + rule)} << false
        << QStringList{u"wf_mstowa"_s, u"SHOP"_s, u"<box>/data/SHOP"_s} << driverSetting;
}

QTEST_GUILESS_MAIN(TestRegistrationAccess)
#include "tst_registration_access.moc"
