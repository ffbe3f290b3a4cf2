/*
 * Checks how connection profiles are kept in the registry: the exact text of registry.reg, reading
 * it back, listing, deleting, and the check for values that cannot be saved. Profiles are written
 * through write(), which turns a profile into a batch of registry writes and commits it. The
 * Registry is given no path, yet its data shows up in the sandbox, so the tests that use one
 * construct the Sandbox first, and it outlives the Registry.
 */
#include "platform/registry/registry.h"
#include "tests/support/sandbox.h"
#include "tethra/profile_store.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using tethra::Profile;

namespace tethra {
// QCOMPARE finds this overload by argument-dependent lookup, so it has to sit in Profile's own
// namespace. A mismatch then prints as type|user|password|server|database, for example
// SQL|sa|pw|srv01|erp.
char *toString(const Profile &p)
{
    return QTest::toString(QStringList{p.serverType, p.user, p.password, p.server, p.database}.join(u'|'));
}
} // namespace tethra

namespace {

// Ends in a backslash so that a profile name can be appended directly; used alone it addresses the
// TETHRA key itself.
const QString root = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\"_s;

bool write(platform::Registry &registry, const QString &name, const Profile &profile)
{
    return registry.commit(tethra::profileWrites(name, profile)).ok();
}

} // namespace

class TestProfileStore : public QObject
{
    Q_OBJECT

private slots:
    void storedAsTheFileShows();
    void readBack_data();
    void readBack();
    void namesIgnoreCase();
    void listInStoreOrder();
    void deleteRemovesUnknownValues();
    void deleteNeverTakesTheRoot();
    void problems_data();
    void problems();
};

// Compares the whole file, so order counts: parent keys come first as empty sections, then the
// profiles in order of writing, with their five values in a fixed sequence. User and password are
// stored converted, sa as 420345, while the other three stay readable. Blank fields are still
// written, as empty strings.
void TestProfileStore::storedAsTheFileShows()
{
    testsupport::Sandbox box;
    platform::Registry registry;
    QVERIFY(write(registry, u"ERP"_s, {u"JPostgreSQL"_s, u"sa"_s, u"pw1"_s, u"db01:5432"_s, u"erp"_s}));
    QVERIFY(write(registry, u"Empty"_s, {u"SQL"_s, {}, {}, {}, {}}));
    QCOMPARE(box.readFile(u"registry.reg"_s), "Windows Registry Editor Version 5.00\n"
                                              "\n[HKEY_LOCAL_MACHINE]\n"
                                              "\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
                                              "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\n"
                                              "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA]\n"
                                              "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n"
                                              "\"Server_Type\"=\"JPostgreSQL\"\n"
                                              "\"DB_User\"=\"420345\"\n"
                                              "\"DB_PWD\"=\"405455120\"\n"
                                              "\"DB_Server\"=\"db01:5432\"\n"
                                              "\"DB_Name\"=\"erp\"\n"
                                              "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\Empty]\n"
                                              "\"Server_Type\"=\"SQL\"\n"
                                              "\"DB_User\"=\"\"\n"
                                              "\"DB_PWD\"=\"\"\n"
                                              "\"DB_Server\"=\"\"\n"
                                              "\"DB_Name\"=\"\"\n"_ba);
    QVERIFY(!QFile::exists(box.odbcIni()));
    QVERIFY(!QFile::exists(box.odbcinstIni()));
}

// The values are raw file text, so reading is tested without relying on the writer. A value that
// is absent or of another type gives an empty field and does not spoil the rest: with Server_Type
// as a dword, the database still reads as erp.
void TestProfileStore::readBack_data()
{
    QTest::addColumn<QByteArray>("values"); // the lines of the profile's key
    QTest::addColumn<Profile>("profile");
    QTest::newRow("all five") << "\"Server_Type\"=\"Sybase\"\n\"DB_User\"=\"420345\"\n\"DB_PWD\"=\"405455120\"\n"
                                 "\"DB_Server\"=\"syb01\"\n\"DB_Name\"=\"erp\"\n"_ba
                              << Profile{u"Sybase"_s, u"sa"_s, u"pw1"_s, u"syb01"_s, u"erp"_s};
    QTest::newRow("type only") << "\"Server_Type\"=\"FireBird\"\n"_ba << Profile{u"FireBird"_s, {}, {}, {}, {}};
    QTest::newRow("no item type") << "\"Server_Type\"=\"ODBC\"\n\"DB_Name\"=\"DEMO\"\n"_ba
                                  << Profile{u"ODBC"_s, {}, {}, {}, u"DEMO"_s};
    QTest::newRow("number instead of text") << "\"Server_Type\"=dword:00000001\n\"DB_Name\"=\"erp\"\n"_ba
                                            << Profile{{}, {}, {}, {}, u"erp"_s};
}

void TestProfileStore::readBack()
{
    QFETCH(QByteArray, values);
    QFETCH(Profile, profile);
    testsupport::Sandbox box;
    QVERIFY(box.writeFile(u"registry.reg"_s, "Windows Registry Editor Version 5.00\n\n"
                                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\P1]\n"_ba
                                                  + values));
    platform::Registry registry;
    QCOMPARE(tethra::readProfile(registry, u"P1"_s), profile);
    QCOMPARE(tethra::readProfile(registry, u"missing"_s), Profile());
}

void TestProfileStore::namesIgnoreCase()
{
    testsupport::Sandbox box;
    platform::Registry registry;
    QVERIFY(write(registry, u"Test"_s, {u"SQL"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    QVERIFY(write(registry, u"TEST"_s, {u"DB2"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s}));
    // The second write lands in the existing key: one profile remains, under the spelling it was
    // first given, with the values written last.
    QCOMPARE(tethra::listProfiles(registry), std::optional(QStringList{u"Test"_s}));
    QCOMPARE(tethra::readProfile(registry, u"test"_s), (Profile{u"DB2"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s}));
}

void TestProfileStore::listInStoreOrder()
{
    testsupport::Sandbox box;
    platform::Registry registry;
    // std::nullopt and an empty list are different answers: the first while the TETHRA key does
    // not exist, the second once it exists without profiles. Writing LastUsed creates the key and
    // must not count as a profile.
    QCOMPARE(tethra::listProfiles(registry), std::nullopt);
    QVERIFY(registry.setString(root, u"LastUsed"_s, u"Test"_s).ok());
    QCOMPARE(tethra::listProfiles(registry), std::optional(QStringList()));
    QVERIFY(write(registry, u"Test2"_s, {}));
    QVERIFY(write(registry, u"Test"_s, {}));
    QVERIFY(write(registry, u"A"_s, {}));
    QCOMPARE(tethra::listProfiles(registry), std::optional(QStringList{u"Test2"_s, u"Test"_s, u"A"_s}));
}

void TestProfileStore::deleteRemovesUnknownValues()
{
    testsupport::Sandbox box;
    platform::Registry registry;
    QVERIFY(write(registry, u"Old"_s, {u"SQL"_s, {}, {}, {}, {}}));
    QVERIFY(write(registry, u"Kept"_s, {u"SQL"_s, {}, {}, {}, {}}));
    // Values and subkeys that the profile code does not write itself have to go with the profile.
    // The delete below spells the name OLD, so it also has to ignore case.
    QVERIFY(registry.setString(root + u"Old"_s, u"Comment"_s, u"by hand"_s).ok());
    QVERIFY(registry.setString(root + u"Old\\Sub"_s, u"X"_s, u"1"_s).ok());
    QVERIFY(tethra::deleteProfile(registry, u"OLD"_s).ok());
    QCOMPARE(tethra::listProfiles(registry), std::optional(QStringList{u"Kept"_s}));
    QCOMPARE(registry.getString(root + u"Old"_s, u"Comment"_s), std::nullopt);
    QCOMPARE(registry.getString(root + u"Old\\Sub"_s, u"X"_s), std::nullopt);
}

void TestProfileStore::deleteNeverTakesTheRoot()
{
    testsupport::Sandbox box;
    platform::Registry registry;
    QVERIFY(write(registry, u"Kept"_s, {u"SQL"_s, {}, {}, {}, {}}));
    const QByteArray before = box.readFile(u"registry.reg"_s);
    // An empty name would make the profile's path equal to the root, so the delete has to fail
    // before it removes anything. Comparing the bytes shows that Kept survived and nothing else
    // was rewritten.
    QVERIFY(!tethra::deleteProfile(registry, QString()).ok());
    QCOMPARE(box.readFile(u"registry.reg"_s), before);
}

void TestProfileStore::problems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("problem");
    const QString rule = u"最多20个字符, 只能使用英文字母、数字、空格和常用符号."_s;
    // Twenty characters is the longest accepted length and ~ the last printable ASCII character,
    // so this row sits on both limits. An empty problem text means the profile can be saved.
    QTest::newRow("fine") << u"ERP"_s << Profile{u"SQL"_s, QString(20, u'u'), QString(20, u'~'), {}, {}}
                          << QString();
    // A backslash separates registry keys, so this name would address a key 2016 below ERP.
    QTest::newRow("backslash in name") << u"ERP\\2016"_s << Profile{} << u"数据库连接名称不能包含 \\ 字符."_s;
    QTest::newRow("user of 21") << u"ERP"_s << Profile{u"SQL"_s, QString(21, u'u'), {}, {}, {}}
                                << u"登陆用户无法保存: "_s + rule;
    QTest::newRow("Chinese password") << u"ERP"_s << Profile{u"SQL"_s, u"sa"_s, u"密码"_s, {}, {}}
                                      << u"登陆密码无法保存: "_s + rule;
}

void TestProfileStore::problems()
{
    QFETCH(QString, name);
    QFETCH(Profile, profile);
    QFETCH(QString, problem);
    QCOMPARE(tethra::profileProblem(name, profile), problem);
}

QTEST_GUILESS_MAIN(TestProfileStore)
#include "tst_profile_store.moc"
