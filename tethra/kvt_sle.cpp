#include "tethra/kvt_sle.h"

#include "platform/gui/layout_units.h"
#include "platform/gui/widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

using namespace Qt::StringLiterals;

namespace tethra {

namespace {

// Refuses an edit whose text the field could not show whole.
class WidthValidator : public QValidator
{
public:
    explicit WidthValidator(kvt_sle *field)
        : QValidator(field)
        , m_field(field)
    {
    }

    State validate(QString &input, int &) const override
    {
        return m_field->autoHScroll() || m_field->fits(input) ? Acceptable : Invalid;
    }

private:
    kvt_sle *m_field;
};

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

kvt_sle::kvt_sle(QWidget *parent)
    : QLineEdit(parent)
{
    resize(platform::xPixels(247), platform::yPixels(92));
    setFont(platform::arial(12));
    setValidator(new WidthValidator(this));
    // The classic field beeps at every character it refuses, so a cut text is heard.
    connect(this, &QLineEdit::inputRejected, this, &QApplication::beep);
    // The classic mask: the round one of current styles is twice as wide, and
    // a password field would hold fewer characters than a profile can keep.
    setStyleSheet(u"QLineEdit { lineedit-password-character: 42 }"_s);
}

bool kvt_sle::fits(const QString &text) const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    area = area.marginsRemoved(textMargins());
    // The line edit keeps 2 px free on either side of the text.
    const int room = area.width() - 2 * 2;
    QString shown = text;
    if (echoMode() == Password || echoMode() == PasswordEchoOnEdit)
        shown.fill(QChar(style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, this)));
    return fontMetrics().horizontalAdvance(shown) <= room;
}

void kvt_sle::keyPressEvent(QKeyEvent *event)
{
    // Shift and Ctrl do not matter: every Enter is a Tab, handled where a Tab
    // keystroke in the field is, so the focus follows the tab order.
    if (isEnter(event->key())) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(this, &tab);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void kvt_sle::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // A click places the caret after the focus arrives: select once it has.
    if (event->reason() == Qt::MouseFocusReason)
        m_selectAfterClick = true;
    else
        selectAll();
}

void kvt_sle::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (m_selectAfterClick) {
        m_selectAfterClick = false;
        selectAll();
    }
}

} // namespace tethra
