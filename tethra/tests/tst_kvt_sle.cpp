/*
 * Exercises a single-line text field through simulated keys and mouse clicks: its look when new,
 * where Enter sends the focus, what a focus change selects, and when typed text is refused. Apart
 * from the defaults check, the cases build a fresh three-field form and show it before they touch
 * the focus. Functions ending in _data fill a table of rows, and the test of the same name runs
 * once per row, fetching its columns by name.
 */
#include "tethra/kvt_sle.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using tethra::kvt_sle;

namespace {

// Three fields in a window, in tab order: a, the password field b, then c.
struct Form
{
    Form()
    {
        for (kvt_sle *field : {a, b, c})
            field->setObjectName(field == a ? u"a"_s : field == b ? u"b"_s : u"c"_s);
        b->setEchoMode(QLineEdit::Password);
        b->move(0, 30);
        c->move(0, 60);
        window.resize(200, 100);
    }

    // Gives false when the window does not become active in time. Callers check it first, because
    // focusWidget() is null while no window of the application is active.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    static QString focused() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

    // Must stay declared before the fields: members are initialised in declaration order and the
    // fields take its address as their parent. As parent it also deletes them.
    QWidget window;
    kvt_sle *a = new kvt_sle(&window);
    kvt_sle *b = new kvt_sle(&window);
    kvt_sle *c = new kvt_sle(&window);
};

} // namespace

class TestKvtSle : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void enterMovesAsTab_data();
    void enterMovesAsTab();
    void otherKeysStay();
    void focusSelectsAll_data();
    void focusSelectsAll();
    void emptyFieldSelectsNothing();
    void textBeyondTheWidthIsRefused_data();
    void textBeyondTheWidthIsRefused();
};

void TestKvtSle::defaults()
{
    kvt_sle field;
    QCOMPARE(field.size(), QSize(54, 23));
    QCOMPARE(field.font().family(), u"Arial"_s);
    QCOMPARE(field.font().pointSize(), 12);
    QCOMPARE(field.font().weight(), QFont::Normal);
    QVERIFY(field.hasFrame());
    QCOMPARE(field.text(), QString());
    QVERIFY(!field.autoHScroll());
}

void TestKvtSle::enterMovesAsTab_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << u"a"_s << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << u"a"_s << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Shift+Return") << u"a"_s << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Return") << u"a"_s << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("password field") << u"b"_s << int(Qt::Key_Return) << Qt::KeyboardModifiers();
}

void TestKvtSle::enterMovesAsTab()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Form form;
    QVERIFY(form.show());
    kvt_sle *field = form.window.findChild<kvt_sle *>(from);
    field->setText(u"abc"_s);

    // Where Tab goes from here is where Enter must go.
    field->setFocus();
    // The target is measured and not written down, so one test body serves both starting points:
    // from a Tab gives b, from b it gives c.
    QTest::keyClick(field, Qt::Key_Tab);
    const QString byTab = Form::focused();
    // Without this check, a Tab that went nowhere would let an Enter that does nothing pass as
    // well.
    QVERIFY(byTab != from);

    field->setFocus();
    QTest::keyClick(field, Qt::Key(key), modifiers);
    QCOMPARE(Form::focused(), byTab);
    QCOMPARE(field->text(), u"abc"_s);
}

void TestKvtSle::otherKeysStay()
{
    Form form;
    QVERIFY(form.show());
    form.a->setText(u"abc"_s);
    form.a->setFocus();
    QTest::keyClick(form.a, Qt::Key_Escape);
    QCOMPARE(Form::focused(), u"a"_s);
    QCOMPARE(form.a->text(), u"abc"_s);
}

void TestKvtSle::focusSelectsAll_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Tab") << u"tab"_s;
    QTest::newRow("mouse") << u"mouse"_s;
    QTest::newRow("program") << u"program"_s;
}

void TestKvtSle::focusSelectsAll()
{
    QFETCH(QString, how);
    Form form;
    QVERIFY(form.show());
    form.b->setEchoMode(QLineEdit::Normal);
    form.b->setText(u"abc"_s);
    form.a->setFocus();
    if (how == u"tab")
        QTest::keyClick(form.a, Qt::Key_Tab);
    else if (how == u"mouse")
        QTest::mouseClick(form.b, Qt::LeftButton, {}, QPoint(5, form.b->height() / 2));
    else
        form.b->setFocus();
    QCOMPARE(Form::focused(), u"b"_s);
    QCOMPARE(form.b->selectedText(), u"abc"_s);
    // Typing replaces a selection, so "abc" becomes "x". Had only the cursor moved into the field,
    // the old letters would still be there beside the new one.
    QTest::keyClick(form.b, Qt::Key_X);
    QCOMPARE(form.b->text(), u"x"_s);
}

void TestKvtSle::emptyFieldSelectsNothing()
{
    Form form;
    QVERIFY(form.show());
    form.a->setFocus();
    QTest::keyClick(form.a, Qt::Key_Tab);
    QCOMPARE(Form::focused(), u"b"_s);
    QVERIFY(!form.b->hasSelectedText());
    QCOMPARE(form.b->cursorPosition(), 0);
}

void TestKvtSle::textBeyondTheWidthIsRefused_data()
{
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<bool>("password");
    QTest::newRow("plain") << false << false;
    QTest::newRow("password") << false << true;
    QTest::newRow("scrolling") << true << false;
}

void TestKvtSle::textBeyondTheWidthIsRefused()
{
    QFETCH(bool, scrolls);
    QFETCH(bool, password);
    Form form;
    QVERIFY(form.show());
    form.a->setAutoHScroll(scrolls);
    if (password)
        form.a->setEchoMode(QLineEdit::Password);
    form.a->setFocus();
    // Sixty wide letters cannot fit in a field 54 pixels across, so the row without scrolling is
    // sure to reach the limit.
    const QString typed(60, u'W');
    // What the field beeps at.
    const QSignalSpy refused(form.a, &QLineEdit::inputRejected);
    QTest::keyClicks(form.a, typed);
    if (scrolls) {
        QCOMPARE(form.a->text(), typed);
        QCOMPARE(refused.count(), 0);
        return;
    }
    const QString kept = form.a->text();
    QVERIFY(!kept.isEmpty());
    QVERIFY(kept.size() < typed.size());
    // One signal for each refused key: if 4 letters were kept, 56 signals must have come.
    QCOMPARE(refused.count(), typed.size() - kept.size());
    QVERIFY(form.a->fits(kept));
    // Together with the line before, this pins the limit exactly: what was kept fits, and one
    // letter more does not.
    QVERIFY(!form.a->fits(kept + u'W'));
    // Pasting past the width is refused as a whole.
    form.a->clear();
    // insert() brings all sixty letters in one edit, as a paste does. The field was emptied first,
    // so an empty result shows that not even the part that would fit was taken.
    form.a->insert(typed);
    QCOMPARE(form.a->text(), QString());
}

// Supplies main() with a QApplication. The include after it is needed because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestKvtSle)
#include "tst_kvt_sle.moc"
