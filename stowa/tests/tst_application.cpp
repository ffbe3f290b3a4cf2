/*
 * Takes the application object from construction through open() to destruction, and once through
 * the real event loop. Construction sets process-wide state (ODBCSEARCH, the application name, the
 * session global), open() brings up the window, and destruction clears the session global. Each
 * test makes its sandbox first, so that it outlives the application.
 */
#include "platform/odbc/session.h"
#include "stowa/application.h"
#include "stowa/globals.h"
#include "stowa/w_tethra.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QListView>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void startUp();
    void endsWhenTheWindowCloses();
};

void TestApplication::startUp()
{
    testsupport::Sandbox box;
    QVERIFY(box.writeFile(u"odbc/odbc.ini"_s, "[Sales]\nDatabaseName=SALES\nDatabaseFile=/data/sales.db\n"));
    // Both tests unset the variable at their end, as it would otherwise outlast the application.
    QVERIFY(qEnvironmentVariableIsEmpty("ODBCSEARCH"));
    {
        stowa::Application stowa;
        QCOMPARE(qgetenv("ODBCSEARCH"), QByteArray("ODBC_SYSTEM_DSN"));
        QCOMPARE(QCoreApplication::applicationName(), u"stowa"_s);
        QVERIFY(stowa::sqlca);
        QVERIFY(!stowa::sqlca->isConnected());
        QCOMPARE(stowa.window(), nullptr);

        stowa.open();
        QCOMPARE(stowa::gs_dir, QCoreApplication::applicationDirPath());
        QVERIFY(!stowa::gs_dir.endsWith(u'/'));
        QCOMPARE(stowa::gs_dbtype, u""_s);
        QVERIFY(stowa.window());
        QVERIFY(QTest::qWaitForWindowExposed(stowa.window()));
        QVERIFY(!stowa.window()->isModal());
        QCOMPARE(stowa.window()->windowTitle(), u"stowa"_s);
        QCOMPARE(stowa.window()->plb_1->model()->index(0, 0).data().toString(), u"SALES"_s);
    }
    // The inner block has ended, so the destructor has run.
    QVERIFY(!stowa::sqlca);
    qunsetenv("ODBCSEARCH");
}

void TestApplication::endsWhenTheWindowCloses()
{
    testsupport::Sandbox box;
    stowa::Application stowa;
    stowa.open();
    QVERIFY(QTest::qWaitForWindowExposed(stowa.window()));
    // Queued for the first turn of the loop: a quit requested before exec() would have no effect.
    QTimer::singleShot(0, stowa.window(), [&stowa] { stowa.window()->close(); });
    // Should the program keep running, this ends the loop with another code.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(7); });
    QCOMPARE(QApplication::exec(), 0);
    qunsetenv("ODBCSEARCH");
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
