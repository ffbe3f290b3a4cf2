/*
 * Builds a fixed-size modal window in which SQL is loaded from a file or typed, and runs it as one
 * text. cb_3 fills mle_1 and shows the path in st_2, cb_4 switches mle_1 between read-only and
 * editable, and cb_1 executes what mle_1 holds and writes the session's code and error text to
 * mle_2. Session and dialogs are held by reference and must outlive the window.
 */
#include "sqlconsole/w_dosql.h"

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/gui/classic_group_box.h"
#include "platform/gui/widgets.h"
#include "platform/odbc/session.h"
#include "sqlconsole/console_report.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using platform::place;
using platform::setColor;

namespace sqlconsole {

namespace {

// The four buttons differ in name, caption and x; the numbers are layout units, so 256 x 96
// becomes 56 x 24 pixels.
QPushButton *button(QWidget *window, const QString &name, const QString &caption, int x)
{
    auto *b = place<QPushButton>(window, name, x, 28, 256, 96);
    b->setText(caption);
    // Enter must not run or close anything by itself: only a click does.
    b->setAutoDefault(false);
    return b;
}

// Both editors start read-only; cb_4_clicked unlocks mle_1 alone.
QPlainTextEdit *editor(QWidget *window, const QString &name, int y, int height)
{
    auto *e = place<QPlainTextEdit>(window, name, 9, y, 2030, height);
    e->setReadOnly(true);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return e;
}

} // namespace

// Children are created in the header's member order, which is also their stacking order: st_2
// comes after gb_1 and so lies on top of it.
w_dosql::w_dosql(platform::Session &session, platform::Dialogs &dialogs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_session(session)
    , m_dialogs(dialogs)
    , cb_3(button(this, u"cb_3"_s, u"打开"_s, 73))
    , cb_1(button(this, u"cb_1"_s, u"运行"_s, 361))
    , cb_4(button(this, u"cb_4"_s, u"允许"_s, 649))
    , cb_2(button(this, u"cb_2"_s, u"关闭"_s, 937))
    , gb_1(place<QGroupBox>(this, u"gb_1"_s, 27, 156, 2021, 152))
    , st_2(place<QLabel>(this, u"st_2"_s, 78, 220, 1943, 64))
    , mle_1(editor(this, u"mle_1"_s, 332, 1032))
    , mle_2(editor(this, u"mle_2"_s, 1388, 228))
{
    setWindowTitle(u"SQL处理器"_s);
    setModal(true);
    setFont(platform::arial(9));
    platform::useButtonFace(this);
    // Read after useButtonFace, so that st_2 and mle_2 get the colour the window now has.
    const QColor buttonFace = palette().color(QPalette::Window);

    gb_1->setTitle(u" 文件名称 "_s);
    // The layout puts st_2 where Fusion draws the frame's top line; the
    // classic style runs that line through the caption, as the layout expects.
    platform::useClassicFrame(gb_1);
    // Styles draw the title in either role.
    const QColor darkGreen(0, 128, 0);
    setColor(gb_1, QPalette::WindowText, darkGreen);
    setColor(gb_1, QPalette::Text, darkGreen);

    st_2->setTextFormat(Qt::PlainText);
    st_2->setAutoFillBackground(true);
    setColor(st_2, QPalette::Window, buttonFace);
    setColor(st_2, QPalette::WindowText, palette().color(QPalette::WindowText));

    setColor(mle_2, QPalette::Base, buttonFace);

    // Each call places its second control right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(cb_1, mle_1);
    setTabOrder(mle_1, cb_4);
    setTabOrder(cb_4, cb_2);
    setTabOrder(cb_2, mle_2);
    setTabOrder(mle_2, cb_3);
    // The first control in tab order has the focus when the window opens.
    cb_1->setFocus();

    connect(cb_1, &QPushButton::clicked, this, &w_dosql::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &w_dosql::close);
    connect(cb_3, &QPushButton::clicked, this, &w_dosql::cb_3_clicked);
    connect(cb_4, &QPushButton::clicked, this, &w_dosql::cb_4_clicked);

    platform::fixAndCentre(this, 2080, 1732);
    platform::showsValue(st_2, u"文件名称"_s);
    mle_1->setAccessibleName(u"SQL语句"_s);
    mle_2->setAccessibleName(u"执行结果"_s);
}

void w_dosql::keyPressEvent(QKeyEvent *event)
{
    // Escape would drop a statement being typed; the window closes only by
    // cb_2 or its title bar.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void w_dosql::cb_1_clicked()
{
    // The whole text goes to the session unsplit, since a semicolon may stand inside a quoted
    // value.
    m_session.executeImmediate(mle_1->toPlainText());
    // The outcome is shown the same way for success and failure; no message box appears.
    mle_2->setPlainText(consoleReport(m_session.sqlCode(), m_session.sqlErrText()));
}

void w_dosql::cb_3_clicked()
{
    const platform::Dialogs::FileChoice choice =
        m_dialogs.openFile(u"打开SQL文件"_s, u"SQL"_s, u"SQL 文件 (*.sql),*.sql"_s);
    // Cancelling and a failed dialog both end here, with path, text and report left as they were.
    if (choice.path.isEmpty())
        return;
    // Set before reading, so the label names the chosen file even if no text comes from it.
    st_2->setText(choice.path);
    mle_1->setPlainText(platform::files::readTextFile(choice.path));
}

void w_dosql::cb_4_clicked()
{
    // The editor's own read-only state decides, so no separate flag can drift from it.
    if (mle_1->isReadOnly()) {
        cb_4->setText(u"禁止"_s);
        mle_1->setReadOnly(false);
    } else {
        mle_1->setReadOnly(true);
        cb_4->setText(u"允许"_s);
    }
}

} // namespace sqlconsole
