#include "platform/odbc_keys.h"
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
    void commitLoadReportsOutcome();
};

void tst_RegistrationCommon::commitLoadReportsOutcome()
{
    testsupport::Sandbox box;
    platform::Registry registry;
    platform::RegistryBatch batch;
    batch.setString(platform::dataSourceKey(QStringLiteral("SALES")), QStringLiteral("DatabaseName"), QStringLiteral("SALES"));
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
