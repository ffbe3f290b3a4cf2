// A program that is not root: its writes and its reads of the machine store
// go through the helper, and what the helper says is what the caller gets.
#include "platform/machine_registry.h"
#include "tests/support/sandbox.h"

#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::Registry;
using testsupport::Sandbox;

namespace {

const QByteArray header = "Windows Registry Editor Version 5.00\n";

// The helper without pkexec: these tests run as root already.
std::unique_ptr<Registry> throughTheHelper(const Sandbox &box, const QString &store)
{
    // HELPER_PROGRAM has to expand to a string literal, because QStringLiteral accepts nothing
    // else. As the only element of the list, the helper is the command itself.
    return std::make_unique<Registry>(Registry::Files{box.odbcIni(), box.odbcinstIni(), store},
                                      platform::helperElevation({QStringLiteral(HELPER_PROGRAM)}));
}

} // namespace

class TestMachineRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, including the rows that run a shell script
        // instead of the helper.
        if (::geteuid() != 0)
            QSKIP("the helper runs as root only");
    }

    void writesGoThroughTheHelper()
    {
        Sandbox box;
        // The literal is split because a \x escape takes in all hex digits that follow, and the E
        // of ELF is one.
        QVERIFY(box.writeFile(u"lib/libDB2CLI.so"_s, "\x7f" "ELF"));
        const QString driver = box.path(u"lib/libDB2CLI.so"_s);
        auto registry = throughTheHelper(box, box.store());
        platform::RegistryBatch batch;
        batch.setString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\SALE1"_s, u"DatabaseName"_s, u"SALE1"_s);
        batch.setString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\SALE1"_s, u"Driver"_s, driver);
        QVERIFY(registry->commit(batch));
        // The last part of the key becomes the section name, and both values of the batch land in
        // that one section, in the order they were set.
        QCOMPARE(box.readFile(u"odbc/odbc.ini"_s), "[SALE1]\nDatabaseName=SALE1\nDriver=" + driver.toUtf8() + '\n');
        // What the helper wrote is what the registry reads next.
        QCOMPARE(registry->getString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\SALE1"_s, u"Driver"_s),
                 std::optional<QString>(driver));
    }

    void theHelpersRefusalIsTheReason()
    {
        Sandbox box;
        auto registry = throughTheHelper(box, box.store());
        const platform::Status s = registry->setString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other"_s, u"x"_s, u"y"_s);
        QVERIFY(!s);
        QCOMPARE(s.reason(), u"注册表键 \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\" 不是本工具可以修改的键"_s);
        // The refused value must not have reached the store either.
        QCOMPARE(box.readFile(u"registry.reg"_s), QByteArray());
    }

    // The store as the helper reads it, where this process cannot.
    void profilesAreReadThroughTheHelper()
    {
        Sandbox box;
        QVERIFY(box.writeFile(u"registry.reg"_s, header + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP]\n"
                                                          "\"Server_Type\"=\"SQL\"\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"x\"=\"y\"\n"));
        // A folder in place of the store file cannot be read as a file even by root, whom
        // permission bits would not stop. The registry below therefore has to ask the helper,
        // whose answer comes from registry.reg.
        QVERIFY(QDir().mkpath(box.path(u"unreadable"_s)));
        auto registry = throughTheHelper(box, box.path(u"unreadable"_s));
        QCOMPARE(registry->listSubkeys(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA"_s),
                 std::optional<QStringList>(QStringList{u"ERP"_s}));
        QCOMPARE(registry->getString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\ERP"_s, u"Server_Type"_s),
                 std::optional<QString>(u"SQL"_s));
        // This value is in the file written above, but the helper's answer leaves the key out, so
        // the caller sees it as missing.
        QCOMPARE(registry->getString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other"_s, u"x"_s), std::nullopt);
        // A key the helper's answer does not hold is missing, not unreadable.
        QCOMPARE(registry->listSubkeys(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models"_s), std::nullopt);
        QCOMPARE(registry->unreadable(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models"_s), std::nullopt);
    }

    // pkexec's own failures: the request dismissed, no one to ask.
    void noAuthorizationChangesNothing_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("reason");
        QTest::newRow("dismissed") << u"exit 126"_s << u"需要管理员权限, 但是没有得到授权"_s;
        // What the command wrote to its error output appears in the parentheses of the reason.
        QTest::newRow("no agent") << u"echo 'Error executing command as another user: No authentication agent found.' >&2; exit 127"_s
                                  << u"需要管理员权限, 但是无法取得授权 (Error executing command as another user: No authentication agent found.)"_s;
        // An exit code of 0 is not enough: without an answer the write counts as failed, and the
        // parentheses stay empty because nothing was written to the error output.
        QTest::newRow("no answer") << u"exit 0"_s << u"需要管理员权限, 但是无法取得授权 ()"_s;
    }

    void noAuthorizationChangesNothing()
    {
        QFETCH(QString, script);
        QFETCH(QString, reason);
        Sandbox box;
        // The shell takes the place of both pkexec and the helper, so the script alone decides the
        // exit code and the output.
        Registry registry({box.odbcIni(), box.odbcinstIni(), box.store()},
                          platform::helperElevation({u"/bin/sh"_s, u"-c"_s, script}));
        const platform::Status s = registry.setString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\SALE1"_s, u"a"_s, u"b"_s);
        QCOMPARE(s.reason(), reason);
        QVERIFY(!s);
        // The file did not exist before, so a failed write must not even leave an empty one
        // behind.
        QVERIFY(!QFileInfo::exists(box.odbcIni()));

        // Reading the store through it fails for the same reason.
        QVERIFY(QDir().mkpath(box.path(u"unreadable"_s)));
        // The paths are given at construction, so the folder that cannot be read as a store needs
        // a second registry.
        Registry reader({box.odbcIni(), box.odbcinstIni(), box.path(u"unreadable"_s)},
                        platform::helperElevation({u"/bin/sh"_s, u"-c"_s, script}));
        QCOMPARE(reader.listSubkeys(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA"_s), std::nullopt);
        // listSubkeys gives nullopt for a missing key as well as for a failed read. unreadable()
        // tells the two apart: it holds the reason after a failure and nullopt for a key that is
        // just missing.
        QCOMPARE(reader.unreadable(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA"_s), std::optional<QString>(reason));
    }
};

QTEST_GUILESS_MAIN(TestMachineRegistry)
#include "tst_machine_registry.moc"
