/*
 * Checks the dialog that asks for a new connection name: the place, font and caption of its
 * controls, its window properties, and the name it returns for the ways of closing it. The tests
 * that need an answer call exec(), which blocks, so their input is queued beforehand with a zero
 * timer and runs inside the dialog's own event loop.
 */
#include "platform/settings.h"
#include "tests/support/accessible.h"
#include "tests/support/sandbox.h"
#include "tethra/kvt_cb.h"
#include "tethra/kvt_sle.h"
#include "tethra/w_newcon.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using tethra::w_newcon;

class TestWNewcon : public QObject
{
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void window();
    void answers_data();
    void answers();
    void keyboardOnly();
};

void TestWNewcon::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("pointSize");
    // Geometry is in pixels after conversion from the dialog's layout units. For cb_3, x 448 and
    // width 256 become 98 and 56, while y 380 and height 96 become 95 and 24, so the two
    // directions scale differently.
    QTest::newRow("p_1") << u"p_1"_s << u"QLabel"_s << u""_s << QRect(0, 1, 333, 40) << 9;
    QTest::newRow("st_1") << u"st_1"_s << u"QLabel"_s << u"新连接名:"_s << QRect(47, 58, 55, 18) << 9;
    QTest::newRow("sle_1") << u"sle_1"_s << u"tethra::kvt_sle"_s << u""_s << QRect(103, 56, 174, 22) << 12;
    QTest::newRow("cb_3") << u"cb_3"_s << u"tethra::kvt_cb"_s << u"确定"_s << QRect(98, 95, 56, 24) << 9;
    QTest::newRow("cb_4") << u"cb_4"_s << u"tethra::kvt_cb"_s << u"取消"_s << QRect(182, 95, 56, 24) << 9;
    QTest::newRow("gb_1") << u"gb_1"_s << u"QGroupBox"_s << u""_s << QRect(0, 127, 407, 12) << 10;
    QTest::newRow("shl_1") << u"shl_1"_s << u"QLabel"_s << u"科文软件"_s << QRect(16, 129, 76, 16) << 8;
    QTest::newRow("shl_2") << u"shl_2"_s << u"QLabel"_s << u"版权所有 (C) 科文软件, 保留所有权利."_s
                           << QRect(5, 145, 353, 16) << 8;
}

void TestWNewcon::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QFETCH(int, pointSize);
    testsupport::Sandbox box;
    platform::Settings settings(u"tethra"_s);
    w_newcon dialog(settings);
    auto *control = dialog.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(control->font().pointSize(), pointSize);
    QCOMPARE(control->font().family(), u"Arial"_s);
    // Captions are compared for labels and push buttons; for sle_1 and gb_1 the empty caption in
    // the table is just a filler.
    if (auto *label = qobject_cast<QLabel *>(control))
        QCOMPARE(label->text(), caption);
    if (auto *button = qobject_cast<QPushButton *>(control))
        QCOMPARE(button->text(), caption);
}

void TestWNewcon::window()
{
    testsupport::Sandbox box;
    platform::Settings settings(u"tethra"_s);
    w_newcon dialog(settings);
    dialog.show();
    // Without an active window QApplication::focusWidget() may be null, and the Tab steps below
    // depend on it.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.windowTitle(), u"新建连接"_s);
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.size(), QSize(336, 182));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    // QRect::center() rounds to whole pixels, so a window of even size can be slightly off; two
    // pixels are allowed.
    const QPoint offCentre = dialog.geometry().center() - dialog.screen()->availableGeometry().center();
    QVERIFY(offCentre.manhattanLength() <= 2);
    QVERIFY(dialog.p_1->hasScaledContents());
    QCOMPARE(dialog.p_1->frameShadow(), QFrame::Sunken);
    QCOMPARE(int(dialog.shl_1->alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignRight));
    QVERIFY(!dialog.sle_1->autoHScroll());
    QCOMPARE(testsupport::unnamedControls(&dialog), QStringList());
    QCOMPARE(testsupport::accessibleName(dialog.sle_1), u"新连接名"_s);

    // Three Tabs from the name field lead back to it, which shows that the two link labels are not
    // Tab stops.
    QStringList order{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{u"sle_1"_s, u"cb_3"_s, u"cb_4"_s, u"sle_1"_s}));
}

void TestWNewcon::answers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("name");
    QTest::newRow("OK") << u"Test"_s << u"cb_3"_s << u"Test"_s;
    // The name comes back untrimmed, and the next row shows that an empty one is accepted too. Its
    // result looks the same as that of Cancel.
    QTest::newRow("OK keeps blanks") << u"  Test "_s << u"cb_3"_s << u"  Test "_s;
    QTest::newRow("OK with nothing typed") << u""_s << u"cb_3"_s << u""_s;
    QTest::newRow("Cancel") << u"Test"_s << u"cb_4"_s << u""_s;
    QTest::newRow("close box") << u"Test"_s << u"close"_s << u""_s;
}

void TestWNewcon::answers()
{
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QString, name);
    testsupport::Sandbox box;
    platform::Settings settings(u"tethra"_s);
    w_newcon dialog(settings);
    // Capturing by reference works because exec() does not return until the lambda has closed the
    // dialog, so the locals are still alive.
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClicks(dialog.sle_1, typed);
        if (how == u"close")
            dialog.close();
        else
            QTest::mouseClick(dialog.findChild<QPushButton *>(how), Qt::LeftButton);
    });
    dialog.exec();
    QCOMPARE(dialog.connectionName(), name);
}

void TestWNewcon::keyboardOnly()
{
    testsupport::Sandbox box;
    platform::Settings settings(u"tethra"_s);
    w_newcon dialog(settings);
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClicks(QApplication::focusWidget(), u"ERP"_s);
        // The first Return moves from the field to the button without pressing it; the second one
        // presses it and ends exec().
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // to 确定
        QCOMPARE(QApplication::focusWidget(), dialog.cb_3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    dialog.exec();
    QCOMPARE(dialog.connectionName(), u"ERP"_s);
}

QTEST_MAIN(TestWNewcon)
#include "tst_w_newcon.moc"
