/*
 * Checks stowa::uf_fbstowa, which registers a Firebird data source and its driver, reports the
 * outcome in a box, then tries a connection and starts a configured fallback program if that
 * fails. A table compares both ODBC files and the boxes for many starting states, and further
 * cases look at the session and at the record a fake fallback script leaves. The cases share one
 * sandbox, which init empties of settings, ODBC files and program folder before each row. The
 * order of the slots matters, because a driver once loaded stays in the process.
 */
#include "platform/registry/registry.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"
#include "registration_case.h"
#include "stowa/registration_firebird.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;
using registrationcase::Box;
using registrationcase::info;
using registrationcase::stop;

namespace {

} // namespace

// Asked by the stand-in driver inside its connect: it connects.
extern "C" Q_DECL_EXPORT int fakeConnectAnswer()
{
    return 1;
}

namespace {

// Records its arguments, one a line, and renames the record into place when
// complete so that the test never reads half of it.
constexpr QByteArrayView recorder = "#!/bin/sh\n"
                                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\"\n"
                                     "mv \"$0.part\" \"$0.args\"\n";

// Notes, for every box shown, the connection parameters the session held at
// that moment: empty while no connection has been tried.
class WatchingDialogs : public testsupport::ScriptedDialogs
{
public:
    // Keeps a reference to the session, so the session has to be declared before the dialogs and
    // outlive them.
    explicit WatchingDialogs(const platform::Session &session)
        : m_session(session)
    {
    }
    int messageBox(const QString &title, const QString &text, Icon icon, Buttons buttons,
                   const QString &details) override
    {
        // Taken before the base class answers the box, so the entry shows the state at the moment
        // the box appeared and not after it was closed.
        m_parametersSeen.append(m_session.properties.dbParm);
        return ScriptedDialogs::messageBox(title, text, icon, buttons, details);
    }
    const QStringList &parametersSeen() const { return m_parametersSeen; }

private:
    // A reference, not a copy: the connection parameters change while the routine under test runs,
    // and each box must see their current value.
    const platform::Session &m_session;
    QStringList m_parametersSeen;
};

// What odbcinst.ini should hold after a load that began with no such file. The mark <box> stands
// for the sandbox's folder, whose path is not known until the run.
const QByteArray firebirdDriverEntry = "[ODBC Drivers]\n"
                                       "Firebird/InterBase(r) driver=installed\n"
                                       "\n"
                                       "[Firebird/InterBase(r) driver]\n"
                                       "Driver=<box>/prog/libOdbcFb.so\n"
                                       "Setup=<box>/prog/libOdbcFb.so\n"
                                       "APILevel=1\n"
                                       "ConnectFunctions=YYY\n"
                                       "DriverODBCVer=03.51\n"
                                       "FileExtns=*.fdb,*.gdb\n"
                                       "FileUsage=0\n"
                                       "SQLLevel=1\n";

// Paths relative to the sandbox. Both must exist for a load to go through; rows leave one or both
// out to reach the refusals.
const QStringList bothLibraries{u"prog/libOdbcFb.so"_s, u"prog/libfbclient.so"_s};

// Two settings files with the same keys, one for the system and one for the user. Most cases write
// just the first; rootStartsOnlyTheSystemsFallback sets them against each other.
const QString systemSettings = u"xdg/norvix/stowa.ini"_s;
const QString userSettings = u"config/norvix/stowa.ini"_s;

} // namespace

// SQLite's driver stands in for an answering Firebird driver under the
// Firebird driver's file name, so its known leak (scripts/lsan.supp)
// shows under that name.
extern "C" const char *__lsan_default_suppressions()
{
    // LeakSanitizer calls this function by its fixed name at run time and leaves out leaks whose
    // stack has a frame matching the pattern. The name follows the link made in tryAfterLoad, so
    // the two have to change together.
    return "leak:libOdbcFb.so\n";
}

// The driver manager reads its folder once per process, so one sandbox serves
// the whole run and every case that connects uses a name of its own.
class tst_RegistrationFirebird : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs this before every test function and again before every data row, so rows do not
    // see each other's files.
    void init();
    void cleanupTestCase();

    void registers_data();
    void registers();
    void failedWriteIsReported();
    // Before tryAfterLoad, whose last case leaves an answering driver loaded
    // under the Firebird driver's name for the rest of the process.
    void rootStartsOnlyTheSystemsFallback();
    void tryAfterLoad_data();
    void tryAfterLoad();

private:
    // Made in initTestCase and kept until cleanupTestCase; the path helpers below must not be
    // called outside that span.
    std::unique_ptr<testsupport::Sandbox> m_box;
    QString programFolder() const { return m_box->path(u"prog"_s); }
    // The administrator's settings file.
    void writeSettings(const QByteArray &ini);
    QString fallbackProgram() const { return m_box->path(u"prog/fallback"_s); }
    // Puts the recorder there, by default in the program folder as the
    // fallback program.
    bool writeFallback(const QString &relative = u"prog/fallback"_s) const;
};

void tst_RegistrationFirebird::initTestCase()
{
    // Created before any case touches ODBC, since the driver manager will keep to the folder it
    // finds first. A failure here makes Qt Test skip all the cases.
    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
}

void tst_RegistrationFirebird::init()
{
    for (const QString &file : {m_box->odbcIni(), m_box->odbcinstIni(), m_box->path(systemSettings),
                                m_box->path(userSettings)}) {
        // Two removals because the path may hold either kind: QFile::remove takes a file away, and
        // removeRecursively takes away the folder that failedWriteIsReported puts in the place of
        // odbc.ini. The one that does not apply changes nothing, so the results are not checked.
        QFile::remove(file);
        QDir(file).removeRecursively();
    }
    // Also clears the fallback's record. A fallback.args left by an earlier row would pass for a
    // new start of the program.
    QDir(programFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(programFolder()));
}

void tst_RegistrationFirebird::cleanupTestCase()
{
    m_box.reset();
}

void tst_RegistrationFirebird::writeSettings(const QByteArray &ini)
{
    QVERIFY(m_box->writeFile(systemSettings, ini));
}

bool tst_RegistrationFirebird::writeFallback(const QString &relative) const
{
    // The permissions are set only once the file is written. The owner needs to read it as well as
    // execute it, because the shell opens the script to interpret it.
    return m_box->writeFile(relative, recorder.toByteArray())
        && QFile::setPermissions(m_box->path(relative), QFile::ReadOwner | QFile::ExeOwner);
}

void tst_RegistrationFirebird::registers_data()
{
    // The shared columns come first: both ODBC files before, the files to create, both ODBC files
    // after, the boxes and the result. A row streams its values in column order, so name and
    // dbFile stand last.
    registrationcase::addColumns();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dbFile");

    // A comment and another program's section, which have to come through each load unchanged.
    const QByteArray others = "; machine data sources\n"
                              "[other]\n"
                              "Driver=/usr/lib/other.so\n";
    // From empty files the keys appear in the order in which they are written, so this row also
    // fixes that order. Settings without a value are still written, as in "Role=".
    QTest::newRow("new data source")
        << QByteArray() << QByteArray() << bothLibraries
        << QByteArray("[sales]\n"
                      "Client=<box>/prog/libfbclient.so\n"
                      "Driver=<box>/prog/libOdbcFb.so\n"
                      "Dbname=/data/sales.fdb\n"
                      "fdbname=sales\n"
                      "dbType=FDB\n"
                      "DatabaseName=sales\n"
                      "SafeThread=Y\n"
                      "UseSchemaIdentifier=0\n"
                      "AutoQuotedIdentifier=N\n"
                      "SensitiveIdentifier=N\n"
                      "QuotedIdentifier=Y\n"
                      "Dialect=3\n"
                      "LockTimeoutWaitTransactions=\n"
                      "NoWait=N\n"
                      "ReadOnly=N\n"
                      "JdbcDriver=\n"
                      "CharacterSet=\n"
                      "Role=\n"
                      "Description=\n")
        << firebirdDriverEntry << QList<Box>{info(u"提示"_s, u"数据库 sales 加载成功."_s)} << true << u"sales"_s
        << u"/data/sales.fdb"_s;
    // Sections and keys are matched without regard to case, and what is there keeps its spelling
    // and spacing: DBTYPE=DB becomes DBTYPE=FDB, and "Dbname = /old/sales.fdb" changes after the
    // equals sign only. Keys not yet there go to the end of the section, and unrelated ones such
    // as DatabaseFile and UsageCount stay. The old DatabaseName equals the name loaded, so no
    // question comes before the success box.
    QTest::newRow("loaded again: the values replaced where they stand, others kept")
        << QByteArray(others
                      + "\n[Sales2]\n"
                        "DBTYPE=DB\n"
                        "Dbname = /old/sales.fdb\n"
                        "DatabaseFile=/old/sales.db\n"
                        "Description=old\n"
                        "DatabaseName=sales2\n")
        << QByteArray("[ODBC Drivers]\n"
                      "PostgreSQL Unicode=installed\n"
                      "Firebird/InterBase(r) driver=installed\n"
                      "\n"
                      "[Firebird/InterBase(r) driver]\n"
                      "Driver=/old/libOdbcFb.so\n"
                      "UsageCount=2\n")
        << bothLibraries
        << QByteArray(others
                      + "\n[Sales2]\n"
                        "DBTYPE=FDB\n"
                        "Dbname = /data/中文/sales2.fdb\n"
                        "DatabaseFile=/old/sales.db\n"
                        "Description=\n"
                        "DatabaseName=sales2\n"
                        "Client=<box>/prog/libfbclient.so\n"
                        "Driver=<box>/prog/libOdbcFb.so\n"
                        "fdbname=sales2\n"
                        "SafeThread=Y\n"
                        "UseSchemaIdentifier=0\n"
                        "AutoQuotedIdentifier=N\n"
                        "SensitiveIdentifier=N\n"
                        "QuotedIdentifier=Y\n"
                        "Dialect=3\n"
                        "LockTimeoutWaitTransactions=\n"
                        "NoWait=N\n"
                        "ReadOnly=N\n"
                        "JdbcDriver=\n"
                        "CharacterSet=\n"
                        "Role=\n")
        << QByteArray("[ODBC Drivers]\n"
                      "PostgreSQL Unicode=installed\n"
                      "Firebird/InterBase(r) driver=installed\n"
                      "\n"
                      "[Firebird/InterBase(r) driver]\n"
                      "Driver=<box>/prog/libOdbcFb.so\n"
                      "UsageCount=2\n"
                      "Setup=<box>/prog/libOdbcFb.so\n"
                      "APILevel=1\n"
                      "ConnectFunctions=YYY\n"
                      "DriverODBCVer=03.51\n"
                      "FileExtns=*.fdb,*.gdb\n"
                      "FileUsage=0\n"
                      "SQLLevel=1\n")
        << QList<Box>{info(u"提示"_s, u"数据库 sales2 加载成功."_s)} << true << u"sales2"_s
        << u"/data/中文/sales2.fdb"_s;
    // The libraries are found whatever their case, and both ODBC files must get the name as it
    // stands on disk: a path ending in libOdbcFb.so would not open LIBODBCFB.SO on a
    // case-sensitive file system.
    QTest::newRow("libraries spelled otherwise on disk")
        << QByteArray() << QByteArray() << QStringList{u"prog/LIBODBCFB.SO"_s, u"prog/libFbClient.so"_s}
        << QByteArray("[sales3]\n"
                      "Client=<box>/prog/libFbClient.so\n"
                      "Driver=<box>/prog/LIBODBCFB.SO\n"
                      "Dbname=/data/sales3.fdb\n"
                      "fdbname=sales3\n"
                      "dbType=FDB\n"
                      "DatabaseName=sales3\n"
                      "SafeThread=Y\n"
                      "UseSchemaIdentifier=0\n"
                      "AutoQuotedIdentifier=N\n"
                      "SensitiveIdentifier=N\n"
                      "QuotedIdentifier=Y\n"
                      "Dialect=3\n"
                      "LockTimeoutWaitTransactions=\n"
                      "NoWait=N\n"
                      "ReadOnly=N\n"
                      "JdbcDriver=\n"
                      "CharacterSet=\n"
                      "Role=\n"
                      "Description=\n")
        << QByteArray(firebirdDriverEntry).replace("libOdbcFb.so", "LIBODBCFB.SO")
        << QList<Box>{info(u"提示"_s, u"数据库 sales3 加载成功."_s)} << true << u"sales3"_s
        << u"/data/sales3.fdb"_s;

    const QByteArray odbcIni = others;
    // Line ends of the other kind than in odbc.ini, so that a rewrite which normalised them would
    // show up as a change.
    const QByteArray odbcinstIni = "[ODBC Drivers]\r\nPostgreSQL Unicode=installed\r\n";
    // Adds a row for a refused load: the same contents stand as start and as result, one box is
    // expected and the routine returns false.
    const auto untouched = [&](const char *row, const QStringList &files, const QString &name, const Box &box) {
        QTest::newRow(row) << odbcIni << odbcinstIni << files << odbcIni << odbcinstIni << QList<Box>{box} << false
                           << name << u"/data/x.fdb"_s;
    };
    untouched("driver missing", {u"prog/libfbclient.so"_s}, u"sales4"_s,
              stop(u"数据库驱动文件[ <box>/prog/libOdbcFb.so ]不存在, 请检查后再加载."_s));
    // The driver is checked before the client library, and the first one not found ends the load,
    // so a single box appears.
    untouched("both libraries missing: only the driver named", {}, u"sales5"_s,
              stop(u"数据库驱动文件[ <box>/prog/libOdbcFb.so ]不存在, 请检查后再加载."_s));
    untouched("client missing", {u"prog/libOdbcFb.so"_s}, u"sales6"_s,
              stop(u"数据库连接文件[ <box>/prog/libfbclient.so ]不存在, 请检查后再加载."_s));
    // A line break in the path would split the entry in two, so the value is refused when the
    // batch is written. The name and the libraries are fine here, which leaves the path as the
    // sole cause; the box names the key, Dbname.
    QTest::newRow("file path that odbc.ini cannot hold")
        << odbcIni << odbcinstIni << bothLibraries << odbcIni << odbcinstIni
        << QList<Box>{stop(u"数据库 sales8 加载失败: \"Dbname\" 的值含有换行或 NUL 字符, ODBC 配置文件无法保存"_s)}
        << false << u"sales8"_s << u"/data/a\nb.fdb"_s;
    // Both libraries are in place, so the name alone can be the reason for the refusal. An equals
    // sign is among the characters the message lists.
    untouched("forbidden character", bothLibraries, u"sa=les"_s,
              stop(u"数据源名称 \"sa=les\" 无效: 须为1到32个字节(约10个汉字), 首尾不能有空格, "
                   u"且不能包含 [ ] { } ( ) , ; ? * = ! @ \\ 等字符."_s));
    // One byte over the limit of 32: the letter S and 32 digits.
    untouched("33 characters", bothLibraries, u"S23456789012345678901234567890123"_s,
              stop(u"数据源名称 \"S23456789012345678901234567890123\" 无效: 须为1到32个字节(约10个汉字), 首尾不能有空格, "
                   u"且不能包含 [ ] { } ( ) , ; ? * = ! @ \\ 等字符."_s));
}

void tst_RegistrationFirebird::registers()
{
    QFETCH(QString, name);
    QFETCH(QString, dbFile);
    platform::Registry registry;
    platform::Settings settings(u"stowa"_s);
    platform::Session session;
    testsupport::ScriptedDialogs dialogs;
    registrationcase::prepare(*m_box, dialogs);
    // A failed check inside prepare returns from prepare alone, so this function has to ask and
    // stop by itself.
    if (QTest::currentTestFailed())
        return;
    const bool loaded = stowa::uf_fbstowa(registry, dialogs, session, settings, programFolder(), name, dbFile);
    // Compares the boxes, both files and the returned value with the row's shared columns, which
    // are not fetched here for that reason.
    registrationcase::verify(*m_box, dialogs, loaded);
}

// odbc.ini replaced by a folder: the failure is shown instead of the success,
// and a data source that was not written is not tried.
void tst_RegistrationFirebird::failedWriteIsReported()
{
    // Empty files will do, since registering looks just for their presence. With them in place,
    // the load gets as far as the write.
    for (const QString &file : bothLibraries)
        QVERIFY(m_box->writeFile(file, QByteArray()));
    // The fallback is present and configured on purpose. An empty library cannot be loaded, so a
    // connection try would fail and start the script; no record then means that no try was made.
    QVERIFY(writeFallback());
    const QString fallback = fallbackProgram();
    writeSettings("[loader]\nfirebirdFallbackProgram=" + fallback.toUtf8() + "\n");
    QVERIFY(QDir().mkpath(m_box->odbcIni()));

    platform::Registry registry;
    platform::Settings settings(u"stowa"_s);
    platform::Session session;
    testsupport::ScriptedDialogs dialogs;
    dialogs.answerBox(1);
    QVERIFY(!stowa::uf_fbstowa(registry, dialogs, session, settings, programFolder(), u"sales7"_s, u"/data/s.fdb"_s));
    const QString failure = u"数据库 sales7 加载失败: <box>/odbc/odbc.ini 是文件夹, 不是文件"_s;
    QCOMPARE(dialogs.boxes(), QList<Box>{stop(registrationcase::rooted(*m_box, failure))});
    // Still empty: the connection parameters are filled in for a try, and none took place.
    QCOMPARE(session.properties.dbParm, QString());
    // The fallback runs as a process of its own and could leave its record late, so a check made
    // at once would prove nothing.
    QTest::qWait(1000);
    QVERIFY(!QFile::exists(fallback + u".args"_s));
}

void tst_RegistrationFirebird::tryAfterLoad_data()
{
    // Each row needs its own data source name, because the driver manager is shared by the whole
    // run.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("driverAnswers"); // else the driver file is no library
    QTest::addColumn<bool>("fallbackSet");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("started"); // the fallback's arguments; empty: not started

    QTest::newRow("no answer: the fallback starts with -a")
        << u"fbdown"_s << false << true << false << QStringList{u"-a"_s};
    // The driver fails here as in the row above, so the lack of a setting is what keeps the
    // program from starting.
    QTest::newRow("no answer, no fallback set: nothing starts")
        << u"fbdown2"_s << false << false << false << QStringList{};
    // The fallback is set here, so it is the successful connection that holds it back. Keep this
    // row last: rows that need the driver to fail cannot follow once it is loaded.
    QTest::newRow("answer: nothing starts, still connected") << u"fbup"_s << true << true << true << QStringList{};
}

void tst_RegistrationFirebird::tryAfterLoad()
{
    QFETCH(QString, name);
    QFETCH(bool, driverAnswers);
    QFETCH(bool, fallbackSet);
    QFETCH(bool, connected);
    QFETCH(QStringList, started);

    QVERIFY(m_box->writeFile(u"prog/libfbclient.so"_s, QByteArray()));
    if (driverAnswers)
        QVERIFY(QFile::link(QStringLiteral(FAKE_ODBC_DRIVER), m_box->path(u"prog/libOdbcFb.so"_s)));
    else
        QVERIFY(m_box->writeFile(u"prog/libOdbcFb.so"_s, QByteArray()));
    QVERIFY(writeFallback());
    const QString fallback = fallbackProgram();
    // The Firebird user is set apart to show that this try goes in with the
    // database user; a quote in the password stands doubled.
    writeSettings("[loader]\nfirebirdUser=fbadmin\ndatabaseUser=loader1\npassword=\"it's\"\n"
                  + (fallbackSet ? "firebirdFallbackProgram=" + fallback.toUtf8() + "\n" : QByteArray()));

    platform::Registry registry;
    platform::Settings settings(u"stowa"_s);
    platform::Session session;
    // Takes the session that the routine will use, so that the parameters seen belong to the same
    // connection.
    WatchingDialogs dialogs(session);
    dialogs.answerBox(1);
    // True in all the rows, even where the connection fails: the result tells whether the data
    // source was registered, not whether it answers.
    QVERIFY(stowa::uf_fbstowa(registry, dialogs, session, settings, programFolder(), name, u"/data/x.fdb"_s));

    QCOMPARE(dialogs.boxes(), QList<Box>{info(u"提示"_s, u"数据库 "_s + name + u" 加载成功."_s)});
    QCOMPARE(dialogs.parametersSeen(), QStringList{QString()}); // the box came before the try
    QCOMPARE(session.properties.dbms, u"ODBC"_s);
    QCOMPARE(session.properties.autoCommit, false);
    // For fbdown the text is ConnectString='DSN=fbdown;UID=loader1;PWD=it''s'. Single quotes
    // enclose the whole string, so the one inside the password is doubled to keep it from ending
    // there.
    QCOMPARE(session.properties.dbParm, u"ConnectString='DSN="_s + name + u";UID=loader1;PWD=it''s'"_s);
    QCOMPARE(session.isConnected(), connected);
    // The session keeps the outcome of the try: 0 after a connection, -1 after a failure.
    QCOMPARE(session.sqlCode(), connected ? 0L : -1L);

    const QString record = fallback + u".args"_s;
    if (started.isEmpty()) {
        // Absence can be shown only by waiting the time out, while the check for a start below
        // polls and goes on as soon as the record is there.
        QTest::qWait(1000);
        QVERIFY(!QFile::exists(record));
        return;
    }
    QTRY_VERIFY(QFile::exists(record));
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The script ends each argument with a line break, so "-a\n" splits into "-a" and an empty
    // part, which is skipped.
    QCOMPARE(QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts), started);
}

// sudo -E and pkexec may keep the user's settings folder: a user's file that
// names another program does not make root start it.
void tst_RegistrationFirebird::rootStartsOnlyTheSystemsFallback()
{
    QVERIFY(m_box->writeFile(u"prog/libfbclient.so"_s, QByteArray()));
    QVERIFY(m_box->writeFile(u"prog/libOdbcFb.so"_s, QByteArray())); // no library: the try fails
    QVERIFY(writeFallback());
    // A second recorder outside the program folder. Each script writes its record beside itself,
    // so the place of the record tells which one ran.
    QVERIFY(writeFallback(u"home/setup"_s));
    writeSettings("[loader]\nfirebirdFallbackProgram=" + fallbackProgram().toUtf8() + "\n");
    // The same key as in the system's file but with the other program, so the two files compete.
    QVERIFY(m_box->writeFile(userSettings, "[loader]\nfirebirdFallbackProgram=" + m_box->path(u"home/setup"_s).toUtf8() + "\n"));

    platform::Registry registry;
    platform::Settings settings(u"stowa"_s);
    platform::Session session;
    testsupport::ScriptedDialogs dialogs;
    dialogs.answerBox(1);
    QVERIFY(stowa::uf_fbstowa(registry, dialogs, session, settings, programFolder(), u"fbroot"_s, u"/data/r.fdb"_s));

    // The expectation turns with the user running the test. Root must start the program from the
    // system's file; for anyone else the user's file takes precedence, so home/setup starts.
    const bool root = ::geteuid() == 0;
    const QString started = root ? fallbackProgram() : m_box->path(u"home/setup"_s);
    const QString passed = root ? m_box->path(u"home/setup"_s) : fallbackProgram();
    QTRY_VERIFY(QFile::exists(started + u".args"_s));
    // One program is started, once: the other is not coming.
    QVERIFY(!QFile::exists(passed + u".args"_s));
    // The script writes to .part before it renames, so this catches a second program that has
    // started but not finished its record.
    QVERIFY(!QFile::exists(passed + u".part"_s));
}

QTEST_GUILESS_MAIN(tst_RegistrationFirebird)
#include "tst_registration_firebird.moc"
