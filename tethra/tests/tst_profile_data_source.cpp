/*
 * Tests what saving a profile does to the ODBC configuration: which types get a data source, what
 * is written to odbc.ini and odbcinst.ini, which profiles are refused and when the user is asked
 * before a data source is replaced. Each test has its own Sandbox for the files, a Registry
 * through which the ini files are read and written, and scripted dialogs that supply answers and
 * record the boxes shown. Driver files and existing ini content have to be in place before the
 * call under test, and so do the answers.
 */
#include "platform/files.h"
#include "platform/registry/registry.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"
#include "tethra/profile_data_source.h"
#include "tethra/profile_save.h"
#include "tethra/profile_store.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tethra::Profile;
using Box = testsupport::ScriptedDialogs::Box;
using Icon = platform::Dialogs::Icon;

namespace {

// The type's driver files in the current folder, under their Linux names.
void placeDrivers(const testsupport::Sandbox &box, const QStringList &files)
{
    // The files are empty, as these tests only need them to exist. A failing QVERIFY leaves this
    // helper but not the calling test, which carries on although it is already marked as failed.
    for (const QString &file : files)
        QVERIFY(box.writeFile(u"cwd/"_s + file, {}));
}

// The driver comes first, then the second file the type needs: the client library for Firebird,
// the setup library for Sybase. The refusal rows leave out one or both.
const QStringList firebirdFiles{u"libOdbcFb.so"_s, u"libfbclient.so"_s};
const QStringList sybaseFiles{u"libSYODASE.so"_s, u"libSYODASES.so"_s};

} // namespace

class TestProfileDataSource : public QObject
{
    Q_OBJECT

private slots:
    void onlyTwoTypes();
    void firebirdValues();
    void sybaseValues();
    void refusals_data();
    void refusals();
    void changedDatabaseKeepsTheOldSource();
    void anotherProgramsDataSourceIsAskedFor_data();
    void anotherProgramsDataSourceIsAskedFor();
};

// The type must match exactly. "Firebird" differs from an accepted type by one capital letter, and
// "JFireBird" and "Sybase" only resemble one, so all three must be turned down.
void TestProfileDataSource::onlyTwoTypes()
{
    QVERIFY(tethra::savesDataSource(u"FireBird"_s));
    QVERIFY(tethra::savesDataSource(u"SybaseASE12.5"_s));
    QVERIFY(!tethra::savesDataSource(u"Firebird"_s));
    QVERIFY(!tethra::savesDataSource(u"JFireBird"_s));
    QVERIFY(!tethra::savesDataSource(u"Sybase"_s));
}

void TestProfileDataSource::firebirdValues()
{
    testsupport::Sandbox box;
    placeDrivers(box, firebirdFiles);
    platform::Registry registry;
    testsupport::ScriptedDialogs dialogs;
    // The folder passed to saveProfile() also replaces %1 in the expected texts, since the driver
    // paths are written in full.
    const QString f = box.currentDir();
    tethra::saveProfile(registry, dialogs, f, u"main"_s, Profile{u"FireBird"_s, u"sysdba"_s, u"pemtor"_s, u"srv01"_s, u"erp"_s});
    // No answer was queued, as a new data source must be written without any question or message.
    QVERIFY(dialogs.boxes().isEmpty());
    // The whole file is compared, so a missing, extra or moved key fails. Dbname joins server and
    // database, srv01 and erp giving srv01:erp, while the profile's user and password appear
    // nowhere.
    QCOMPARE(QString::fromUtf8(box.readFile(u"odbc/odbc.ini"_s)),
             u"[erp]\n"
             "Client=%1/libfbclient.so\n"
             "Driver=%1/libOdbcFb.so\n"
             "Dbname=srv01:erp\n"
             "fdbname=erp\n"
             "SafeThread=Y\n"
             "UseSchemaIdentifier=0\n"
             "AutoQuotedIdentifier=N\n"
             "SensitiveIdentifier=N\n"
             "QuotedIdentifier=Y\n"
             "Dialect=3\n"
             "LockTimeoutWaitTransactions=\n"
             "NoWait=N\n"
             "ReadOnly=N\n"
             "JdbcDriver=IscDbc\n"
             "CharacterSet=\n"
             "Role=\n"
             "Description=\n"
             "\n"
             "[ODBC Data Sources]\n"
             "erp=Firebird/InterBase(r) driver\n"_s.arg(f));
    // For Firebird one library acts as both driver and setup, unlike Sybase, where Setup names a
    // second file.
    QCOMPARE(QString::fromUtf8(box.readFile(u"odbc/odbcinst.ini"_s)),
             u"[Firebird/InterBase(r) driver]\n"
             "Driver=%1/libOdbcFb.so\n"
             "Setup=%1/libOdbcFb.so\n"
             "UsageCount=1\n"
             "FileExtns=*.fdb,*.gdb\n"
             "APILevel=1\n"
             "ConnectFunctions=YYY\n"
             "FileUsage=0\n"
             "DriverODBCVer=03.51\n"
             "SQLLevel=1\n"
             "\n"
             "[ODBC Drivers]\n"
             "Firebird/InterBase(r) driver=installed\n"_s.arg(f));
}

void TestProfileDataSource::sybaseValues()
{
    testsupport::Sandbox box;
    placeDrivers(box, sybaseFiles);
    // A section of the same name already exists, with one key the program does not write and one
    // that it does. Nothing in it marks it as the program's own, so saving has to ask first.
    QVERIFY(box.writeFile(u"odbc/odbc.ini"_s, "[erp]\nKept=by hand\nDbname=old\n"));
    platform::Registry registry;
    testsupport::ScriptedDialogs dialogs;
    const QString f = box.currentDir();
    // The data source is named after the database, not the profile; the one
    // written by hand is replaced once the user says so.
    dialogs.answerBox(1);
    tethra::saveProfile(registry, dialogs, f, u"main"_s, Profile{u"SybaseASE12.5"_s, u"sa"_s, {}, u"syb01,5000"_s, u"erp"_s});
    QCOMPARE(dialogs.boxes().size(), 1);
    // The old section is merged, not rebuilt: "Kept" survives, Dbname changes from old to erp in
    // its place, and the remaining keys follow after them. The server text goes into
    // NetworkAddress unchanged, comma and port included.
    QCOMPARE(QString::fromUtf8(box.readFile(u"odbc/odbc.ini"_s)),
             u"[erp]\n"
             "Kept=by hand\n"
             "Dbname=erp\n"
             "Driver=%1/libSYODASE.so\n"
             "Database=erp\n"
             "NetworkAddress=syb01,5000\n"
             "NetworkLibraryName=Winsock\n"
             "Description=\n"
             "Databases=\n"
             "LogonID=\n"
             "Charset=\n"
             "WorkStationID=\n"
             "Language=\n"
             "ApplicationName=\n"
             "InitializationString=\n"
             "XAOpenStringParameters=\n"
             "FailoverNetworkAddress=\n"
             "TrustedRootsFileName=\n"
             "SybaseLDAPURL=\n"
             "SybaseServerName=\n"
             "InterfacesFile=\n"
             "InterfacesFileServerName=\n"
             "ApplicationUsingThreads=1\n"
             "PasswordEncryption=0\n"
             "CursorCacheSize=1\n"
             "PacketSize=0\n"
             "RaiserrorPositionBehavior=0\n"
             "SelectMethod=1\n"
             "ArraySize=50\n"
             "OptimizePrepare=2\n"
             "EnableQuotedIdentifiers=0\n"
             "EnableDescribeParam=0\n"
             "DefaultLongDataBuffLen=1024\n"
             "DistributedTransactionModel=0\n"
             "TightlyCoupledTransactions=1\n"
             "UseSSL=0\n"
             "UseSybaseLDAP=0\n"
             "UseLDAPHAServer=0\n"
             "TruncateTimeTypeFractions=0\n"
             "\n"
             "[ODBC Data Sources]\n"
             "erp=Sybase ASE ODBC Driver\n"_s.arg(f));
    // Unlike odbc.ini, this file did not exist before, so its content comes from this save alone.
    QCOMPARE(QString::fromUtf8(box.readFile(u"odbc/odbcinst.ini"_s)),
             u"[ODBC Drivers]\n"
             "Sybase ASE ODBC Driver=installed\n"
             "\n"
             "[Sybase ASE ODBC Driver]\n"
             "Driver=%1/libSYODASE.so\n"
             "Setup=%1/libSYODASES.so\n"
             "AltDefaults=1\n"
             "APILevel=1\n"
             "ConnectFunctions=YYY\n"
             "CPTimeout=60\n"
             "DriverODBCVer=04.10\n"
             "FileUsage=0\n"
             "SQLLevel=0\n"_s.arg(f));
}

void TestProfileDataSource::refusals_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("message"); // %1: the current folder

    const Profile firebird{u"FireBird"_s, u"sysdba"_s, u"pemtor"_s, u"srv01"_s, u"erp"_s};
    const Profile sybase{u"SybaseASE12.5"_s, u"sa"_s, {}, u"syb01"_s, u"erp"_s};
    // Each of these copies spoils a single field of a profile that is otherwise complete, so the
    // message can only come from that field.
    Profile noDatabase = firebird;
    noDatabase.database.clear();
    Profile noServer = sybase;
    noServer.server.clear();
    Profile badName = sybase;
    badName.database = u"erp\\2016"_s;
    QTest::newRow("database empty") << noDatabase << firebirdFiles << u"数据库名称未输入, 请输入后保存."_s;
    QTest::newRow("server empty") << noServer << sybaseFiles << u"主机名称未输入, 请输入后保存."_s;
    // Server and driver files are missing too, but the message is about the database, so that
    // check has to come first.
    QTest::newRow("both empty") << Profile{u"FireBird"_s, {}, {}, {}, {}} << QStringList()
                                << u"数据库名称未输入, 请输入后保存."_s;
    // At 8 characters the name is well within the 32 bytes allowed, so the backslash is what makes
    // it invalid.
    QTest::newRow("not a data-source name") << badName << sybaseFiles
                                            << u"数据源名称 \"erp\\2016\" 无效: 须为1到32个字节(约10个汉字), 首尾不能有空格, 且不能包含 [ ] { } ( ) , ; ? * = ! @ \\ 等字符."_s;
    QTest::newRow("Firebird driver missing") << firebird << QStringList{u"libfbclient.so"_s}
                                             << u"数据库引擎文件[ %1/libOdbcFb.so ]不存在."_s;
    QTest::newRow("Firebird client missing") << firebird << QStringList{u"libOdbcFb.so"_s}
                                             << u"数据库连接文件[ %1/libfbclient.so ]不存在."_s;
    // With both files absent only the driver is reported. The setup library gets its own message
    // once the driver is there, as in the last row.
    QTest::newRow("both Sybase files missing") << sybase << QStringList()
                                               << u"数据库引擎文件[ %1/libSYODASE.so ]不存在."_s;
    QTest::newRow("Sybase setup missing") << sybase << QStringList{u"libSYODASE.so"_s}
                                          << u"数据库连接文件[ %1/libSYODASES.so ]不存在."_s;
}

void TestProfileDataSource::refusals()
{
    QFETCH(Profile, profile);
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    testsupport::Sandbox box;
    placeDrivers(box, files);
    platform::Registry registry;
    testsupport::ScriptedDialogs dialogs;
    dialogs.answerBox(1);
    tethra::saveProfile(registry, dialogs, box.currentDir(), u"main"_s, profile);
    // Comparing the whole list also proves that just one box appeared. replace() is used because
    // some messages contain no %1, for which QString::arg() would print a warning.
    QCOMPARE(dialogs.boxes(), (QList<Box>{{u"提示"_s, QString(message).replace(u"%1"_s, box.currentDir()), Icon::StopSign,
                                           platform::Dialogs::Buttons::Ok}}));
    // A refusal must come before any writing, so neither ini file may have been created, not even
    // an empty one.
    QVERIFY(!QFile::exists(box.odbcIni()));
    QVERIFY(!QFile::exists(box.odbcinstIni()));
}

// Saves one profile three times: as first entered, with a new server, and with a new database. The
// data source is named after the database, so the second save updates erp and the third adds erp2
// beside it.
void TestProfileDataSource::changedDatabaseKeepsTheOldSource()
{
    testsupport::Sandbox box;
    placeDrivers(box, firebirdFiles);
    platform::Registry registry;
    testsupport::ScriptedDialogs dialogs;
    Profile profile{u"FireBird"_s, u"sysdba"_s, u"pemtor"_s, u"srv01"_s, u"erp"_s};
    tethra::saveProfile(registry, dialogs, box.currentDir(), u"main"_s, profile);
    profile.server = u"srv02"_s;
    tethra::saveProfile(registry, dialogs, box.currentDir(), u"main"_s, profile);
    profile.database = u"erp2"_s;
    tethra::saveProfile(registry, dialogs, box.currentDir(), u"main"_s, profile);
    // The second save replaces an existing data source without asking, because the program
    // recognises the one it wrote itself.
    QVERIFY(dialogs.boxes().isEmpty());
    const QString sources = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\"_s;
    // Subkeys are listed in the order they were created, so erp2 comes after the section that the
    // first save added.
    QCOMPARE(registry.listSubkeys(sources), std::optional(QStringList{u"erp"_s, u"ODBC Data Sources"_s, u"erp2"_s}));
    // srv02 comes from the second save; the third must not have touched this entry. The optional
    // makes a missing value differ from an empty one.
    QCOMPARE(registry.getString(sources + u"erp"_s, u"Dbname"_s), std::optional(u"srv02:erp"_s));
    QCOMPARE(registry.getString(sources + u"erp2"_s, u"Dbname"_s), std::optional(u"srv02:erp2"_s));
    QCOMPARE(registry.getString(sources + u"ODBC Data Sources"_s, u"erp2"_s),
             std::optional(u"Firebird/InterBase(r) driver"_s));
}

void TestProfileDataSource::anotherProgramsDataSourceIsAskedFor_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("database");
    QTest::addColumn<int>("answer"); // 0: no question expected
    QTest::addColumn<bool>("mayReplace");

    // Answer 2 is No and answer 1 is Yes, and the result must follow it. "DEMO" has a Driver and a
    // Server key but no Dbname.
    QTest::newRow("FreeTDS data source, No") << u"SybaseASE12.5"_s << u"DEMO"_s << 2 << false;
    // "demo" must find the section [DEMO], so names are compared without regard to case. The
    // question then shows the name as typed in the profile.
    QTest::newRow("FreeTDS data source, other case, Yes") << u"FireBird"_s << u"demo"_s << 1 << true;
    // This section does have a Dbname, but next to keys that the program does not write for
    // Firebird, so it still counts as foreign.
    QTest::newRow("the loader's Firebird data source") << u"FireBird"_s << u"SALES"_s << 2 << false;
    // Dbname together with fdbname marks a data source as written by this program for Firebird, so
    // it is replaced without a question.
    QTest::newRow("a Firebird profile's") << u"FireBird"_s << u"ERP"_s << 0 << true;
    QTest::newRow("a Sybase profile's") << u"SybaseASE12.5"_s << u"syb"_s << 0 << true;
    // The mark counts whichever type wrote it: a profile that changes from Sybase to Firebird may
    // take over its own data source.
    QTest::newRow("a Sybase profile's, saved as Firebird") << u"FireBird"_s << u"syb"_s << 0 << true;
    QTest::newRow("Dbname alone is no mark") << u"SybaseASE12.5"_s << u"half"_s << 2 << false;
    QTest::newRow("new") << u"SybaseASE12.5"_s << u"fresh"_s << 0 << true;
    // With no name there is nothing to replace, so no question is asked. saveProfile() refuses the
    // empty field itself, as refusals() shows.
    QTest::newRow("empty database field") << u"FireBird"_s << QString() << 0 << true;
    // [DEMO] exists and is foreign, but this type saves no data source, so nothing would be
    // overwritten.
    QTest::newRow("a type without a data source") << u"ODBC"_s << u"DEMO"_s << 0 << true;
}

void TestProfileDataSource::anotherProgramsDataSourceIsAskedFor()
{
    QFETCH(QString, type);
    QFETCH(QString, database);
    QFETCH(int, answer);
    QFETCH(bool, mayReplace);

    testsupport::Sandbox box;
    // One section for each kind of owner: another driver's, the loader's, a Firebird profile's, a
    // Sybase profile's, and one with Dbname alone.
    QVERIFY(box.writeFile(u"odbc/odbc.ini"_s,
                          "[DEMO]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\nServer=db1\nDatabase=DEMO\n"
                          "[SALES]\nDatabaseName=SALES\ndbType=FDB\nDbname=/data/SALES.fdb\n"
                          "[erp]\nDbname=srv01:erp\nfdbname=erp\n"
                          "[syb]\nDbname=syb\nDatabase=syb\nNetworkLibraryName=Winsock\n"
                          "[half]\nDbname=half\n"));
    platform::Registry registry;
    testsupport::ScriptedDialogs dialogs;
    // An answer is queued only for rows that expect a question.
    if (answer)
        dialogs.answerBox(answer);
    QCOMPARE(tethra::mayReplaceDataSource(registry, dialogs, Profile{type, u"sa"_s, u"pw"_s, u"db1"_s, database}),
             mayReplace);
    // Stays empty when no question is expected, so a needless box fails the test just as a missing
    // one does.
    QList<Box> expected;
    if (answer)
        expected << Box{u"提示"_s, u"数据源 "_s + database + u" 是其他程序的数据源, 不是本程序创建的. 是否仍要保存到它?"_s,
                        Icon::Question, platform::Dialogs::Buttons::YesNo};
    QCOMPARE(dialogs.boxes(), expected);
}

// Runs with a QCoreApplication only, as the dialogs are scripted and no widget is created.
QTEST_GUILESS_MAIN(TestProfileDataSource)
#include "tst_profile_data_source.moc"
