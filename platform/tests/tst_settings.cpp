/*
 * Checks what platform::Settings returns when values come from built-in defaults, a system ini
 * file, a user ini file or a mix of them. Data functions fill rows with file contents, an
 * accessor's name and the expected text; the test functions create a Sandbox, write the files,
 * construct Settings and compare. The sandbox has to come first, because the ini paths are
 * resolved inside it. Rows about programs and drivers carry two expected results, since root and
 * an ordinary user are given different answers.
 */
#include "platform/settings.h"
#include "tests/support/sandbox.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::Settings;

namespace {

using TextGetter = QString (Settings::*)() const;

// Lets a data row name its accessor as text, which also makes the row readable in test output. A
// name missing from the table yields a null member pointer, which must not be called, so a new
// accessor needs an entry here before a row can use it.
TextGetter getter(const QString &name)
{
    static const QHash<QString, TextGetter> getters{
        {u"loaderFirebirdUser"_s, &Settings::loaderFirebirdUser},
        {u"loaderDatabaseUser"_s, &Settings::loaderDatabaseUser},
        {u"loaderPassword"_s, &Settings::loaderPassword},
        {u"firebirdFallbackProgram"_s, &Settings::firebirdFallbackProgram},
        {u"managerFirebirdPassword"_s, &Settings::managerFirebirdPassword},
        {u"supportEmail"_s, &Settings::supportEmail},
        {u"webAddress"_s, &Settings::webAddress},
        {u"brand"_s, &Settings::brand},
        {u"rightsNotice"_s, &Settings::rightsNotice},
        {u"postgresDriver"_s, &Settings::postgresDriver},
        {u"tdsDriver"_s, &Settings::tdsDriver},
        {u"accessDriverPath"_s, &Settings::accessDriverPath},
    };
    return getters.value(name);
}

// Both paths are relative to the sandbox root and belong to the program "stowa". Tests that ask
// for "tethra" therefore find no file written for it and see the defaults.
const QString systemStowa = u"xdg/norvix/stowa.ini"_s;
const QString userStowa = u"config/norvix/stowa.ini"_s;

} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, calling the test once per row. A renamed test must keep that pairing or its QFETCH calls
// find no columns.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data();
    void defaults();
    void layers_data();
    void layers();
    void loginTimeout_data();
    void loginTimeout();
    void systemFolders_data();
    void systemFolders();
    void sessionConfig();
    void laterSandboxIsRead();
    void programsAndDriversAsRoot_data();
    void programsAndDriversAsRoot();
};

// Crosses the 12 accessors with both programs, giving 24 rows with tags such as "stowa brand".
// Both programs are thereby held to the same defaults.
void TestSettings::defaults_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("accessor");
    QTest::addColumn<QString>("expected");

    // Accessor names stay C strings because addRow formats its tag printf-style, where %s cannot
    // take a QString.
    const QList<std::pair<const char *, QString>> rows{
        {"loaderFirebirdUser", u"sysdba"_s},
        {"loaderDatabaseUser", u"corvane"_s},
        {"loaderPassword", u"pemtor"_s},
        {"firebirdFallbackProgram", QString()},
        {"managerFirebirdPassword", u"pemtor"_s},
        {"supportEmail", u"support@corvane.com.cn"_s},
        {"webAddress", u"http://www.corvane.com.cn"_s},
        {"brand", u"科文软件"_s},
        {"rightsNotice", u"版权所有 (C) 科文软件, 保留所有权利."_s},
        {"postgresDriver", u"PostgreSQL Unicode"_s},
        {"tdsDriver", u"FreeTDS"_s},
        {"accessDriverPath", u"/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so"_s},
    };
    for (const char *application : {"stowa", "tethra"}) {
        for (const auto &[accessor, expected] : rows) {
            QTest::addRow("%s %s", application, accessor)
                << QString::fromLatin1(application) << QString::fromLatin1(accessor) << expected;
        }
    }
}

void TestSettings::defaults()
{
    QFETCH(QString, application);
    QFETCH(QString, accessor);
    QFETCH(QString, expected);
    // Nothing is written to this sandbox, so the value can only come from the built-in defaults.
    // QCOMPARE treats a null and an empty QString as equal, so the row expecting QString() asks
    // only for empty text.
    testsupport::Sandbox box;
    const Settings settings(application);
    QCOMPARE((settings.*getter(accessor))(), expected);
}

// An empty byte array in either ini column means that layers() does not create that file at all,
// which differs from a file that lacks the key.
void TestSettings::layers_data()
{
    QTest::addColumn<QByteArray>("systemIni");
    QTest::addColumn<QByteArray>("userIni");
    QTest::addColumn<QString>("accessor");
    QTest::addColumn<QString>("expected");

    const QByteArray systemBrand = "[about]\nbrand=Partner\nwebAddress=http://partner.example\n";
    QTest::newRow("system file sets a value") << systemBrand << QByteArray() << u"brand"_s << u"Partner"_s;
    QTest::newRow("user file overrides system") << systemBrand << "[about]\nbrand=Mine\n"_ba << u"brand"_s
                                                << u"Mine"_s;
    // Layers merge key by key: the user file sets only brand, so webAddress still comes from the
    // system file although both keys share the [about] group.
    QTest::newRow("system value not in user file") << systemBrand << "[about]\nbrand=Mine\n"_ba
                                                   << u"webAddress"_s << u"http://partner.example"_s;
    QTest::newRow("user file alone") << QByteArray() << "[loader]\npassword=secret\n"_ba << u"loaderPassword"_s
                                     << u"secret"_s;
    // A key that is present but empty counts as set. The user's empty brand hides "Partner"
    // instead of falling through to it.
    QTest::newRow("empty value is kept") << "[about]\nbrand=Partner\n"_ba << "[about]\nbrand=\n"_ba << u"brand"_s
                                         << QString();
    QTest::newRow("Chinese brand") << "[about]\nbrand=\xE5\x85\xAC\xE5\x8F\xB8\n"_ba << QByteArray() << u"brand"_s
                                   << u"公司"_s;
    // QSettings' own INI format reads an unquoted comma as a list separator. This row and the
    // comma rows below require the text to come back as one string.
    QTest::newRow("comma in a notice") << "[about]\nrightsNotice=Copyright (C) 2024, Corvane\n"_ba << QByteArray()
                                       << u"rightsNotice"_s << u"Copyright (C) 2024, Corvane"_s;
    QTest::newRow("comma in a password") << QByteArray() << "[loader]\npassword=pa,ss\n"_ba << u"loaderPassword"_s
                                         << u"pa,ss"_s;
    // Blanks around the commas belong to the value: the one before the first comma and the two
    // before "c" must survive.
    QTest::newRow("comma and blanks kept") << "[loader]\ndatabaseUser=a ,b,  c\n"_ba << QByteArray()
                                           << u"loaderDatabaseUser"_s << u"a ,b,  c"_s;
    QTest::newRow("comma in a driver path") << "[drivers]\naccessPath=/opt/mdb,2/libmdbodbc.so\n"_ba
                                            << QByteArray() << u"accessDriverPath"_s << u"/opt/mdb,2/libmdbodbc.so"_s;
    // The enclosing quotes are dropped, while the comma and blank between them stay.
    QTest::newRow("quoted, comma inside") << QByteArray() << "[manager]\nfirebirdPassword=\"x, y\"\n"_ba
                                          << u"managerFirebirdPassword"_s << u"x, y"_s;
    // The C++ literal's double backslash is a single one in the file. It must come back unchanged,
    // not be taken as the start of an escape sequence.
    QTest::newRow("backslash kept") << "[loader]\nfirebirdFallbackProgram=/opt/fb\\setup\n"_ba << QByteArray()
                                    << u"firebirdFallbackProgram"_s << u"/opt/fb\\setup"_s;
    // The carriage return must not end up in the value or the group name, and the apostrophe in
    // the comment line must not open a quoted string.
    QTest::newRow("comment and CRLF") << "; the partner's\r\n[about]\r\nbrand=Partner, Ltd.\r\n"_ba << QByteArray()
                                      << u"brand"_s << u"Partner, Ltd."_s;
    QTest::newRow("driver with slash") << "[drivers]\ntds=\"TDS/Sybase\"\n"_ba << QByteArray() << u"tdsDriver"_s
                                       << u"TDS/Sybase"_s;
    // The key set here belongs to [manager], so the password read from [loader] keeps its default.
    QTest::newRow("other group untouched") << "[manager]\nfirebirdPassword=other\n"_ba << QByteArray()
                                           << u"loaderPassword"_s << u"pemtor"_s;
}

void TestSettings::layers()
{
    QFETCH(QByteArray, systemIni);
    QFETCH(QByteArray, userIni);
    QFETCH(QString, accessor);
    QFETCH(QString, expected);
    testsupport::Sandbox box;
    if (!systemIni.isEmpty())
        QVERIFY(box.writeFile(systemStowa, systemIni));
    if (!userIni.isEmpty())
        QVERIFY(box.writeFile(userStowa, userIni));
    // Constructed after both files are in place, so the result does not depend on whether Settings
    // reads them in its constructor or in the accessor.
    const Settings stowa(u"stowa"_s);
    QCOMPARE((stowa.*getter(accessor))(), expected);
    // The other program keeps its defaults.
    const Settings tethra(u"tethra"_s);
    QCOMPARE((tethra.*getter(u"brand"_s))(), u"科文软件"_s);
}

// Only a positive number is accepted. Text, 0 and -5 all give the default of 15; they are not
// clamped to some smallest value.
void TestSettings::loginTimeout_data()
{
    QTest::addColumn<QByteArray>("systemIni");
    QTest::addColumn<int>("expected");

    QTest::newRow("default") << QByteArray() << 15;
    QTest::newRow("set") << "[session]\nloginTimeoutSeconds=30\n"_ba << 30;
    QTest::newRow("not a number") << "[session]\nloginTimeoutSeconds=soon\n"_ba << 15;
    QTest::newRow("zero would wait forever") << "[session]\nloginTimeoutSeconds=0\n"_ba << 15;
    QTest::newRow("negative") << "[session]\nloginTimeoutSeconds=-5\n"_ba << 15;
}

void TestSettings::loginTimeout()
{
    QFETCH(QByteArray, systemIni);
    QFETCH(int, expected);
    testsupport::Sandbox box;
    if (!systemIni.isEmpty())
        QVERIFY(box.writeFile(systemStowa, systemIni));
    QCOMPARE(Settings(u"stowa"_s).loginTimeoutSeconds(), expected);
}

// Covers the order of several system folders. No user file is written here, since its values would
// hide which system folder was read.
void TestSettings::systemFolders_data()
{
    QTest::addColumn<QByteArray>("firstIni");
    QTest::addColumn<QByteArray>("secondIni");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first folder wins") << "[about]\nbrand=First\n"_ba << "[about]\nbrand=Second\n"_ba
                                       << u"First"_s;
    QTest::newRow("second folder when the first has no file") << QByteArray() << "[about]\nbrand=Second\n"_ba
                                                             << u"Second"_s;
    QTest::newRow("neither") << QByteArray() << QByteArray() << u"科文软件"_s;
}

void TestSettings::systemFolders()
{
    QFETCH(QByteArray, firstIni);
    QFETCH(QByteArray, secondIni);
    QFETCH(QString, expected);
    testsupport::Sandbox box; // restores XDG_CONFIG_DIRS when done
    // XDG_CONFIG_DIRS is a colon-separated list, most preferred folder first, so xdg must win over
    // xdg2. systemStowa lies under xdg and is thus the first folder's file.
    qputenv("XDG_CONFIG_DIRS", (box.path(u"xdg"_s) + u':' + box.path(u"xdg2"_s)).toLocal8Bit());
    if (!firstIni.isEmpty())
        QVERIFY(box.writeFile(systemStowa, firstIni));
    if (!secondIni.isEmpty())
        QVERIFY(box.writeFile(u"xdg2/norvix/stowa.ini"_s, secondIni));
    QCOMPARE(Settings(u"stowa"_s).brand(), expected);
}

// Checks that the bundled SessionConfig follows the same layering as the single accessors: both
// drivers come from the system file, while the user's timeout of 7 beats the system's 9.
void TestSettings::sessionConfig()
{
    testsupport::Sandbox box;
    QVERIFY(box.writeFile(systemStowa, "[drivers]\npostgresql=PG\ntds=TDS\n[session]\nloginTimeoutSeconds=9\n"));
    QVERIFY(box.writeFile(userStowa, "[session]\nloginTimeoutSeconds=7\n"));
    const platform::SessionConfig config = Settings(u"stowa"_s).sessionConfig();
    QCOMPARE(config.postgresDriver, u"PG"_s);
    QCOMPARE(config.tdsDriver, u"TDS"_s);
    QCOMPARE(config.loginTimeoutSeconds, 7);

    // Opened while the first sandbox is still alive. The defaults are asked of "tethra", for which
    // neither sandbox holds a file.
    testsupport::Sandbox empty;
    const platform::SessionConfig defaults = Settings(u"tethra"_s).sessionConfig();
    QCOMPARE(defaults.postgresDriver, u"PostgreSQL Unicode"_s);
    QCOMPARE(defaults.tdsDriver, u"FreeTDS"_s);
    QCOMPARE(defaults.loginTimeoutSeconds, 15);
}

// Qt fixes its settings folders at first use; each sandbox must still be the
// one read.
void TestSettings::laterSandboxIsRead()
{
    {
        // The inner block destroys this sandbox before the next one is created, so the two never
        // overlap.
        testsupport::Sandbox first;
        QVERIFY(first.writeFile(userStowa, "[about]\nbrand=First\n"));
        QCOMPARE(Settings(u"stowa"_s).brand(), u"First"_s);
    }
    testsupport::Sandbox second;
    // Written as a system file on purpose: a user file still remembered from the first sandbox
    // would override it, and the comparison would see "First" instead of "Second".
    QVERIFY(second.writeFile(systemStowa, "[about]\nbrand=Second\n"));
    QCOMPARE(Settings(u"stowa"_s).brand(), u"Second"_s);
}

// Each row gives the answer for root and for an ordinary user, and one run checks just the column
// that fits its effective user. Covering both takes two runs. For root, program and driver values
// skip the user's file, and the system file counts only if others cannot change it.
void TestSettings::programsAndDriversAsRoot_data()
{
    QTest::addColumn<QByteArray>("systemIni");
    QTest::addColumn<QByteArray>("userIni");
    QTest::addColumn<QString>("systemRights"); // how the system file's place is changed
    QTest::addColumn<QString>("accessor");
    QTest::addColumn<QString>("asRoot");
    QTest::addColumn<QString>("asUser");

    const QByteArray systemProgram = "[loader]\nfirebirdFallbackProgram=/opt/fb/setup\n";
    const QByteArray userProgram = "[loader]\nfirebirdFallbackProgram=/home/me/setup\n";
    QTest::newRow("fallback program: the user's file is passed over")
        << systemProgram << userProgram << QString() << u"firebirdFallbackProgram"_s << u"/opt/fb/setup"_s
        << u"/home/me/setup"_s;
    QTest::newRow("fallback program only in the user's file: none")
        << QByteArray() << userProgram << QString() << u"firebirdFallbackProgram"_s << QString()
        << u"/home/me/setup"_s;
    // The user's empty value wins in an ordinary run, giving empty text. Root passes over the
    // user's file, so the system's program remains.
    QTest::newRow("user's empty value does not clear the system's")
        << systemProgram << "[loader]\nfirebirdFallbackProgram=\n"_ba << QString() << u"firebirdFallbackProgram"_s
        << u"/opt/fb/setup"_s << QString();
    QTest::newRow("Access driver") << QByteArray() << "[drivers]\naccessPath=/home/me/libmdb.so\n"_ba << QString()
                                   << u"accessDriverPath"_s << u"/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so"_s
                                   << u"/home/me/libmdb.so"_s;
    QTest::newRow("PostgreSQL driver") << "[drivers]\npostgresql=PG\n"_ba << "[drivers]\npostgresql=Mine\n"_ba
                                       << QString() << u"postgresDriver"_s << u"PG"_s << u"Mine"_s;
    QTest::newRow("TDS driver") << QByteArray() << "[drivers]\ntds=Mine\n"_ba << QString() << u"tdsDriver"_s
                                << u"FreeTDS"_s << u"Mine"_s;
    // The restriction is limited to programs and drivers: for the loader password the user's file
    // wins even for root.
    QTest::newRow("other settings still from the user's file")
        << "[loader]\npassword=system\n"_ba << "[loader]\npassword=mine\n"_ba << QString() << u"loaderPassword"_s
        << u"mine"_s << u"mine"_s;
    // Here and in the next two rows root ignores the system file because of its permissions or
    // owner, and falls back to the default, which is empty for this setting.
    QTest::newRow("system file in a folder others may write")
        << systemProgram << QByteArray() << u"folder writable by others"_s << u"firebirdFallbackProgram"_s
        << QString() << u"/opt/fb/setup"_s;
    QTest::newRow("system file its group may write")
        << systemProgram << QByteArray() << u"file writable by group"_s << u"firebirdFallbackProgram"_s << QString()
        << u"/opt/fb/setup"_s;
    QTest::newRow("system folder of another user")
        << systemProgram << QByteArray() << u"folder owned by nobody"_s << u"firebirdFallbackProgram"_s << QString()
        << u"/opt/fb/setup"_s;
    // With the sticky bit set, other users cannot rename or delete a file they do not own, even
    // though they may write to the folder. Root therefore still accepts the file.
    QTest::newRow("open folder with the sticky bit, as /tmp")
        << systemProgram << QByteArray() << u"sticky folder writable by all"_s << u"firebirdFallbackProgram"_s
        << u"/opt/fb/setup"_s << u"/opt/fb/setup"_s;
}

void TestSettings::programsAndDriversAsRoot()
{
    QFETCH(QByteArray, systemIni);
    QFETCH(QByteArray, userIni);
    QFETCH(QString, systemRights);
    QFETCH(QString, accessor);
    QFETCH(QString, asRoot);
    QFETCH(QString, asUser);
    testsupport::Sandbox box;
    // A system file is written even when the row has none, so that its folder exists for the
    // permission changes below. The stand-by content sets only brand, which no row here reads.
    QVERIFY(box.writeFile(systemStowa, systemIni.isEmpty() ? "[about]\nbrand=Partner\n"_ba : systemIni));
    if (!userIni.isEmpty())
        QVERIFY(box.writeFile(userStowa, userIni));
    const QString folder = box.path(u"xdg/norvix"_s);
    // Equals mode 0755, the usual rights of a folder. Adding WriteOther makes 0757, so the write
    // bit for others is the one thing wrong with it.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::ExeOther;
    if (systemRights == u"folder writable by others") {
        QVERIFY(QFile::setPermissions(folder, open | QFile::WriteOther));
    } else if (systemRights == u"file writable by group") {
        // Adds the group's write bit to whatever rights the file already has; the folder stays as
        // it was.
        QVERIFY(QFile::setPermissions(box.path(systemStowa), QFile::permissions(box.path(systemStowa)) | QFile::WriteGroup));
    } else if (systemRights == u"folder owned by nobody") {
        // Only root can give a folder away; a user's run reads it anyway.
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0 || ::geteuid() != 0);
    } else if (systemRights == u"sticky folder writable by all") {
        // Uses chmod directly because QFile's permission flags have none for the sticky bit, the
        // leading 1 in 01777.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 01777) == 0);
    }
    // Comes after the rights are changed, so that Settings meets the file in the state the row
    // describes.
    const Settings settings(u"stowa"_s);
    QCOMPARE((settings.*getter(accessor))(), ::geteuid() == 0 ? asRoot : asUser);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
