// Every write of the loader and the manager reaches the system's files through
// the root helper as it is: each batch they make passes what root accepts.
#include "platform/machine_registry.h"
#include "platform/odbc/session.h"
#include "platform/registry/odbc_keys.h"
#include "platform/settings.h"
#include "stowa/registration_access.h"
#include "stowa/registration_db2.h"
#include "stowa/registration_firebird.h"
#include "stowa/registration_mysql.h"
#include "stowa/registration_sqlanywhere.h"
#include "stowa/unload.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"
#include "tethra/profile_save.h"
#include "tethra/profile_store.h"

#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::Sandbox;
using testsupport::ScriptedDialogs;

namespace {

// The engines, drivers and database files the routines look for, all in
// folders only root may change.
void makeProduct(const Sandbox &box)
{
    // The literal is split because in "\x7fELF" the E would be read as another hex digit of the
    // escape. Every file, the databases included, holds just these four bytes.
    for (const char *file : {"program/libdbodbc9.so", "program/rteng9", "program/libdbodbc8.so", "program/dbeng8",
                             "program/libDB2CLI.so", "program/libDB2ODBC.so", "program/libmyodbc5.so",
                             "program/libmyodbc5S.so", "program/libOdbcFb.so", "program/libfbclient.so",
                             "program/libSYODASE.so", "program/libSYODASES.so", "program/libmdbodbc.so",
                             "data/SALE1.db", "data/SALE1.mdb", "data/SALE1.fdb"})
        QVERIFY(box.writeFile(QString::fromLatin1(file), "\x7f" "ELF"));
    // The Access routines are passed the settings in place of the program folder, so the path of
    // their driver is set here, before any Settings object is made.
    QVERIFY(box.writeFile(u"xdg/norvix/stowa.ini"_s, "[drivers]\naccessPath=" + box.path(u"program/libmdbodbc.so"_s).toUtf8() + '\n'));
}

// Only the server type differs between profiles. The host and database come back in the expected
// lines: "dbhost" and "SALE1" give "Dbname=dbhost:SALE1" in the Firebird row.
tethra::Profile profileOf(const QString &serverType)
{
    return {serverType, u"sa"_s, u"pw"_s, u"dbhost"_s, u"SALE1"_s};
}

// Runs the routine the row names; true when it says it wrote.
bool runRoutine(const QString &routine, platform::Registry &registry, ScriptedDialogs &dialogs, const Sandbox &box)
{
    const QString program = box.path(u"program"_s);
    const QString db = box.path(u"data/SALE1.db"_s);
    const QString mdb = box.path(u"data/SALE1.mdb"_s);
    platform::Settings settings(u"stowa"_s);
    // The word after the space goes on as the last argument: "uf_stowa DBF" passes "DBF", for
    // which the rows expect the dbeng8 engine, and "DB" rteng9.
    if (routine == u"uf_stowa DB" || routine == u"uf_stowa DBF")
        return stowa::uf_stowa(registry, dialogs, program, u"SALE1"_s, db, routine.section(u' ', 1));
    if (routine == u"wf_stowa")
        return stowa::wf_stowa(registry, dialogs, program, u"SALE1.db"_s, db);
    if (routine == u"uf_mstowa")
        return stowa::uf_mstowa(registry, dialogs, settings, u"SALE1"_s, mdb);
    if (routine == u"wf_mstowa")
        return stowa::wf_mstowa(registry, dialogs, settings, u"SALE1.mdb"_s, mdb);
    if (routine == u"uf_db2load")
        return stowa::uf_db2load(registry, dialogs, program, u"SALE1"_s);
    if (routine == u"uf_mysqlstowa")
        return stowa::uf_mysqlstowa(registry, dialogs, program, u"SALE1"_s);
    if (routine == u"uf_fbstowa") {
        platform::Session session(settings.sessionConfig());
        return stowa::uf_fbstowa(registry, dialogs, session, settings, program, u"SALE1"_s, box.path(u"data/SALE1.fdb"_s));
    }
    // Loads first so that there is a data source to take away; && leaves the unload out when the
    // load fails. The box the row expects is that of the load.
    if (routine == u"unloadDataSource")
        return stowa::uf_db2load(registry, dialogs, program, u"SALE1"_s)
            && stowa::unloadDataSource(registry, u"SALE1"_s).ok();
    if (routine == u"deleteProfile")
        return tethra::saveProfile(registry, dialogs, program, u"ERP"_s, profileOf(u"SQL"_s))
            && tethra::deleteProfile(registry, u"ERP"_s).ok();
    // What is left are the "saveProfile" rows: "saveProfile SybaseASE12.5" saves a profile of type
    // "SybaseASE12.5". A routine name not matched above also ends here, so a new routine needs its
    // own branch before this line.
    return tethra::saveProfile(registry, dialogs, program, u"ERP"_s, profileOf(routine.section(u' ', 1)));
}

} // namespace

// One table-driven test covers the batches root accepts, and a second covers one it refuses. Each
// run makes its own sandbox and registry, so neither is shared between rows or tests.
class TestToolBatches : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test function of the class, not just this one.
        if (::geteuid() != 0)
            QSKIP("the helper runs as root only");
    }

    void everyWritePassesTheHelper_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QStringList>("boxes"); // the texts shown, in order
        // A line odbc.ini holds afterwards; empty: it is empty; null: there is none.
        QTest::addColumn<QByteArray>("odbcIniHas");
        QTest::addColumn<QStringList>("absent"); // product files removed first
        // Rows write %1 for the sandbox root, which is not known until the test body makes its
        // Sandbox.
        const QStringList loaded{u"数据库 SALE1 加载成功."_s};
        QTest::newRow("SQL Anywhere 9") << u"uf_stowa DB"_s << loaded << QByteArray("Start=%1/program/rteng9 -qi") << QStringList();
        QTest::newRow("SQL Anywhere 8") << u"uf_stowa DBF"_s << loaded << QByteArray("Start=%1/program/dbeng8 -q") << QStringList();
        // This routine shows two boxes, the path of the database file and then the success text,
        // so the row lists both in that order. Its Start line ends in "-Q" where that of uf_stowa
        // ends in "-q".
        QTest::newRow("SQL Anywhere 8 of the window")
            << u"wf_stowa"_s << QStringList{u"%1/data/SALE1.db"_s, loaded[0]} << QByteArray("Start=%1/program/dbeng8 -Q") << QStringList();
        QTest::newRow("Access") << u"uf_mstowa"_s << loaded << QByteArray("Database=%1/data/SALE1.mdb") << QStringList();
        QTest::newRow("Access of the window") << u"wf_mstowa"_s << loaded << QByteArray("DBQ=%1/data/SALE1.mdb") << QStringList();
        QTest::newRow("DB2") << u"uf_db2load"_s << loaded << QByteArray("Driver=%1/program/libDB2CLI.so") << QStringList();
        QTest::newRow("MySQL") << u"uf_mysqlstowa"_s << loaded << QByteArray("Server=localhost") << QStringList();
        QTest::newRow("Firebird") << u"uf_fbstowa"_s << loaded << QByteArray("Client=%1/program/libfbclient.so") << QStringList();
        // The MySQL load tests no file; the DB2 load only its driver.
        QTest::newRow("MySQL without its driver files")
            << u"uf_mysqlstowa"_s << loaded << QByteArray("Driver=%1/program/libmyodbc5.so")
            << QStringList{u"program/libmyodbc5.so"_s, u"program/libmyodbc5S.so"_s};
        QTest::newRow("DB2 without its setup library")
            << u"uf_db2load"_s << loaded << QByteArray("Driver=%1/program/libDB2CLI.so") << QStringList{u"program/libDB2ODBC.so"_s};
        // QByteArray("") is empty but not null, whereas the QByteArray() of the plain profile rows
        // is null. Here odbc.ini must still exist with no content; there it must not exist at all.
        QTest::newRow("unload") << u"unloadDataSource"_s << loaded << QByteArray("") << QStringList();
        QTest::newRow("profile") << u"saveProfile SQL"_s << QStringList() << QByteArray() << QStringList();
        QTest::newRow("profile with its Firebird data source")
            << u"saveProfile FireBird"_s << QStringList() << QByteArray("Dbname=dbhost:SALE1") << QStringList();
        QTest::newRow("profile with its Sybase data source")
            << u"saveProfile SybaseASE12.5"_s << QStringList() << QByteArray("NetworkAddress=dbhost") << QStringList();
        QTest::newRow("profile deleted") << u"deleteProfile"_s << QStringList() << QByteArray() << QStringList();
    }

    // Each write, through the helper and committed by the tool as root itself.
    void everyWritePassesTheHelper()
    {
        QFETCH(QString, routine);
        QFETCH(QStringList, boxes);
        QFETCH(QByteArray, odbcIniHas);
        QFETCH(QStringList, absent);
        // Both ways must give the same result. A fresh sandbox for each pass keeps what the helper
        // wrote from satisfying the checks of the direct pass.
        for (const bool throughHelper : {true, false}) {
            Sandbox box;
            makeProduct(box);
            for (const QString &file : absent)
                QVERIFY(QFile::remove(box.path(file)));
            ScriptedDialogs dialogs;
            for (qsizetype i = 0; i < boxes.size(); ++i)
                dialogs.answerBox(1);
            // The helper without pkexec: this test runs as root already.
            platform::Registry registry(platform::Registry::Files::fromEnvironment(),
                                        throughHelper ? platform::helperElevation({QStringLiteral(HELPER_PROGRAM)}) : nullptr);
            registry.checkCommitsAsRoot();
            QVERIFY(runRoutine(routine, registry, dialogs, box));
            QStringList shown;
            for (const auto &b : dialogs.boxes())
                shown.append(b.text);
            // The copy matters: replaceInStrings changes its list in place, and the fetched row
            // must keep its %1 for the second pass, which has a sandbox of its own.
            QCOMPARE(shown, QStringList(boxes).replaceInStrings(u"%1"_s, box.root()));
            // Null is tested first because a null QByteArray is also empty. The last branch
            // compares whole lines, so "-q" does not match a line that ends in "-qi".
            if (odbcIniHas.isNull())
                QVERIFY(!QFileInfo::exists(box.odbcIni()));
            else if (odbcIniHas.isEmpty())
                QCOMPARE(box.readFile(u"odbc/odbc.ini"_s), QByteArray());
            else
                QVERIFY(box.readFile(u"odbc/odbc.ini"_s).split('\n').contains(QByteArray(odbcIniHas).replace("%1", box.root().toUtf8())));
            if (routine.startsWith(u"saveProfile"))
                QCOMPARE(registry.getString(tethra::profilesKey() + u"ERP"_s, u"DB_Server"_s), std::optional<QString>(u"dbhost"_s));
        }
    }

    // 保存 of a profile with a data source is one batch: when root refuses the
    // data source, the profile is not written either, and the message says why.
    void aRefusedDataSourceLeavesTheProfileUnwritten()
    {
        Sandbox box;
        makeProduct(box);
        // The write bit is added to the folder's present permissions and the library file itself
        // is left alone, so the refusal comes from the folder above it.
        QVERIFY(QFile::setPermissions(box.path(u"program"_s), QFile::permissions(box.path(u"program"_s)) | QFile::WriteOther));
        ScriptedDialogs dialogs;
        dialogs.answerBox(1);
        platform::Registry registry(platform::Registry::Files::fromEnvironment(),
                                    platform::helperElevation({QStringLiteral(HELPER_PROGRAM)}));
        // FireBird is used because this type writes a data source along with the profile, as its
        // row above shows; an "SQL" profile writes none.
        QVERIFY(!tethra::saveProfile(registry, dialogs, box.path(u"program"_s), u"ERP"_s, profileOf(u"FireBird"_s)));
        QCOMPARE(dialogs.boxes().size(), 1);
        QCOMPARE(dialogs.boxes()[0].text,
                 u"数据库连接 ERP 保存失败: 文件 \"%1/program/libfbclient.so\" 不能由管理员加载或启动: 它或它上面的文件夹可以被 root 以外的用户修改"_s
                     .arg(box.root()));
        // makeProduct creates neither file, so finding one would mean that part of the batch was
        // written.
        QVERIFY(!QFileInfo::exists(box.store()));
        QVERIFY(!QFileInfo::exists(box.odbcIni()));
    }
};

QTEST_MAIN(TestToolBatches)
#include "tst_tool_batches.moc"
