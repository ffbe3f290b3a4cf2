#include "tethra/kvt_cb.h"

#include "platform/gui/layout_units.h"
#include "platform/gui/widgets.h"

#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace tethra {

kvt_cb::kvt_cb(QWidget *parent)
    : QPushButton(u"none"_s, parent)
{
    resize(platform::xPixels(256), platform::yPixels(96));
    setFont(platform::arial(10));
    // Enter belongs to the button with the focus, never to a default button.
    setAutoDefault(false);
}

void kvt_cb::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace tethra
