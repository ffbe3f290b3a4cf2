#include "platform/registry.h"
#include "stowa/registration_common.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>

using Box = testsupport::ScriptedDialogs::Box;
using Icon = platform::Dialogs::Icon;

class tst_RegistrationCommon : public QObject
{
    Q_OBJECT

private slots:
    void platformFileName_data();
    void platformFileName();
    void commandLineQuotesBlanks_data();
    void commandLineQuotesBlanks();
    void refusedNamesAreExplained_data();
    void refusedNamesAreExplained();
    void commitLoadReportsOutcome();
};

void tst_RegistrationCommon::platformFileName_data()
{
    QTest::addColumn<QString>("windows");
    QTest::addColumn<QString>("linux");
    QTest::newRow("driver") << "dbodbc9.dll" << "libdbodbc9.so";
    QTest::newRow("engine") << "rteng9.exe" << "rteng9";
    QTest::newRow("mixed case") << "OdbcFb.DLL" << "libOdbcFb.so";
    QTest::newRow("other file") << "fbclient.so" << "fbclient.so";
}

void tst_RegistrationCommon::platformFileName()
{
    QFETCH(QString, windows);
    QFETCH(QString, linux);
    QCOMPARE(stowa::platformFileName(windows), linux);
    QCOMPARE(stowa::platformFile(QStringLiteral("/opt/norvix"), windows), QStringLiteral("/opt/norvix/") + linux);
}

void tst_RegistrationCommon::commandLineQuotesBlanks_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << "/opt/norvix/rteng9" << "/opt/norvix/rteng9 -qi";
    QTest::newRow("blank") << "/opt/my tools/rteng9" << "\"/opt/my tools/rteng9\" -qi";
}

void tst_RegistrationCommon::commandLineQuotesBlanks()
{
    QFETCH(QString, program);
    QFETCH(QString, line);
    QCOMPARE(stowa::commandLine(program, QStringLiteral(" -qi")), line);
}

void tst_RegistrationCommon::refusedNamesAreExplained_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "SALES" << true;
    QTest::newRow("32 characters") << QString(32, QLatin1Char('S')) << true;
    QTest::newRow("Chinese") << "销售2016" << true;
    QTest::newRow("33 characters") << QString(33, QLatin1Char('S')) << false;
    QTest::newRow("semicolon") << "SA;LES" << false;
    QTest::newRow("backslash") << "SA\\LES" << false;
    QTest::newRow("brace") << "SA{LES" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_RegistrationCommon::refusedNamesAreExplained()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    testsupport::ScriptedDialogs dialogs;
    if (!accepted)
        dialogs.answerBox(1);
    QCOMPARE(stowa::acceptDataSourceName(dialogs, name), accepted);
    if (accepted) {
        QVERIFY(dialogs.boxes().isEmpty());
        return;
    }
    QCOMPARE(dialogs.boxes().size(), 1);
    const Box box = dialogs.boxes().front();
    QCOMPARE(box.title, QStringLiteral("提示"));
    QCOMPARE(box.icon, Icon::StopSign);
    QVERIFY2(box.text.startsWith(QStringLiteral("数据源名称 \"") + name + QStringLiteral("\" 无效")), qPrintable(box.text));
}

void tst_RegistrationCommon::commitLoadReportsOutcome()
{
    testsupport::Sandbox box;
    platform::Registry registry;
    platform::RegistryBatch batch;
    batch.setString(stowa::dataSourceKey(QStringLiteral("SALES")), QStringLiteral("DatabaseName"), QStringLiteral("SALES"));
    testsupport::ScriptedDialogs dialogs;
    dialogs.answerBox(1);
    QVERIFY(stowa::commitLoad(registry, dialogs, batch, QStringLiteral("SALES")));
    QCOMPARE(dialogs.boxes().back(), (Box{QStringLiteral("提示"), QStringLiteral("数据库 SALES 加载成功."), Icon::Information,
                                          platform::Dialogs::Buttons::Ok}));
    QCOMPARE(registry.getString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\sales"), QStringLiteral("DatabaseName")),
             std::optional<QString>(QStringLiteral("SALES")));

    // odbc.ini replaced by a folder: the failure and its reason, no success.
    QVERIFY(QFile::remove(box.odbcIni()));
    QVERIFY(QDir().mkpath(box.odbcIni()));
    dialogs.answerBox(1);
    QVERIFY(!stowa::commitLoad(registry, dialogs, batch, QStringLiteral("SALES")));
    const Box failed = dialogs.boxes().back();
    QCOMPARE(dialogs.boxes().size(), 2);
    QCOMPARE(failed.icon, Icon::StopSign);
    QVERIFY2(failed.text.startsWith(QStringLiteral("数据库 SALES 加载失败: ")), qPrintable(failed.text));
    QVERIFY2(failed.text.contains(box.odbcIni()), qPrintable(failed.text));
}

QTEST_GUILESS_MAIN(tst_RegistrationCommon)
#include "tst_registration_common.moc"
