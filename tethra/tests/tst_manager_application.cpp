/*
 * Runs the manager application once from start to end: one stored profile, a modal main window,
 * and its closing by a button. Since open() returns only after the window has closed, the checks
 * on the open window are queued on a timer beforehand and leave their findings in a shared list,
 * which is compared afterwards.
 */
#include "platform/odbc/session.h"
#include "tests/support/sandbox.h"
#include "tethra/application.h"
#include "tethra/w_tethra.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestManagerApplication : public QObject
{
    Q_OBJECT

private slots:
    void startUpAndEnd();
};

void TestManagerApplication::startUpAndEnd()
{
    testsupport::Sandbox box;
    QVERIFY(box.writeFile(u"registry.reg"_s, "Windows Registry Editor Version 5.00\n\n"
                                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\Test2]\n"
                                              "\"Server_Type\"=\"SQL\"\n"));
    tethra::Application tethra;
    QCOMPARE(QCoreApplication::applicationName(), u"tethra"_s);
    QVERIFY(!tethra.sqlca().isConnected());
    QCOMPARE(tethra.sqlca().properties.dbms, QString());
    // The loader's restriction to system data sources is not the manager's.
    QVERIFY(qEnvironmentVariableIsEmpty("ODBCSEARCH"));

    QStringList seen;
    // A zero timer fires once an event loop runs, which here is the modal loop inside open().
    QTimer::singleShot(0, [&seen] {
        auto *window = qobject_cast<tethra::w_tethra *>(QApplication::activeModalWidget());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The profiles are asked for once the window is up.
        QTRY_COMPARE(window->plb_1->count(), 1);
        seen << window->windowTitle() << window->plb_1->item(0)->text();
        window->cb_7->click();
    });
    // Should the button not close it, the window goes anyway and the test fails.
    QTimer fallback;
    fallback.setSingleShot(true);
    connect(&fallback, &QTimer::timeout, [&seen] {
        // The extra entry makes the final comparison fail, so a window closed by the fallback
        // cannot pass for one closed by its button.
        seen << u"not closed by its button"_s;
        QApplication::activeModalWidget()->close();
    });
    fallback.start(10000);
    tethra.open();
    QCOMPARE(seen, (QStringList{u"tethra"_s, u"Test2"_s}));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

QTEST_MAIN(TestManagerApplication)
#include "tst_manager_application.moc"
