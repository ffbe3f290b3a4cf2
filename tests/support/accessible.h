#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// What screen readers and UI automation know a control by: the name it was
// given, or else the one its kind gives it (a text's text, a button's caption).
QString accessibleName(QWidget *control);

// The direct children of window that have no accessible name.
QStringList unnamedControls(QWidget *window);

} // namespace testsupport
