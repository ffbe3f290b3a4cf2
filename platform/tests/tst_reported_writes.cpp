/*
 * Checks what the user is told when a data source name or a registry write is refused, and that
 * nothing is shown when it is accepted. ScriptedDialogs stands in for real message boxes: a test
 * queues an answer, makes the call, then inspects the recorded boxes. The answer has to be queued
 * before the call, because the box is answered while the call runs. The commit test also uses a
 * Sandbox, so that its writes go to files of its own.
 */
#include "platform/registry/odbc_keys.h"
#include "platform/registry/registry.h"
#include "platform/reported_writes.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>

using Box = testsupport::ScriptedDialogs::Box;
using Icon = platform::Dialogs::Icon;

class tst_ReportedWrites : public QObject
{
    Q_OBJECT

private slots:
    void keys();
    void refusedNamesAreExplained_data();
    void refusedNamesAreExplained();
    void reservedNamesAreExplained_data();
    void reservedNamesAreExplained();
    void commitReportsFailureOnly();
};

void tst_ReportedWrites::keys()
{
    QCOMPARE(platform::dataSourceKey(QStringLiteral("SALES")),
             QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\SALES"));
    // An empty name is not refused here: it gives the root with a trailing backslash. Callers that
    // need a real name have to check it first.
    QCOMPARE(platform::dataSourceKey(QString()), QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\"));
    QCOMPARE(platform::driverKey(QStringLiteral("ODBC Drivers")),
             QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers"));
}

void tst_ReportedWrites::refusedNamesAreExplained_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "SALES" << true;
    QTest::newRow("32 characters") << QString(32, QLatin1Char('S')) << true;
    QTest::newRow("Chinese") << "销售2016" << true;
    // The limit of 32 counts UTF-8 bytes, not characters, and these characters take three bytes
    // each: ten make 30 and pass, eleven make 33 and fail.
    QTest::newRow("10 Chinese characters, 30 bytes") << "销售数据库二零一六年" << true;
    QTest::newRow("11 Chinese characters, 33 bytes") << "销售数据库二零一六年度" << false;
    QTest::newRow("33 characters") << QString(33, QLatin1Char('S')) << false;
    QTest::newRow("semicolon") << "SA;LES" << false;
    QTest::newRow("backslash") << "SA\\LES" << false;
    QTest::newRow("brace") << "SA{LES" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_ReportedWrites::refusedNamesAreExplained()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    testsupport::ScriptedDialogs dialogs;
    // An answer is queued only where a box is expected. Accepted names are checked to show none.
    if (!accepted)
        dialogs.answerBox(1);
    QCOMPARE(platform::acceptDataSourceName(dialogs, name), accepted);
    if (accepted) {
        QVERIFY(dialogs.boxes().isEmpty());
        return;
    }
    QCOMPARE(dialogs.boxes().size(), 1);
    const Box box = dialogs.boxes().front();
    QCOMPARE(box.title, QStringLiteral("提示"));
    QCOMPARE(box.icon, Icon::StopSign);
    // The name must appear in the message exactly as typed, so the user can see which character or
    // length was refused.
    QCOMPARE(box.text, QStringLiteral("数据源名称 \"") + name
                           + QStringLiteral("\" 无效: 须为1到32个字节(约10个汉字), 首尾不能有空格, 且不能包含 [ ] { } ( ) , ; ? * = ! @ \\ 等字符."));
}

// These names satisfy the rules on length and characters, so they need a check and a message of
// their own. The rows in other letter cases show that the comparison ignores case.
void tst_ReportedWrites::reservedNamesAreExplained_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("the list of data sources") << "ODBC Data Sources";
    QTest::newRow("the list, in another case") << "odbc data SOURCES";
    QTest::newRow("the default data source") << "Default";
    QTest::newRow("the default, in capitals") << "DEFAULT";
}

void tst_ReportedWrites::reservedNamesAreExplained()
{
    QFETCH(QString, name);
    testsupport::ScriptedDialogs dialogs;
    dialogs.answerBox(1);
    QVERIFY(!platform::acceptDataSourceName(dialogs, name));
    // Comparing the whole list checks title, text and icon together, and also that only one box
    // appeared.
    QCOMPARE(dialogs.boxes(),
             (QList<Box>{{QStringLiteral("提示"),
                          QStringLiteral("数据源名称 \"") + name + QStringLiteral("\" 无效: \"ODBC Data Sources\" 和 \"Default\" 是 ODBC 保留的名称."),
                          Icon::StopSign}}));
}

void tst_ReportedWrites::commitReportsFailureOnly()
{
    testsupport::Sandbox box;
    platform::Registry registry;
    platform::RegistryBatch batch;
    batch.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\SALES"), QStringLiteral("DatabaseName"),
                    QStringLiteral("SALES"));
    testsupport::ScriptedDialogs dialogs;
    QVERIFY(platform::commitReported(registry, dialogs, batch, QStringLiteral("写入失败: ")));
    QVERIFY(dialogs.boxes().isEmpty());
    // Written as SALES and read back as sales: key names are found regardless of case, while the
    // value keeps its own.
    QCOMPARE(registry.getString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\sales"), QStringLiteral("DatabaseName")),
             std::optional<QString>(QStringLiteral("SALES")));

    // odbc.ini replaced by a folder: the failure and its reason.
    QVERIFY(QFile::remove(box.odbcIni()));
    // A folder at the file's path makes the commit fail even for root, whom file permissions would
    // not stop.
    QVERIFY(QDir().mkpath(box.odbcIni()));
    dialogs.answerBox(1);
    QVERIFY(!platform::commitReported(registry, dialogs, batch, QStringLiteral("写入失败: ")));
    QCOMPARE(dialogs.boxes().size(), 1);
    const Box failed = dialogs.boxes().back();
    QCOMPARE(failed.title, QStringLiteral("提示"));
    QCOMPARE(failed.icon, Icon::StopSign);
    QVERIFY2(failed.text.startsWith(QStringLiteral("写入失败: ")), qPrintable(failed.text));
    // The caller's prefix comes first and the reason after it; the reason must name the file, so
    // that the user knows where to look.
    QVERIFY2(failed.text.contains(box.odbcIni()), qPrintable(failed.text));
}

QTEST_GUILESS_MAIN(tst_ReportedWrites)
#include "tst_reported_writes.moc"
