/*
 * Builds and adjusts the controls of fixed-layout windows. The functions that make a control go
 * through place(), directly or by way of a simpler one, and then add look and behaviour:
 * hyperlink() refines staticText(), pictureListBox() refines listBox(). A new control is a child
 * of the window passed in, which owns it, so callers need not delete the returned pointer. The
 * remaining functions change an existing window or control, or tell screen readers which caption
 * belongs to it.
 */
#include "platform/gui/widgets.h"

#include "platform/gui/classic_group_box.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// Runs the action on a left click that is released over the label.
class ClickFilter : public QObject
{
public:
    // The label is the filter's parent, so the filter is deleted together with it and needs no
    // other owner.
    ClickFilter(QLabel *label, std::function<void()> clicked)
        : QObject(label)
        , m_clicked(std::move(clicked))
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Qt sends the release to the widget that took the press even when the pointer has left
        // it. The position therefore decides: dragging off the label before letting go cancels the
        // click.
        if (mouse->button() != Qt::LeftButton
            || !static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint()))
            return false;
        m_clicked();
        // True ends the event here, so the label itself does not see this release.
        return true;
    }

private:
    std::function<void()> m_clicked;
};

} // namespace

QFont arial(int points, QFont::Weight weight)
{
    QFont font(u"Arial"_s);
    font.setPointSize(points);
    font.setWeight(weight);
    return font;
}

void setColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    // Works on a copy with one role changed, so colours set by earlier calls for other roles
    // survive.
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

QLabel *staticText(QWidget *window, const QString &name, const QString &caption, int x, int y, int width,
                   int height, const QColor &color, Qt::Alignment alignment)
{
    auto *label = place<QLabel>(window, name, x, y, width, height);
    // Without this, Qt would guess the format, and a caption that looks like markup would be shown
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The top is added here, so callers pass only the horizontal part.
    label->setAlignment(alignment | Qt::AlignTop);
    label->setAutoFillBackground(true);
    if (color.isValid())
        setColor(label, QPalette::WindowText, color);
    label->setText(caption);
    return label;
}

QLabel *hyperlink(QWidget *window, const QString &name, const QString &caption, int x, int y, int width,
                  int height, std::function<void()> clicked)
{
    QLabel *label = staticText(window, name, caption, x, y, width, height, QColor(0, 0, 255));
    QFont font = arial(8);
    font.setUnderline(true);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    new ClickFilter(label, std::move(clicked));
    return label;
}

namespace {

void asListBox(QListView *list)
{
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void withPictures(QListView *list)
{
    list->setFont(arial(10));
    list->setIconSize(QSize(16, 16));
}

} // namespace

QListWidget *listBox(QWidget *window, const QString &name, int x, int y, int width, int height)
{
    auto *list = place<QListWidget>(window, name, x, y, width, height);
    asListBox(list);
    return list;
}

QListWidget *pictureListBox(QWidget *window, const QString &name, int x, int y, int width, int height)
{
    QListWidget *list = listBox(window, name, x, y, width, height);
    withPictures(list);
    return list;
}

QListView *uniformPictureListBox(QWidget *window, const QString &name, int x, int y, int width, int height)
{
    // Made directly rather than through listBox(): a QListWidget brings its own item model, while
    // this view takes one from the caller.
    auto *list = place<QListView>(window, name, x, y, width, height);
    asListBox(list);
    withPictures(list);
    list->setUniformItemSizes(true);
    // Rows are as wide as the list now, not as the widest name.
    list->setTextElideMode(Qt::ElideNone);
    return list;
}

void lowerBorder(QLabel *label)
{
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(1);
    // A framed label would otherwise keep half an "x" free inside the frame,
    // and a line of text no longer fits a status line's height.
    label->setIndent(0);
}

QGroupBox *groupBox(QWidget *window, const QString &name, const QString &title, int points, int x, int y,
                    int width, int height)
{
    auto *box = place<QGroupBox>(window, name, x, y, width, height);
    // Font and style before the caption: the box measures its caption at
    // every change, and the default font would be loaded only for that.
    box->setFont(arial(points));
    useClassicFrame(box);
    box->setTitle(title);
    return box;
}

void useButtonFace(QWidget *window)
{
    // Only the window's own palette role changes; controls that fill their background from it, as
    // staticText() does, follow.
    setColor(window, QPalette::Window, window->palette().color(QPalette::Button));
}

void fixAndCentre(QWidget *window, int width, int height)
{
    // Comes first because the next line reads the size back, by then in pixels.
    window->setFixedSize(xPixels(width), yPixels(height));
    QRect centred(QPoint(), window->size());
    // The available area leaves out panels and docks, so the window is centred in the space that
    // is really free.
    centred.moveCenter(window->screen()->availableGeometry().center());
    window->setGeometry(centred);
}

namespace {

QString captionOf(const QLabel *label)
{
    QString caption = label->text().trimmed();
    // Takes off ASCII and full-width colons alike, however many there are: "名称:：" becomes "名称".
    while (caption.endsWith(u':') || caption.endsWith(u'：'))
        caption.chop(1);
    return caption;
}

} // namespace

void labelledBy(QWidget *field, QLabel *label)
{
    field->setAccessibleName(captionOf(label));
    label->setBuddy(field);
}

void showsValue(QLabel *value, const QString &caption)
{
    // Clears any name given earlier, which would otherwise hide the shown value.
    value->setAccessibleName(QString());
    value->setAccessibleDescription(caption);
}

void showsValue(QLabel *value, const QLabel *caption)
{
    showsValue(value, captionOf(caption));
}

} // namespace platform
