/*
 * Turns a control's look and place into strings, so that a test can compare lists and a failure
 * tells what differs. differences() gives one line for each mismatch and an empty list when all is
 * right; placement() describes a control without judging it.
 */
#include "tests/support/appearance.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

// A mismatch reads like "point size: 9 instead of 10". T needs a string form in QVariant, or the
// values come out blank.
template <typename T>
void compare(QStringList &out, const QString &what, const T &actual, const T &expected)
{
    if (!(actual == expected))
        out << what + u": "_s + QVariant::fromValue(actual).toString() + u" instead of "_s
                + QVariant::fromValue(expected).toString();
}

} // namespace

QStringList differences(const QWidget *window, const QString &name, const Look &look)
{
    const QWidget *control = window->findChild<QWidget *>(name);
    if (!control)
        return {u"no control "_s + name};
    QStringList out;
    compare(out, u"family"_s, control->font().family(), u"Arial"_s);
    compare(out, u"point size"_s, control->font().pointSize(), look.pointSize);
    compare(out, u"bold"_s, control->font().bold(), look.bold);
    // An invalid textColor means the colour is not checked.
    if (look.textColor.isValid())
        compare(out, u"text colour"_s, control->palette().color(QPalette::WindowText).name(), look.textColor.name());
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        compare(out, u"alignment"_s, int(label->alignment() & Qt::AlignHorizontal_Mask), look.horizontalAlignment);
        compare(out, u"plain text"_s, label->textFormat() == Qt::PlainText, true);
        // Underlining is expected exactly on labels named shl_.
        compare(out, u"underline"_s, label->font().underline(), control->objectName().startsWith(u"shl_"));
    }
    return out;
}

// Looks at direct children only and gives an empty list when there is none of that name.
// isVisible() is false for every child of a window not yet shown.
QStringList placement(QWidget *window, const QString &name, const std::function<QString(QWidget *)> &caption)
{
    QWidget *control = window->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    if (!control)
        return {};
    return placement(QString::fromLatin1(control->metaObject()->className()), caption(control), control->geometry(),
                     control->isVisible());
}

QStringList placement(const QString &className, const QString &caption, const QRect &geometry, bool shown)
{
    // A rectangle at 10,20 of 30 by 40 pixels gives "10,20 30x40".
    return {className, caption,
            u"%1,%2 %3x%4"_s.arg(geometry.x()).arg(geometry.y()).arg(geometry.width()).arg(geometry.height()),
            shown ? u"shown"_s : u"hidden"_s};
}

} // namespace testsupport
