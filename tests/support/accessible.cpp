#include "tests/support/accessible.h"

#include <QAccessible>
#include <QWidget>

namespace testsupport {

QString accessibleName(QWidget *control)
{
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QStringList unnamedControls(QWidget *window)
{
    QStringList unnamed;
    for (QWidget *control : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (accessibleName(control).isEmpty())
            unnamed << control->objectName();
    return unnamed;
}

} // namespace testsupport
