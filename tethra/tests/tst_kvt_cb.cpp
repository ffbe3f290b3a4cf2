/*
 * Checks the manager's push button: its look before anything is set, and that Enter clicks it
 * exactly once while it has the focus in a dialog. Each table row names a key and the clicks
 * expected, and a second button shows whether the key reached another.
 */
#include "tethra/kvt_cb.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using tethra::kvt_cb;

class TestKvtCb : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void enterClicksOnce_data();
    void enterClicksOnce();
};

void TestKvtCb::defaults()
{
    kvt_cb button;
    QCOMPARE(button.text(), u"none"_s);
    QCOMPARE(button.size(), QSize(56, 24));
    QCOMPARE(button.font().family(), u"Arial"_s);
    QCOMPARE(button.font().pointSize(), 10);
    QCOMPARE(button.font().weight(), QFont::Normal);
}

void TestKvtCb::enterClicksOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("clicks");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1;
    // Qt marks the keypad's Enter with this modifier, so a button that accepted only unmodified
    // keys would fail here.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << 0;
}

void TestKvtCb::enterClicksOnce()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, clicks);
    // In a dialog, where a default button could take Enter as well.
    QDialog dialog;
    // The dialog is the parent of both buttons and deletes them.
    auto *button = new kvt_cb(&dialog);
    auto *other = new kvt_cb(&dialog);
    // The buttons are 24 high by default, so 40 down keeps the two apart.
    other->move(0, 40);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QSignalSpy otherClicked(other, &QPushButton::clicked);
    dialog.show();
    // The focus set next takes effect only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    button->setFocus();
    QTest::keyClick(button, Qt::Key(key), modifiers);
    QCOMPARE(clicked.size(), clicks);
    QCOMPARE(otherClicked.size(), 0);
    // Escape closes a QDialog, so this is asked only for the keys that click.
    if (clicks) // Enter did not also accept the dialog
        QVERIFY(dialog.isVisible());
}

QTEST_MAIN(TestKvtCb)
#include "tst_kvt_cb.moc"
