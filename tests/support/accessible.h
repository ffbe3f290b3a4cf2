#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// What the accessibility bus (screen readers, UI automation) reads of a
// control, through Qt's accessible interface: its name (the name it was
// given, or else what its kind gives: a text's text, a button's caption) and
// its description.
QString accessibleName(QWidget *control);
QString accessibleDescription(QWidget *control);
// The text of the control that the bus names as control's label; empty when none.
QString accessibleLabel(QWidget *control);

// The direct children of window known to the bus by neither a name nor a
// description (a label showing an empty value has only its description).
QStringList unnamedControls(QWidget *window);

} // namespace testsupport
