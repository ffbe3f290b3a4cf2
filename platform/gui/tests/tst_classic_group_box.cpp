#include "platform/gui/widgets.h"

#include <QGroupBox>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QRect frameOf(QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.fontMetrics = box->fontMetrics();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, box);
}

// The rows of a picture with navy ink.
QList<int> navyRows(const QImage &picture)
{
    QList<int> rows;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.blue() > c.red() + 40) {
                rows << y;
                break;
            }
        }
    return rows;
}

QList<int> captionRows(QGroupBox *box)
{
    return navyRows(box->grab().toImage());
}

// How many rows of ink the caption has when nothing clips it. Drawn on the box's own
// background, so that the faintest edge pixels blend exactly as in the box itself.
int unclippedCaptionHeight(QGroupBox *box)
{
    QImage picture(box->size() * 2, QImage::Format_RGB32);
    picture.fill(box->palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.setFont(box->font());
    painter.setPen(QColor(0, 0, 128));
    painter.drawText(QPoint(10, box->height()), box->title());
    painter.end();
    const QList<int> rows = navyRows(picture);
    return rows.isEmpty() ? 0 : rows.last() - rows.first() + 1;
}

} // namespace

class TestClassicGroupBox : public QObject
{
    Q_OBJECT

private slots:
    void captionIsWholeOnItsLine_data();
    void captionIsWholeOnItsLine();
    void withoutCaptionARuleAlongTheTop();
};

void TestClassicGroupBox::captionIsWholeOnItsLine_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("points");
    QTest::newRow("Chinese, 8 pt") << u" 连接测试结果 "_s << 8;
    QTest::newRow("Chinese, 9 pt") << u" 文件名称 "_s << 9;
    QTest::newRow("Latin, 10 pt") << u" Result "_s << 10;
}

void TestClassicGroupBox::captionIsWholeOnItsLine()
{
    QFETCH(QString, caption);
    QFETCH(int, points);
    QWidget window;
    window.resize(400, 200);
    QGroupBox *box = platform::groupBox(&window, u"gb"_s, caption, points, 0, 40, 1216, 224);
    const QColor navy(0, 0, 128);
    platform::setColor(box, QPalette::WindowText, navy);
    platform::setColor(box, QPalette::Text, navy);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<int> rows = captionRows(box);
    QVERIFY(!rows.isEmpty());
    const int top = rows.first();
    QVERIFY2(top > 0, qPrintable(QString::number(top))); // ink, and none on the edge
    const QRect frame = frameOf(box);
    QVERIFY(frame.top() > top); // the line runs through the caption
    // Nothing cut below either, whichever font the glyphs come from.
    QCOMPARE(rows.last() - top + 1, unclippedCaptionHeight(box));
}

void TestClassicGroupBox::withoutCaptionARuleAlongTheTop()
{
    QWidget window;
    QGroupBox *rule = platform::groupBox(&window, u"gb_1"_s, QString(), 10, 0, 1408, 1861, 48);
    QCOMPARE(frameOf(rule), QRect(0, 0, rule->width(), 2));
}

QTEST_MAIN(TestClassicGroupBox)
#include "tst_classic_group_box.moc"
