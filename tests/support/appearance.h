#pragma once

#include <QColor>
#include <QRect>
#include <QStringList>

#include <functional>

class QWidget;

namespace testsupport {

// How a control of a fixed-layout window should look.
struct Look
{
    int pointSize = 9;
    bool bold = false;
    QColor textColor; // invalid: not checked
    int horizontalAlignment = -1; // of a text; -1: not a text
};

// How window's control name differs from look, one line a difference: Arial at the size and
// weight, the text colour, and for a text its alignment, plain text format,
// and underline exactly for the hyperlinks (shl_...).
QStringList differences(const QWidget *window, const QString &name, const Look &look);

// Where the control named name sits in window, as a list: its class, its
// caption (as caption() reads it), its geometry "x,y widthxheight", "shown"
// or "hidden"; empty when it is not a direct child of window.
QStringList placement(QWidget *window, const QString &name, const std::function<QString(QWidget *)> &caption);
QStringList placement(const QString &className, const QString &caption, const QRect &geometry, bool shown);

} // namespace testsupport
