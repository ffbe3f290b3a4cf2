/*
 * Checks the look and the click behaviour of the picture button uo_pcb: its size, caption and
 * picture, the one-pixel shift of the picture while the button is held down, the keys that work
 * it, and the moment its clicked signal arrives. Each test builds a Fixture of its own, so no
 * state passes from one row to the next. Input goes to the inner button cb_1, and the effect is
 * read from the picture label p_1, the click count and the log. Clicks arrive as posted events, so
 * a test has to call runPosted before it can count them.
 */
#include "stowa/uo_pcb.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using stowa::uo_pcb;

namespace {

// A button in a shown window, with a picture of the given size drawn into the
// sandbox (none for an empty size); negative width: the object's own width.
struct Fixture
{
    explicit Fixture(const QString &caption = u"加载"_s, QSize picture = QSize(16, 16), int width = 306)
    {
        QString file;
        // With an empty size the file name stays empty, and uo_pcb is then expected to show no
        // picture and to leave the caption unindented.
        if (!picture.isEmpty()) {
            file = box.path(u"picture.png"_s);
            QImage image(picture, QImage::Format_ARGB32);
            image.fill(Qt::darkBlue);
            image.save(file);
        }
        host.resize(300, 120);
        button = width < 0 ? new uo_pcb(caption, file) : new uo_pcb(caption, file, width);
        // The host owns the button from here on and deletes it. Changing the parent also leaves a
        // widget hidden, hence the explicit show below.
        button->setParent(&host);
        button->move(20, 20);
        button->show();
        host.show();
        QObject::connect(button, &uo_pcb::clicked, [this] {
            ++clicks;
            log << u"instance"_s;
        });
    }

    // This lookup and the next go by object name and give null when there is no such child, so
    // construction verifies both before using them.
    QPushButton *cb_1() const { return button->findChild<QPushButton *>(u"cb_1"_s); }
    QLabel *p_1() const { return button->findChild<QLabel *>(u"p_1"_s); }
    QPoint picture() const { return p_1()->pos(); }

    // Declared before the host, so it is destroyed after it: the picture's folder outlives the
    // button.
    testsupport::Sandbox box;
    QWidget host;
    uo_pcb *button = nullptr;
    int clicks = 0;
    QStringList log;
};

// Builds the event by hand so that a test can say which buttons are held during the move. It is
// sent straight to the widget, so a position outside its rectangle still reaches it, as in a real
// drag. The button argument is NoButton because a move is not caused by a button; the held ones go
// in buttons.
void moveMouse(QWidget *widget, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Delivers what is already in the event queue and returns without waiting for more, which makes it
// the exact point where a posted click may run.
void runPosted()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TestUoPcb : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests through these slots and runs a function once for each row that its
    // namesake ending in _data adds.
    void construction_data();
    void construction();
    void mouse_data();
    void mouse();
    void keys_data();
    void keys();
    void clickIsPosted_data();
    void clickIsPosted();
    void focusGoesToTheButton();
};

void TestUoPcb::construction_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("pictureGeometry");
    QTest::addColumn<QSize>("size");

    // A picture puts six spaces before the caption to make room for itself; without one the text
    // is unchanged and the label is 0 by 0 at the same place. The width argument is not in pixels:
    // 306 gives 67 and 398 gives 87.
    QTest::newRow("加载 with a picture")
        << u"加载"_s << QSize(16, 16) << 306 << u"      加载"_s << QRect(7, 5, 16, 16) << QSize(67, 27);
    QTest::newRow("加载 without a picture")
        << u"加载"_s << QSize() << 306 << u"加载"_s << QRect(7, 5, 0, 0) << QSize(67, 27);
    QTest::newRow("picture keeps its own size")
        << u"选择加载"_s << QSize(24, 20) << 398 << u"      选择加载"_s << QRect(7, 5, 24, 20) << QSize(87, 27);
    QTest::newRow("the object's own width")
        << u"关闭"_s << QSize(16, 16) << -1 << u"      关闭"_s << QRect(7, 5, 16, 16) << QSize(76, 27);
    QTest::newRow("no caption, no picture") << u""_s << QSize() << 306 << u""_s << QRect(7, 5, 0, 0) << QSize(67, 27);
}

void TestUoPcb::construction()
{
    QFETCH(QString, caption);
    QFETCH(QSize, picture);
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(QRect, pictureGeometry);
    QFETCH(QSize, size);

    Fixture f(caption, picture, width);
    QVERIFY(f.cb_1());
    QVERIFY(f.p_1());
    QCOMPARE(f.cb_1()->text(), text);
    QCOMPARE(f.button->size(), size);
    QCOMPARE(f.cb_1()->geometry(), QRect(QPoint(0, 0), size));
    QCOMPARE(f.p_1()->geometry(), pictureGeometry);
    QCOMPARE(f.p_1()->pixmap().isNull(), picture.isEmpty());
    // The label lies over the button, so without this attribute a press on the picture would not
    // reach cb_1.
    QVERIFY(f.p_1()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestUoPcb::mouse_data()
{
    // Steps: "press" / "release" (left button at 30,13), "rightPress", "out",
    // "outRight", "outBelow" and "in" (moves with the left button held),
    // "hoverOut" and "hoverIn" (moves with no button held).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<QPoint>>("pictures"); // after each step

    const QPoint rest(7, 5);
    // One pixel right and down from rest, so the picture moves with the pressed button.
    const QPoint pressed(8, 6);
    QTest::newRow("press") << QStringList{u"press"_s} << QList<QPoint>{pressed};
    QTest::newRow("press, release") << QStringList{u"press"_s, u"release"_s} << QList<QPoint>{pressed, rest};
    QTest::newRow("drag out, in, release")
        << QStringList{u"press"_s, u"out"_s, u"in"_s, u"release"_s} << QList<QPoint>{pressed, rest, pressed, rest};
    QTest::newRow("drag out to the right and below")
        << QStringList{u"press"_s, u"outRight"_s, u"in"_s, u"outBelow"_s}
        << QList<QPoint>{pressed, rest, pressed, rest};
    QTest::newRow("release outside")
        << QStringList{u"press"_s, u"out"_s, u"release"_s} << QList<QPoint>{pressed, rest, rest};
    // A held left button alone must not move the picture: the press has to have started on this
    // button.
    QTest::newRow("held button before any press here")
        << QStringList{u"in"_s, u"out"_s, u"in"_s} << QList<QPoint>{rest, rest, rest};
    QTest::newRow("moves without a held button")
        << QStringList{u"press"_s, u"release"_s, u"hoverOut"_s, u"hoverIn"_s}
        << QList<QPoint>{pressed, rest, rest, rest};
    QTest::newRow("right button") << QStringList{u"rightPress"_s} << QList<QPoint>{rest};
}

void TestUoPcb::mouse()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<QPoint>, pictures);
    // The loop reads both lists with one index, so a row of unequal lengths has to stop here.
    QCOMPARE(steps.size(), pictures.size());

    Fixture f;
    QPushButton *cb_1 = f.cb_1();
    // Inside the 67 by 27 button and right of the picture, which ends before x = 23. The outside
    // points miss on one side each: x = -5 and x = 90 to the left and right, y = 40 below.
    const QPoint inside(30, 13);
    QCOMPARE(f.picture(), QPoint(7, 5));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        if (step == u"press")
            QTest::mousePress(cb_1, Qt::LeftButton, {}, inside);
        else if (step == u"release")
            QTest::mouseRelease(cb_1, Qt::LeftButton, {}, inside);
        else if (step == u"rightPress")
            QTest::mousePress(cb_1, Qt::RightButton, {}, inside);
        else if (step == u"out")
            moveMouse(cb_1, QPoint(-5, 13), Qt::LeftButton);
        else if (step == u"outRight")
            moveMouse(cb_1, QPoint(90, 13), Qt::LeftButton);
        else if (step == u"outBelow")
            moveMouse(cb_1, QPoint(30, 40), Qt::LeftButton);
        else if (step == u"in")
            moveMouse(cb_1, inside, Qt::LeftButton);
        else if (step == u"hoverOut")
            moveMouse(cb_1, QPoint(-5, 13), Qt::NoButton);
        else if (step == u"hoverIn")
            moveMouse(cb_1, inside, Qt::NoButton);
        else
            QFAIL(qPrintable(u"unknown step "_s + step));
        QCOMPARE(f.picture(), pictures.at(i));
    }
}

void TestUoPcb::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("pictureWhileDown");
    QTest::addColumn<int>("clicks");

    QTest::newRow("Enter") << int(Qt::Key_Return) << QPoint(7, 5) << 1;
    QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter) << QPoint(7, 5) << 1;
    // Space holds the button down until it is released, so the picture shifts; the Enter keys
    // click without that.
    QTest::newRow("space") << int(Qt::Key_Space) << QPoint(8, 6) << 1;
    QTest::newRow("a letter") << int(Qt::Key_A) << QPoint(7, 5) << 0;
    QTest::newRow("escape") << int(Qt::Key_Escape) << QPoint(7, 5) << 0;
}

void TestUoPcb::keys()
{
    QFETCH(int, key);
    QFETCH(QPoint, pictureWhileDown);
    QFETCH(int, clicks);

    Fixture f;
    QTest::keyPress(f.cb_1(), Qt::Key(key));
    QCOMPARE(f.picture(), pictureWhileDown);
    QTest::keyRelease(f.cb_1(), Qt::Key(key));
    QCOMPARE(f.picture(), QPoint(7, 5));
    // The click is still in the queue after the key is released, so counting before this would
    // give 0.
    runPosted();
    QCOMPARE(f.clicks, clicks);
}

void TestUoPcb::clickIsPosted_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse") << u"mouse"_s;
    QTest::newRow("Enter") << u"Enter"_s;
    QTest::newRow("space") << u"space"_s;
}

void TestUoPcb::clickIsPosted()
{
    QFETCH(QString, how);

    Fixture f;
    QObject::connect(f.cb_1(), &QPushButton::clicked, [&f] {
        f.log << u"button handler begins"_s;
        // Nothing here processes events, so a posted click cannot run yet.
        f.log << u"button handler returns"_s;
    });
    if (how == u"mouse") {
        QTest::mouseClick(f.cb_1(), Qt::LeftButton, {}, QPoint(30, 13));
    } else if (how == u"Enter") {
        QTest::keyClick(f.cb_1(), Qt::Key_Return);
    } else {
        QTest::keyClick(f.cb_1(), Qt::Key_Space);
    }
    // The button's own handlers have finished by now, yet the click must not have been delivered.
    QCOMPARE(f.clicks, 0);
    runPosted();
    QCOMPARE(f.clicks, 1);
    QCOMPARE(f.log, (QStringList{u"button handler begins"_s, u"button handler returns"_s, u"instance"_s}));
    // A second delivery must find nothing left: one click gives one signal.
    runPosted();
    QCOMPARE(f.clicks, 1);
}

void TestUoPcb::focusGoesToTheButton()
{
    Fixture f;
    // Without an active window the application has no focus widget, and the comparison below would
    // see null.
    f.host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.host));
    f.button->setFocus();
    QCOMPARE(QApplication::focusWidget(), f.cb_1());
    QCOMPARE(f.cb_1()->font().family(), u"Arial"_s);
    QCOMPARE(f.cb_1()->font().pointSize(), 9);
}

// The include below brings in the generated meta-object code, which is needed here because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestUoPcb)
#include "tst_uo_pcb.moc"
