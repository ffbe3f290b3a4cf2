/*
 * Runs the two registration routines, uf_stowa and wf_stowa, in a throwaway sandbox and compares
 * the ODBC files, the message boxes and the result with what a table row expects. Every test slot
 * hands over to runRow, so the cases differ in their tables alone. A row gives odbc.ini and
 * odbcinst.ini before the call, the files to create, both INI files afterwards, the boxes, the
 * result, then the call and norvix.ini. The text <box> stands for the sandbox root, which is known
 * once the sandbox exists. Rows that expect a failure carry the same INI contents before and
 * after.
 */
#include "platform/registry/registry.h"
#include "registration_case.h"
#include "stowa/registration_sqlanywhere.h"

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
                                "[SHOP]\n"
                                "Driver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so\n"
                                "DatabaseName=SHOP\n"_ba;
// Has no [ODBC Drivers] section, so a successful registration beside it must add that section as
// well as its own driver section.
const QByteArray otherOdbcinstIni = "[MariaDB Unicode]\n"
                                    "Driver=libmaodbc.so\n"
                                    "UsageCount=1\n"_ba;
// Null and not merely empty: runRow asks isNull(), so a default-constructed array means that the
// file does not exist, while "" would mean an existing file without content.
const QByteArray noFile;

// uf_stowa gives this one text for a missing rteng9, a missing dbeng8 and an unknown database
// type; it names the folder searched, not the engine.
const QString engineMissing9 = u"数据库引擎位置: <box>/program\n数据库加载失败, 请确认数据库引擎是否存在."_s;

// Must run before the first newRow of a table. The shared columns come first and the two local
// ones last, so a row streams its call and norvix.ini at the end.
void addColumns()
{
    // The qualified name is needed: an unqualified addColumns() here would call this function
    // again without end.
    registrationcase::addColumns();
    QTest::addColumn<QStringList>("call"); // routine, program folder, its arguments
    QTest::addColumn<QByteArray>("norvixIni"); // in the current folder; null: no file
}

// Turns the call column into a real call. A uf_stowa row needs five entries (routine, program
// folder, data source name, database file, type), a wf_stowa row four (routine, program folder,
// file name, full path); at() asserts in a debug build when one is absent.
bool run(platform::Registry &registry, platform::Dialogs &dialogs, const QStringList &call)
{
    // The name is compared for uf_stowa alone. Any other first entry runs wf_stowa, so a misspelt
    // routine name in a new row would silently test the wrong routine.
    if (call.at(0) == "uf_stowa"_L1)
        return stowa::uf_stowa(registry, dialogs, call.at(1), call.at(2), call.at(3), call.at(4));
    // Takes no type and no data source name: wf_stowa derives the name from the file name in
    // call.at(2).
    return stowa::wf_stowa(registry, dialogs, call.at(1), call.at(2), call.at(3));
}

// The body behind all test slots. It fetches just the two columns this file adds; the box and the
// dialogs go to registrationcase::prepare before the call and to registrationcase::verify after
// it, the latter with the routine's result.
void runRow()
{
    QFETCH(QStringList, call);
    QFETCH(QByteArray, norvixIni);
    // Declared before the dialogs and the registry, so it is destroyed after them and the folder
    // outlives what works in it.
    testsupport::Sandbox box;
    testsupport::ScriptedDialogs dialogs;
    registrationcase::prepare(box, dialogs);
    // An empty but non-null value would still create the file. A failed write ends runRow here,
    // before the routine can run without its settings.
    if (!norvixIni.isNull())
        QVERIFY(box.writeFile(u"cwd/norvix.ini"_s, norvixIni));
    // A failed check inside a helper returns from that helper only. Without this test the row
    // would go on with a half-built sandbox and report misleading follow-up errors.
    if (QTest::currentTestFailed())
        return;
    // Each entry goes through rooted, the routine name and the type too; those hold no <box>. For
    // example "<box>/program" becomes the program folder below this row's sandbox.
    QStringList arguments;
    for (const QString &argument : call)
        arguments.append(registrationcase::rooted(box, argument));
    platform::Registry registry; // after the sandbox: it reads ODBCSYSINI now
    const bool loaded = run(registry, dialogs, arguments);
    registrationcase::verify(box, dialogs, loaded);
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row the
// latter adds. Renaming one of a pair without the other leaves runRow without its columns.
class TestRegistrationSqlAnywhere : public QObject
{
    Q_OBJECT

private slots:
    void uf_stowa_values_data();
    void uf_stowa_values() { runRow(); }
    void wf_stowa_values_data();
    void wf_stowa_values() { runRow(); }
    void missingEngine_data();
    void missingEngine() { runRow(); }
    void reRegistering_data();
    void reRegistering() { runRow(); }
    void failedWrite_data();
    void failedWrite() { runRow(); }
    void refusedNames_data();
    void refusedNames() { runRow(); }
};

// The type argument picks the engine: DB takes rteng9 with -qi and libdbodbc9.so, DBF takes dbeng8
// with -q and libdbodbc8.so. Both types register under the same driver name, so the second
// replaces the driver paths of the first.
void TestRegistrationSqlAnywhere::uf_stowa_values_data()
{
    addColumns();
    // Driver and Setup name the same library. The [ODBC Drivers] entry is what lists the driver as
    // installed.
    const QByteArray driver9 = "[Adaptive Server Anywhere]\n"
                               "Driver=<box>/program/libdbodbc9.so\n"
                               "Setup=<box>/program/libdbodbc9.so\n"
                               "\n"
                               "[ODBC Drivers]\n"
                               "Adaptive Server Anywhere=installed\n"_ba;
    // DatabaseName repeats the third entry of the call, DatabaseFile the fourth and dbTYPE the
    // fifth; Driver and Start are built from the program folder in the second.
    const QByteArray sales9 = "[SALES]\n"
                              "DatabaseFile=<box>/vantry/SALES.db\n"
                              "dbTYPE=DB\n"
                              "Driver=<box>/program/libdbodbc9.so\n"
                              "DatabaseName=SALES\n"
                              "AutoStop=Yes\n"
                              "Integrated=No\n"
                              "Start=<box>/program/rteng9 -qi\n"_ba;
    const QList<Box> salesLoaded{info(u"提示"_s, u"数据库 SALES 加载成功."_s)};

    // vantry/SALES.db is not among the files created, yet loading is expected to succeed: the path
    // is then registered as it was given.
    QTest::newRow("DB, version 9")
        << noFile << noFile << QStringList{u"program/rteng9"_s, u"program/libdbodbc9.so"_s} << sales9 << driver9
        << salesLoaded << true
        << QStringList{u"uf_stowa"_s, u"<box>/program"_s, u"SALES"_s, u"<box>/vantry/SALES.db"_s, u"DB"_s} << noFile;

    // Expects the same two INI files as the row above although libdbodbc9.so is absent, so the
    // engine's presence alone decides whether loading goes on.
    QTest::newRow("DB without its driver library, which is not checked")
        << noFile << noFile << QStringList{u"program/rteng9"_s} << sales9 << driver9 << salesLoaded << true
        << QStringList{u"uf_stowa"_s, u"<box>/program"_s, u"SALES"_s, u"<box>/vantry/SALES.db"_s, u"DB"_s} << noFile;

    // Every version-dependent part changes together: dbeng8, its switch -q without the i, and
    // libdbodbc8.so in Driver and Setup. The driver section keeps its name without a version.
    QTest::newRow("DBF, version 8")
        << noFile << noFile << QStringList{u"program/dbeng8"_s, u"program/libdbodbc8.so"_s}
        << "[SALES]\n"
           "DatabaseFile=<box>/vantry/SALES.dbf\n"
           "dbTYPE=DBF\n"
           "Driver=<box>/program/libdbodbc8.so\n"
           "DatabaseName=SALES\n"
           "AutoStop=Yes\n"
           "Integrated=No\n"
           "Start=<box>/program/dbeng8 -q\n"_ba
        << "[Adaptive Server Anywhere]\n"
           "Driver=<box>/program/libdbodbc8.so\n"
           "Setup=<box>/program/libdbodbc8.so\n"
           "\n"
           "[ODBC Drivers]\n"
           "Adaptive Server Anywhere=installed\n"_ba
        << salesLoaded << true
        << QStringList{u"uf_stowa"_s, u"<box>/program"_s, u"SALES"_s, u"<box>/vantry/SALES.dbf"_s, u"DBF"_s}
        << noFile;

    // Start is a command line, so an engine path with a blank is quoted and the switch stays
    // outside the quotes. Driver, Setup and DatabaseFile are plain paths and stay unquoted.
    QTest::newRow("engine path with a blank")
        << noFile << noFile << QStringList{u"my tools/rteng9"_s, u"my tools/libdbodbc9.so"_s}
        << "[SALES]\n"
           "DatabaseFile=<box>/vantry/SALES.db\n"
           "dbTYPE=DB\n"
           "Driver=<box>/my tools/libdbodbc9.so\n"
           "DatabaseName=SALES\n"
           "AutoStop=Yes\n"
           "Integrated=No\n"
           "Start=\"<box>/my tools/rteng9\" -qi\n"_ba
        << "[Adaptive Server Anywhere]\n"
           "Driver=<box>/my tools/libdbodbc9.so\n"
           "Setup=<box>/my tools/libdbodbc9.so\n"
           "\n"
           "[ODBC Drivers]\n"
           "Adaptive Server Anywhere=installed\n"_ba
        << salesLoaded << true
        << QStringList{u"uf_stowa"_s, u"<box>/my tools"_s, u"SALES"_s, u"<box>/vantry/SALES.db"_s, u"DB"_s}
        << noFile;

    // New sections go to the end, parted by one blank line, and the lines already there, the
    // comment included, stay byte for byte. The name 销售 also shows that section name, DatabaseName
    // and path keep non-ASCII text.
    QTest::newRow("beside other data sources and drivers")
        << otherOdbcIni << otherOdbcinstIni << QStringList{u"program/rteng9"_s, u"program/libdbodbc9.so"_s}
        << "# data sources of this machine\n"
           "[ODBC]\n"
           "Trace=No\n"
           "\n"
           "[SHOP]\n"
           "Driver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so\n"
           "DatabaseName=SHOP\n"
           "\n"
           "[销售]\n"
           "DatabaseFile=<box>/vantry/销售.db\n"
           "dbTYPE=DB\n"
           "Driver=<box>/program/libdbodbc9.so\n"
           "DatabaseName=销售\n"
           "AutoStop=Yes\n"
           "Integrated=No\n"
           "Start=<box>/program/rteng9 -qi\n"_ba
        << "[MariaDB Unicode]\n"
           "Driver=libmaodbc.so\n"
           "UsageCount=1\n"
           "\n"
           "[Adaptive Server Anywhere]\n"
           "Driver=<box>/program/libdbodbc9.so\n"
           "Setup=<box>/program/libdbodbc9.so\n"
           "\n"
           "[ODBC Drivers]\n"
           "Adaptive Server Anywhere=installed\n"_ba
        << QList<Box>{info(u"提示"_s, u"数据库 销售 加载成功."_s)} << true
        << QStringList{u"uf_stowa"_s, u"<box>/program"_s, u"销售"_s, u"<box>/vantry/销售.db"_s, u"DB"_s} << noFile;

    // The call says VANTRY/SALE1.DB while the disk holds vantry/sale1.db. DatabaseFile must get
    // the spelling on disk, since a case-sensitive file system would not find the other; the data
    // source name stays as passed.
    QTest::newRow("database file in another letter case")
        << noFile << noFile
        << QStringList{u"program/rteng9"_s, u"program/libdbodbc9.so"_s, u"vantry/sale1.db"_s}
        << "[SALE1]\n"
           "DatabaseFile=<box>/vantry/sale1.db\n"
           "dbTYPE=DB\n"
           "Driver=<box>/program/libdbodbc9.so\n"
           "DatabaseName=SALE1\n"
           "AutoStop=Yes\n"
           "Integrated=No\n"
           "Start=<box>/program/rteng9 -qi\n"_ba
        << driver9 << QList<Box>{info(u"提示"_s, u"数据库 SALE1 加载成功."_s)} << true
        << QStringList{u"uf_stowa"_s, u"<box>/program"_s, u"SALE1"_s, u"<box>/VANTRY/SALE1.DB"_s, u"DB"_s} << noFile;
}

// wf_stowa differs from uf_stowa in four ways that these rows pin down: it uses dbeng8 with -Q,
// registers a driver name ending in 8.0, writes no dbTYPE, and looks for the engine below the
// program folder when norvix.ini sets DBEgPath.
void TestRegistrationSqlAnywhere::wf_stowa_values_data()
{
    addColumns();
    // The double extension shows where the name is cut: at the first dot, so "my.db.db" gives
    // "my". A cut at the last dot would give "my.db".
    const QStringList call{u"wf_stowa"_s, u"<box>/program"_s, u"my.db.db"_s, u"<box>/data/my.db.db"_s};
    // Order matters: wf_stowa first shows the derived name as title with the path as text, and
    // only then reports the outcome.
    const QList<Box> boxes{info(u"my"_s, u"<box>/data/my.db.db"_s), info(u"提示"_s, u"数据库 my 加载成功."_s)};
    const QStringList inProgramFolder{u"program/dbeng8"_s, u"program/libdbodbc8.so"_s};
    // No dbTYPE line, unlike the sections uf_stowa writes.
    const QByteArray myInProgramFolder = "[my]\n"
                                         "DatabaseFile=<box>/data/my.db.db\n"
                                         "Driver=<box>/program/libdbodbc8.so\n"
                                         "DatabaseName=my\n"
                                         "AutoStop=Yes\n"
                                         "Integrated=No\n"
                                         "Start=<box>/program/dbeng8 -Q\n"_ba;
    const QByteArray driverInProgramFolder = "[Adaptive Server Anywhere 8.0]\n"
                                             "Driver=<box>/program/libdbodbc8.so\n"
                                             "Setup=<box>/program/libdbodbc8.so\n"
                                             "\n"
                                             "[ODBC Drivers]\n"
                                             "Adaptive Server Anywhere 8.0=installed\n"_ba;

    // This row and the next two expect the same result: no file, a file without the key, and a key
    // with an empty value all leave the engine folder at the program folder.
    QTest::newRow("no norvix.ini") << noFile << noFile << inProgramFolder << myInProgramFolder
                                   << driverInProgramFolder << boxes << true << call << noFile;
    QTest::newRow("DBEgPath absent") << noFile << noFile << inProgramFolder << myInProgramFolder
                                     << driverInProgramFolder << boxes << true << call
                                     << "[STOWA]\nDBPath=vantry\n"_ba;
    QTest::newRow("DBEgPath empty") << noFile << noFile << inProgramFolder << myInProgramFolder
                                    << driverInProgramFolder << boxes << true << call
                                    << "[STOWA]\nDBEgPath=\n"_ba;

    // The engine exists both in program and in program/asa8, so the row proves that DBEgPath wins
    // and is taken relative to the program folder. Driver, Setup and Start all move to the
    // subfolder.
    QTest::newRow("DBEgPath asa8")
        << noFile << noFile
        << QStringList{u"program/dbeng8"_s, u"program/libdbodbc8.so"_s, u"program/asa8/dbeng8"_s,
                       u"program/asa8/libdbodbc8.so"_s}
        << "[my]\n"
           "DatabaseFile=<box>/data/my.db.db\n"
           "Driver=<box>/program/asa8/libdbodbc8.so\n"
           "DatabaseName=my\n"
           "AutoStop=Yes\n"
           "Integrated=No\n"
           "Start=<box>/program/asa8/dbeng8 -Q\n"_ba
        << "[Adaptive Server Anywhere 8.0]\n"
           "Driver=<box>/program/asa8/libdbodbc8.so\n"
           "Setup=<box>/program/asa8/libdbodbc8.so\n"
           "\n"
           "[ODBC Drivers]\n"
           "Adaptive Server Anywhere 8.0=installed\n"_ba
        << boxes << true << call << "[STOWA]\nDBEgPath=asa8\n"_ba;

    // Section and key in lower case, blanks around the equals sign, CRLF line ends and a backslash
    // must all be accepted. The value Engines\ASA8 has to end up as engines/asa8, the spelling of
    // the folders on disk.
    QTest::newRow("DBEgPath as written on Windows")
        << noFile << noFile << QStringList{u"program/engines/asa8/dbeng8"_s, u"program/engines/asa8/libdbodbc8.so"_s}
        << "[my]\n"
           "DatabaseFile=<box>/data/my.db.db\n"
           "Driver=<box>/program/engines/asa8/libdbodbc8.so\n"
           "DatabaseName=my\n"
           "AutoStop=Yes\n"
           "Integrated=No\n"
           "Start=<box>/program/engines/asa8/dbeng8 -Q\n"_ba
        << "[Adaptive Server Anywhere 8.0]\n"
           "Driver=<box>/program/engines/asa8/libdbodbc8.so\n"
           "Setup=<box>/program/engines/asa8/libdbodbc8.so\n"
           "\n"
           "[ODBC Drivers]\n"
           "Adaptive Server Anywhere 8.0=installed\n"_ba
        << boxes << true << call << "[stowa]\r\ndbegpath = Engines\\ASA8\r\n"_ba;

    // The blank comes from DBEgPath here and not from the program folder; again Start alone is
    // quoted. The driver library is not created either, and the upper-case extension .DB is cut
    // off like any other.
    QTest::newRow("engine path with a blank")
        << noFile << noFile << QStringList{u"program/sql anywhere/dbeng8"_s}
        << "[SALES]\n"
           "DatabaseFile=<box>/data/SALES.DB\n"
           "Driver=<box>/program/sql anywhere/libdbodbc8.so\n"
           "DatabaseName=SALES\n"
           "AutoStop=Yes\n"
           "Integrated=No\n"
           "Start=\"<box>/program/sql anywhere/dbeng8\" -Q\n"_ba
        << "[Adaptive Server Anywhere 8.0]\n"
           "Driver=<box>/program/sql anywhere/libdbodbc8.so\n"
           "Setup=<box>/program/sql anywhere/libdbodbc8.so\n"
           "\n"
           "[ODBC Drivers]\n"
           "Adaptive Server Anywhere 8.0=installed\n"_ba
        << QList<Box>{info(u"SALES"_s, u"<box>/data/SALES.DB"_s), info(u"提示"_s, u"数据库 SALES 加载成功."_s)}
        << true << QStringList{u"wf_stowa"_s, u"<box>/program"_s, u"SALES.DB"_s, u"<box>/data/SALES.DB"_s}
        << "[STOWA]\nDBEgPath=sql anywhere\n"_ba;
}

// Without the engine the routine returns false and leaves both INI files as they were. wf_stowa
// has shown its first box by then; uf_stowa shows just the failure.
void TestRegistrationSqlAnywhere::missingEngine_data()
{
    addColumns();
    const QStringList ufDb{u"uf_stowa"_s, u"<box>/program"_s, u"SALES"_s, u"<box>/vantry/SALES.db"_s, u"DB"_s};
    const QStringList wf{u"wf_stowa"_s, u"<box>/program"_s, u"my.db"_s, u"<box>/data/my.db"_s};
    // With all engines and libraries in the program folder, a failing row can blame only the type
    // or the configured folder.
    const QStringList everyEngine{u"program/rteng9"_s, u"program/libdbodbc9.so"_s, u"program/dbeng8"_s,
                                  u"program/libdbodbc8.so"_s};

    // dbeng8 is there, but it is no substitute for the rteng9 that type DB needs.
    QTest::newRow("uf_stowa DB without rteng9")
        << otherOdbcIni << otherOdbcinstIni << QStringList{u"program/libdbodbc9.so"_s, u"program/dbeng8"_s}
        << otherOdbcIni << otherOdbcinstIni << QList<Box>{stop(engineMissing9)} << false << ufDb << noFile;
    // The mirror case: rteng9 does not stand in for dbeng8 when the type is DBF.
    QTest::newRow("uf_stowa DBF without dbeng8")
        << otherOdbcIni << otherOdbcinstIni << QStringList{u"program/rteng9"_s, u"program/libdbodbc8.so"_s}
        << otherOdbcIni << otherOdbcinstIni << QList<Box>{stop(engineMissing9)} << false
        << QStringList{u"uf_stowa"_s, u"<box>/program"_s, u"SALES"_s, u"<box>/vantry/SALES.dbf"_s, u"DBF"_s}
        << noFile;
    // MDB matches neither DB nor DBF, so even with every engine present the call ends in the same
    // box as a missing engine.
    QTest::newRow("uf_stowa with another type") << otherOdbcIni << otherOdbcinstIni << everyEngine << otherOdbcIni
                                                << otherOdbcinstIni << QList<Box>{stop(engineMissing9)} << false
                                                << QStringList{u"uf_stowa"_s, u"<box>/program"_s, u"SALES"_s,
                                                               u"<box>/vantry/SALES.mdb"_s, u"MDB"_s}
                                                << noFile;
    // Neither INI file exists before, and a failed call must not create one, not even empty.
    QTest::newRow("uf_stowa without INI files")
        << noFile << noFile << QStringList{} << noFile << noFile << QList<Box>{stop(engineMissing9)} << false << ufDb
        << noFile;

    QTest::newRow("wf_stowa without dbeng8")
        << otherOdbcIni << otherOdbcinstIni << QStringList{u"program/rteng9"_s, u"program/libdbodbc8.so"_s}
        << otherOdbcIni << otherOdbcinstIni
        << QList<Box>{info(u"my"_s, u"<box>/data/my.db"_s),
                      stop(u"数据库引擎位置: <box>/program\n"
                           "数据库加载失败, 请确认数据库引擎是否存在, 或者检查参数文件stowa.ini中的设置是否正确."_s)}
        << false << wf << noFile;
    // dbeng8 exists in program, but DBEgPath points to program/asa8. There is no fallback to the
    // program folder, and the message names the folder that was searched.
    QTest::newRow("wf_stowa with the engine outside DBEgPath")
        << otherOdbcIni << otherOdbcinstIni << everyEngine << otherOdbcIni << otherOdbcinstIni
        << QList<Box>{info(u"my"_s, u"<box>/data/my.db"_s),
                      stop(u"数据库引擎位置: <box>/program/asa8\n"
                           "数据库加载失败, 请确认数据库引擎是否存在, 或者检查参数文件stowa.ini中的设置是否正确."_s)}
        << false << wf << "[STOWA]\nDBEgPath=asa8\n"_ba;
}

// Registering a name that odbc.ini already holds updates its section in place: values are
// replaced, while unknown keys, neighbouring sections and the order of lines stay.
void TestRegistrationSqlAnywhere::reRegistering_data()
{
    addColumns();
    // SALES must find [sales], and dbTYPE must find dbType: names match without regard to case and
    // keep the spelling of the file, as do the blanks around the equals sign. Description, UID and
    // FileUsage survive, and neither a second section nor a second "installed" line appears.
    QTest::newRow("uf_stowa")
        << "[ODBC]\n"
           "Trace=No\n"
           "\n"
           "[sales]\n"
           "Description=shop floor\n"
           "DatabaseFile = /old/SALES.db\n"
           "dbType=DBF\n"
           "Driver=/old/libdbodbc8.so\n"
           "DatabaseName=SALES\n"
           "AutoStop=No\n"
           "Integrated=Yes\n"
           "Start=/old/dbeng8 -q\n"
           "UID=dba\n"
           "\n"
           "[SHOP]\n"
           "DatabaseName=SHOP\n"_ba
        << "[Adaptive Server Anywhere]\n"
           "Driver=/old/libdbodbc9.so\n"
           "Setup=/old/libdbodbc9.so\n"
           "FileUsage=1\n"
           "\n"
           "[ODBC Drivers]\n"
           "MariaDB Unicode=installed\n"
           "Adaptive Server Anywhere=installed\n"_ba
        << QStringList{u"program/rteng9"_s, u"program/libdbodbc9.so"_s}
        << "[ODBC]\n"
           "Trace=No\n"
           "\n"
           "[sales]\n"
           "Description=shop floor\n"
           "DatabaseFile = <box>/vantry/SALES.db\n"
           "dbType=DB\n"
           "Driver=<box>/program/libdbodbc9.so\n"
           "DatabaseName=SALES\n"
           "AutoStop=Yes\n"
           "Integrated=No\n"
           "Start=<box>/program/rteng9 -qi\n"
           "UID=dba\n"
           "\n"
           "[SHOP]\n"
           "DatabaseName=SHOP\n"_ba
        << "[Adaptive Server Anywhere]\n"
           "Driver=<box>/program/libdbodbc9.so\n"
           "Setup=<box>/program/libdbodbc9.so\n"
           "FileUsage=1\n"
           "\n"
           "[ODBC Drivers]\n"
           "MariaDB Unicode=installed\n"
           "Adaptive Server Anywhere=installed\n"_ba
        << QList<Box>{info(u"提示"_s, u"数据库 SALES 加载成功."_s)} << true
        << QStringList{u"uf_stowa"_s, u"<box>/program"_s, u"SALES"_s, u"<box>/vantry/SALES.db"_s, u"DB"_s} << noFile;

    // wf_stowa does not touch dbTYPE, so the value DB from an earlier registration remains.
    // DatabaseFile is replaced where it stands; Driver, AutoStop, Integrated and Start are new and
    // go to the end of [my], before the blank line that parts it from [SHOP].
    QTest::newRow("wf_stowa keeps dbTYPE")
        << "[my]\n"
           "DatabaseFile=/old/my.db\n"
           "Description=kept\n"
           "dbTYPE=DB\n"
           "DatabaseName=my\n"
           "\n"
           "[SHOP]\n"
           "DatabaseName=SHOP\n"_ba
        << otherOdbcinstIni << QStringList{u"program/dbeng8"_s}
        << "[my]\n"
           "DatabaseFile=<box>/data/my.db.db\n"
           "Description=kept\n"
           "dbTYPE=DB\n"
           "DatabaseName=my\n"
           "Driver=<box>/program/libdbodbc8.so\n"
           "AutoStop=Yes\n"
           "Integrated=No\n"
           "Start=<box>/program/dbeng8 -Q\n"
           "\n"
           "[SHOP]\n"
           "DatabaseName=SHOP\n"_ba
        << "[MariaDB Unicode]\n"
           "Driver=libmaodbc.so\n"
           "UsageCount=1\n"
           "\n"
           "[Adaptive Server Anywhere 8.0]\n"
           "Driver=<box>/program/libdbodbc8.so\n"
           "Setup=<box>/program/libdbodbc8.so\n"
           "\n"
           "[ODBC Drivers]\n"
           "Adaptive Server Anywhere 8.0=installed\n"_ba
        << QList<Box>{info(u"my"_s, u"<box>/data/my.db.db"_s), info(u"提示"_s, u"数据库 my 加载成功."_s)} << true
        << QStringList{u"wf_stowa"_s, u"<box>/program"_s, u"my.db.db"_s, u"<box>/data/my.db.db"_s} << noFile;
}

void TestRegistrationSqlAnywhere::failedWrite_data()
{
    addColumns();
    // odbc.ini is a folder: the registry cannot read it, so nothing is written.
    const QString failure = u"数据库 SALES 加载失败: <box>/odbc/odbc.ini 是文件夹, 不是文件"_s;
    QTest::newRow("uf_stowa")
        << noFile << otherOdbcinstIni
        << QStringList{u"program/rteng9"_s, u"program/libdbodbc9.so"_s, u"odbc/odbc.ini/entry"_s} << noFile
        << otherOdbcinstIni << QList<Box>{stop(failure)} << false
        << QStringList{u"uf_stowa"_s, u"<box>/program"_s, u"SALES"_s, u"<box>/vantry/SALES.db"_s, u"DB"_s} << noFile;
    // The reason is worded as for uf_stowa; just the box with name and path comes before it.
    QTest::newRow("wf_stowa")
        << noFile << otherOdbcinstIni
        << QStringList{u"program/dbeng8"_s, u"program/libdbodbc8.so"_s, u"odbc/odbc.ini/entry"_s} << noFile
        << otherOdbcinstIni << QList<Box>{info(u"SALES"_s, u"<box>/data/SALES.db"_s), stop(failure)} << false
        << QStringList{u"wf_stowa"_s, u"<box>/program"_s, u"SALES.db"_s, u"<box>/data/SALES.db"_s} << noFile;
}

// The name is checked before anything is written, so the INI files come out unchanged. All engines
// exist, which leaves the name as the sole reason to refuse.
void TestRegistrationSqlAnywhere::refusedNames_data()
{
    addColumns();
    const QStringList engines{u"program/rteng9"_s, u"program/libdbodbc9.so"_s, u"program/dbeng8"_s,
                              u"program/libdbodbc8.so"_s};
    // The common end of the message; a row puts the quoted name in front. The limit counts bytes,
    // not characters: at three UTF-8 bytes each, ten Chinese characters take 30 of the 32.
    const QString rule = u" 无效: 须为1到32个字节(约10个汉字), 首尾不能有空格, 且不能包含 [ ] { } ( ) , ; ? * = ! @ \\ 等字符."_s;
    // Six times SALES and then SAL, 6 * 5 + 3 = 33 bytes: one more than the limit allows.
    const QString name33 = u"SALESSALESSALESSALESSALESSALESSAL"_s;

    QTest::newRow("uf_stowa, forbidden character")
        << otherOdbcIni << otherOdbcinstIni << engines << otherOdbcIni << otherOdbcinstIni
        << QList<Box>{stop(u"数据源名称 \"SA;LES\""_s + rule)} << false
        << QStringList{u"uf_stowa"_s, u"<box>/program"_s, u"SA;LES"_s, u"<box>/vantry/SALES.db"_s, u"DB"_s}
        << noFile;
    QTest::newRow("uf_stowa, 33 characters")
        << otherOdbcIni << otherOdbcinstIni << engines << otherOdbcIni << otherOdbcinstIni
        << QList<Box>{stop(u"数据源名称 \"SALESSALESSALESSALESSALESSALESSAL\""_s + rule)} << false
        << QStringList{u"uf_stowa"_s, u"<box>/program"_s, name33, u"<box>/vantry/SALES.db"_s, u"DB"_s} << noFile;
    // The parentheses come from the file name, as copies of a file often have them. The first box
    // still shows the derived name, and the refusal follows.
    QTest::newRow("wf_stowa, forbidden character")
        << otherOdbcIni << otherOdbcinstIni << engines << otherOdbcIni << otherOdbcinstIni
        << QList<Box>{info(u"a(1)"_s, u"<box>/data/a(1).db"_s), stop(u"数据源名称 \"a(1)\""_s + rule)} << false
        << QStringList{u"wf_stowa"_s, u"<box>/program"_s, u"a(1).db"_s, u"<box>/data/a(1).db"_s} << noFile;
    // The extension does not count: the name is cut to 33 bytes before it is measured, and these
    // alone are too many.
    QTest::newRow("wf_stowa, 33 characters")
        << otherOdbcIni << otherOdbcinstIni << engines << otherOdbcIni << otherOdbcinstIni
        << QList<Box>{info(u"SALESSALESSALESSALESSALESSALESSAL"_s,
                           u"<box>/data/SALESSALESSALESSALESSALESSALESSAL.db"_s),
                      stop(u"数据源名称 \"SALESSALESSALESSALESSALESSALESSAL\""_s + rule)}
        << false
        << QStringList{u"wf_stowa"_s, u"<box>/program"_s, name33 + u".db"_s, u"<box>/data/"_s + name33 + u".db"_s}
        << noFile;
    // With no dot to cut at, the derived name is empty and not the whole file name. Its zero bytes
    // fall below the minimum of one, so the first box has an empty title and the refusal quotes
    // "".
    QTest::newRow("wf_stowa, file name without a dot")
        << otherOdbcIni << otherOdbcinstIni << engines << otherOdbcIni << otherOdbcinstIni
        << QList<Box>{info(QString(), u"<box>/data/SALES"_s), stop(u"数据源名称 \"\""_s + rule)} << false
        << QStringList{u"wf_stowa"_s, u"<box>/program"_s, u"SALES"_s, u"<box>/data/SALES"_s} << noFile;
}

// A core application is enough because the dialogs are scripted. The moc file is included below
// since the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestRegistrationSqlAnywhere)
#include "tst_registration_sqlanywhere.moc"
