#pragma once

#include <QLineEdit>

namespace tethra {

// The manager's edit field: Enter moves on as Tab does, the whole text is
// selected when the field takes the focus, and unless it scrolls the field
// takes no more text than it can show, beeping at what it refuses.
class kvt_sle : public QLineEdit
{
    Q_OBJECT

public:
    explicit kvt_sle(QWidget *parent = nullptr);

    // Whether the text scrolls, and so takes text longer than the field.
    bool autoHScroll() const { return m_autoHScroll; }
    void setAutoHScroll(bool scrolls) { m_autoHScroll = scrolls; }

    // Whether text would fit the field as it is shown (masked in the
    // password style).
    bool fits(const QString &text) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_autoHScroll = false;
    bool m_selectAfterClick = false;
};

} // namespace tethra
