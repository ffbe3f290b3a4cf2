#pragma once

#include "platform/gui/layout_units.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QListView;
class QListWidget;
class QWidget;

// Building blocks of the tools' fixed-layout windows: controls placed in
// layout units, Arial fonts and the classic colours.
namespace platform {

// Arial at points, normal weight unless asked.
QFont arial(int points, QFont::Weight weight = QFont::Normal);

void setColor(QWidget *widget, QPalette::ColorRole role, const QColor &color);

// A new control of the window, named, at x, y with width and height (units).
template <typename Control>
Control *place(QWidget *window, const QString &name, int x, int y, int width, int height)
{
    auto *control = new Control(window);
    control->setObjectName(name);
    control->setGeometry(pixelRect(x, y, width, height));
    return control;
}

// Static text: wraps, and paints the window's colour behind it so that a
// group box's line does not show through. An invalid colour keeps the
// window's text colour.
QLabel *staticText(QWidget *window, const QString &name, const QString &caption, int x, int y, int width,
                   int height, const QColor &color = QColor(), Qt::Alignment alignment = Qt::AlignLeft);

// Hyperlink text: 8 pt, underlined, blue, a pointing hand; a left click
// (press and release on it) runs clicked.
QLabel *hyperlink(QWidget *window, const QString &name, const QString &caption, int x, int y, int width,
                  int height, std::function<void()> clicked);

// A list of texts, one selected at a time, and a picture list box: the same
// in 10 pt with a 16 px picture before every item.
QListWidget *listBox(QWidget *window, const QString &name, int x, int y, int width, int height);
QListWidget *pictureListBox(QWidget *window, const QString &name, int x, int y, int width, int height);
// The picture list box for a model of thousands of rows, all of one height:
// laid out without measuring each row, and only the rows in sight painted. A
// name wider than the list is cut at its edge, as in the list box.
QListView *uniformPictureListBox(QWidget *window, const QString &name, int x, int y, int width, int height);

// The lowered (sunken) border of pictures and status lines.
void lowerBorder(QLabel *label);

// A group box drawn the classic way (see useClassicFrame()).
QGroupBox *groupBox(QWidget *window, const QString &name, const QString &title, int points, int x, int y,
                    int width, int height);

// The system button-face colour behind the whole window, and the window at
// its fixed size (units) in the middle of its screen.
void useButtonFace(QWidget *window);
void fixAndCentre(QWidget *window, int width, int height);

// Texts, buttons and group boxes are known to screen readers and UI
// automation by their caption; other controls need a name of their own:
// field is known by label's caption (without its colon) to screen readers
// and UI automation, and label is its label on the bus (on Linux Qt names a
// drop-down list by its text and leaves the caption to that relation).
void labelledBy(QWidget *field, QLabel *label);

// A label that shows a value keeps no name of its own: Qt gives a label no
// text interface, so its name, which then is its text, is the only way the
// value reaches screen readers. Its caption becomes its description.
void showsValue(QLabel *value, const QString &caption);
void showsValue(QLabel *value, const QLabel *caption);

} // namespace platform
