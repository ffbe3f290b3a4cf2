#include "stowa/uo_pcb.h"

#include "platform/gui/artwork.h"
#include "platform/gui/layout_units.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

using namespace Qt::StringLiterals;
using platform::xPixels;
using platform::yPixels;

namespace stowa {

namespace {

constexpr int objectHeight = 108;
constexpr int pictureX = 30;
constexpr int pictureHeight = 64;
constexpr int pressOffset = 3;

} // namespace

uo_pcb::uo_pcb(const QString &buttontext, const QString &picture_name, int width, QWidget *parent)
    : QWidget(parent)
    , cb_1(new QPushButton(u"none"_s, this))
    , p_1(new QLabel(this))
    , buttontext(buttontext)
    , picture_name(picture_name)
{
    resize(xPixels(width), yPixels(objectHeight));
    cb_1->setObjectName(u"cb_1"_s);
    p_1->setObjectName(u"p_1"_s);
    p_1->setGeometry(xPixels(14), yPixels(16), xPixels(73), yPixels(pictureHeight));
    constructor();
}

void uo_pcb::constructor()
{
    QFont font(u"Arial"_s);
    font.setPointSize(9);
    font.setWeight(QFont::Normal);
    cb_1->setFont(font);
    // Enter is handled below; the button must not also click as a default.
    cb_1->setAutoDefault(false);
    cb_1->setGeometry(rect());
    // A compound control takes part in the window's tab order through its
    // button.
    setFocusProxy(cb_1);
    setFocusPolicy(cb_1->focusPolicy());

    // The picture lies over the button but every press must reach the button;
    // disabling it instead would grey the image.
    p_1->setAttribute(Qt::WA_TransparentForMouseEvents);
    p_1->setFocusPolicy(Qt::NoFocus);
    p_1->raise();

    const int yUnits = int(objectHeight * 0.5 - pictureHeight * 0.5 - 2);
    p_1->move(xPixels(pictureX), yPixels(yUnits));
    ii_px = p_1->x();
    ii_py = p_1->y();

    if (picture_name.isEmpty()) {
        p_1->resize(0, 0);
        icon_text = 0;
    } else {
        const QPixmap image = platform::loadPicture(picture_name);
        p_1->setPixmap(image);
        p_1->resize(image.deviceIndependentSize().toSize());
    }
    cb_1->setText(QString(icon_text, u' ') + buttontext);
    // The blanks only make room for the picture: a screen reader says the caption.
    cb_1->setAccessibleName(buttontext);

    cb_1->installEventFilter(this);
    connect(cb_1, &QPushButton::clicked, this, &uo_pcb::cb_1_clicked);
}

bool uo_pcb::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != cb_1)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            ue_lbdown();
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            ue_lbup();
        break;
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        ue_mousemove(mouse->buttons(), mouse->position().toPoint());
        break;
    }
    case QEvent::KeyPress:
        return ue_keydown(static_cast<QKeyEvent *>(event)->key());
    case QEvent::KeyRelease:
        ue_keyup(static_cast<QKeyEvent *>(event)->key());
        break;
    default:
        break;
    }
    return false;
}

void uo_pcb::ue_lbdown()
{
    ib_bdwithin = true;
    pressPicture();
}

void uo_pcb::ue_lbup()
{
    releasePicture();
}

void uo_pcb::ue_mousemove(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (!(buttons & Qt::LeftButton) || !ib_bdwithin)
        return;
    if (cb_1->rect().contains(pos))
        pressPicture();
    else
        releasePicture();
}

// Returns whether the key is used up here.
bool uo_pcb::ue_keydown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        cb_1->click();
        return true;
    }
    if (key != Qt::Key_Space)
        return false;
    ib_bdwithin = true;
    pressPicture();
    return false;
}

void uo_pcb::ue_keyup(int key)
{
    if (key == Qt::Key_Space)
        releasePicture();
}

// Posted, so the window's action never runs inside the button's own handler.
void uo_pcb::cb_1_clicked()
{
    QMetaObject::invokeMethod(this, &uo_pcb::clicked, Qt::QueuedConnection);
}

void uo_pcb::pressPicture()
{
    p_1->move(ii_px + xPixels(pressOffset), ii_py + yPixels(pressOffset));
}

void uo_pcb::releasePicture()
{
    p_1->move(ii_px, ii_py);
}

} // namespace stowa
