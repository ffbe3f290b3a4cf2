/*
 * Reads controls through Qt's accessible interface, so tests see the names a screen reader would
 * get.
 */
#include "tests/support/accessible.h"

#include <QAccessible>
#include <QWidget>

namespace testsupport {
namespace {

QString accessibleText(QWidget *control, QAccessible::Text text)
{
    // Null when Qt has no interface for the control; that reads as an empty text.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(text) : QString();
}

} // namespace

QString accessibleName(QWidget *control)
{
    return accessibleText(control, QAccessible::Name);
}

QString accessibleDescription(QWidget *control)
{
    return accessibleText(control, QAccessible::Description);
}

QString accessibleLabel(QWidget *control)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    if (!accessible)
        return QString();
    // Pairs of interface and relation; only the first label counts.
    const auto labels = accessible->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

QStringList unnamedControls(QWidget *window)
{
    QStringList unnamed;
    // The inner parts of a compound control are not looked at. A control without an object name
    // still adds an empty string.
    for (QWidget *control : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (accessibleName(control).isEmpty() && accessibleDescription(control).isEmpty())
            unnamed << control->objectName();
    return unnamed;
}

} // namespace testsupport
