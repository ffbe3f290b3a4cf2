/*
 * Checks stowa::commitLoad, which writes a batch of registry values to odbc.ini and tells the user
 * how it went. One case follows a successful write and then a failed one. The other runs a table
 * of data source names against a fixed odbc.ini and compares the boxes shown and the file left
 * behind. The button answers have to be queued before the call that shows the boxes.
 */
#include "platform/registry/odbc_keys.h"
#include "platform/registry/registry.h"
#include "stowa/registration_common.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>

using Box = testsupport::ScriptedDialogs::Box;
using Icon = platform::Dialogs::Icon;
using namespace Qt::StringLiterals;

class tst_RegistrationCommon : public QObject
{
    Q_OBJECT

private slots:
    void commitLoadReportsOutcome();
    void anotherProgramsDataSourceIsAskedFor_data();
    void anotherProgramsDataSourceIsAskedFor();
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
    // Written as SALES and read back as sales: the lookup must ignore the case of the key.
    QCOMPARE(registry.getString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\sales"), QStringLiteral("DatabaseName")),
             std::optional<QString>(QStringLiteral("SALES")));

    // odbc.ini replaced by a folder: the failure and its reason, no success.
    QVERIFY(QFile::remove(box.odbcIni()));
    // A folder cannot be opened for writing, not even by root, so the write fails whoever runs the
    // test.
    QVERIFY(QDir().mkpath(box.odbcIni()));
    dialogs.answerBox(1);
    QVERIFY(!stowa::commitLoad(registry, dialogs, batch, QStringLiteral("SALES")));
    const Box failed = dialogs.boxes().back();
    // One success box and one failure box: neither call asked a question first.
    QCOMPARE(dialogs.boxes().size(), 2);
    QCOMPARE(failed.icon, Icon::StopSign);
    QVERIFY2(failed.text.startsWith(QStringLiteral("数据库 SALES 加载失败: ")), qPrintable(failed.text));
    QVERIFY2(failed.text.contains(box.odbcIni()), qPrintable(failed.text));
}

void tst_RegistrationCommon::anotherProgramsDataSourceIsAskedFor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer"); // 0: no question expected
    QTest::addColumn<bool>("written");
    QTest::newRow("another program's, No") << u"Reports"_s << 2 << false;
    QTest::newRow("another program's, other case, Yes") << u"REPORTS"_s << 1 << true;
    // A DatabaseName alone does not make the entry the loader's own: it has to match the data
    // source's name, and erpdb is not erp.
    QTest::newRow("another tool's, with a DatabaseName of its own, No") << u"erp"_s << 2 << false;
    QTest::newRow("another tool's, with a DatabaseName of its own, Yes") << u"ERP"_s << 1 << true;
    QTest::newRow("another tool's, with a dbTYPE") << u"ledger"_s << 2 << false;
    QTest::newRow("the loader's own") << u"SALES"_s << 0 << true;
    QTest::newRow("the loader's own, other ASCII case") << u"Sales"_s << 0 << true;
    QTest::newRow("the loader's own, full-width name") << u"ｓａｌｅ"_s << 0 << true;
    // ｒｅｐ and ＲＥＰ differ in case outside ASCII, which does not count as a match, so the question
    // is expected.
    QTest::newRow("DatabaseName equal only in Unicode case") << u"ｒｅｐ"_s << 2 << false;
    QTest::newRow("new") << u"NEW"_s << 0 << true;
}

void tst_RegistrationCommon::anotherProgramsDataSourceIsAskedFor()
{
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(bool, written);
    testsupport::Sandbox box;
    // The sections cover the ways to judge an owner: no DatabaseName (reports, ledger), a
    // different one (erp), and one equal to the section's name (SALES, ｓａｌｅ).
    const QByteArray before = "[reports]\nDriver=SQLite3\nDatabase=/srv/reports.db\n\n[SALES]\nDatabaseName=SALES\n\n"
                              "[erp]\nDriver=/opt/other/libother.so\nDatabaseName=erpdb\nServer=db1\n\n"
                              "[ledger]\nDriver=SQLite3\ndbTYPE=DB\n\n"
                              "[ｓａｌｅ]\nDatabaseName=ｓａｌｅ\n\n[ｒｅｐ]\nDatabaseName=ＲＥＰ\n";
    QVERIFY(box.writeFile(u"odbc/odbc.ini"_s, before));
    platform::Registry registry;
    platform::RegistryBatch batch;
    batch.setString(platform::dataSourceKey(name), u"DatabaseFile"_s, u"/data/new.db"_s);
    testsupport::ScriptedDialogs dialogs;
    // Answers are queued in the order of the boxes: the question first, then the success box. For
    // ERP that is 1 (Yes) and 1 (Ok); for erp just 2 (No), since nothing follows a refusal.
    if (answer)
        dialogs.answerBox(answer);
    if (written)
        dialogs.answerBox(1);
    QCOMPARE(stowa::commitLoad(registry, dialogs, batch, name), written);
    QList<Box> expected;
    if (answer)
        expected << Box{u"提示"_s, u"数据源 "_s + name + u" 是其他程序的数据源, 不是本程序加载的. 是否仍要加载到它?"_s,
                        Icon::Question, platform::Dialogs::Buttons::YesNo};
    if (written)
        expected << Box{u"提示"_s, u"数据库 "_s + name + u" 加载成功."_s, Icon::Information, platform::Dialogs::Buttons::Ok};
    QCOMPARE(dialogs.boxes(), expected);
    // A refusal must leave the file byte for byte as it was, and a load must change it.
    QCOMPARE(box.readFile(u"odbc/odbc.ini"_s) == before, !written);
}

QTEST_GUILESS_MAIN(tst_RegistrationCommon)
#include "tst_registration_common.moc"
