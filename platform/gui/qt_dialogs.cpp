/*
 * Carries out the Dialogs requests with Qt's message box, wait cursor and file dialog. Callers
 * pass Windows-style filters and get plain result codes back, so the conversions to and from Qt's
 * forms happen here. Both kinds of dialog take their parent from owner(): the given widget, or the
 * active window when there is none.
 */
#include "platform/gui/qt_dialogs.h"

#include "platform/files.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

QMessageBox::Icon qtIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::StopSign:
        return QMessageBox::Critical;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::Information:
        break;
    }
    return QMessageBox::Information;
}

QString qtPattern(const QString &windowsPattern)
{
    const QString pattern = windowsPattern.trimmed();
    // On Windows "*.*" also matches names without a dot.
    return pattern == u"*.*" ? u"*"_s : pattern;
}

// "Text files (*.txt)" becomes "Text files"; a label that does not end in a parenthesis is only
// trimmed.
QString withoutShownPatterns(const QString &label)
{
    const QString trimmed = label.trimmed();
    const qsizetype open = trimmed.lastIndexOf(u'(');
    if (!trimmed.endsWith(u')') || open < 0)
        return trimmed;
    return trimmed.left(open).trimmed();
}

} // namespace

// The filter alternates labels and pattern lists, split at commas. "Text files
// (*.txt),*.txt;*.log,All,*.*" gives "Text files (*.txt *.log)" and "All (*)". A comma inside a
// label would shift the pairs after it.
QStringList qtNameFilters(const QString &filter)
{
    QStringList result;
    if (filter.trimmed().isEmpty())
        return result;
    const QStringList parts = filter.split(u',');
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QStringList patterns;
        if (i + 1 < parts.size()) {
            for (const QString &pattern : parts.at(i + 1).split(u';', Qt::SkipEmptyParts)) {
                if (!pattern.trimmed().isEmpty())
                    patterns << qtPattern(pattern);
            }
        }
        // A last label without patterns, or with blank ones only, matches every file.
        if (patterns.isEmpty())
            patterns << u"*"_s;
        // Qt reads the patterns from the trailing parentheses, so they must be
        // the real ones, blank-separated.
        const QString label = withoutShownPatterns(parts.at(i));
        const QString shown = u'(' + patterns.join(u' ') + u')';
        result << (label.isEmpty() ? shown : label + u' ' + shown);
    }
    return result;
}

QtDialogs::QtDialogs(QWidget *parent)
    : m_parent(parent)
{
}

QWidget *QtDialogs::owner() const
{
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

int QtDialogs::messageBox(const QString &title, const QString &text, Icon icon, Buttons buttons,
                          const QString &details)
{
    // An empty title would show the program's name instead: a blank shows
    // nothing.
    QMessageBox box(qtIcon(icon), title.isEmpty() ? u" "_s : title, text, QMessageBox::NoButton, owner());
    // Driver messages and names may hold '<'; never take them for markup.
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(details);
    const bool yesNo = buttons == Buttons::YesNo;
    box.setStandardButtons(yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    // Enter, Escape and closing the box all give this button: No for a question, so nothing is
    // agreed to by accident, and otherwise Ok, the only one.
    const QMessageBox::StandardButton safe = yesNo ? QMessageBox::No : QMessageBox::Ok;
    box.setDefaultButton(safe);
    box.setEscapeButton(safe);
    box.exec();
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    // 1 stands for Ok or Yes, 2 for No.
    return clicked == QMessageBox::Ok || clicked == QMessageBox::Yes ? 1 : 2;
}

void QtDialogs::showBusy(bool busy)
{
    // Qt stacks override cursors, so each call with true needs one with false to bring the former
    // cursor back.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

Dialogs::FileChoice QtDialogs::openFile(const QString &title, const QString &defaultExtension,
                                        const QString &filter, const QString &initialFolder)
{
    // An empty folder is passed on as it is, leaving the starting place to Qt.
    const QString folder = initialFolder.isEmpty() ? QString() : files::resolvePath(initialFolder);
    QFileDialog dialog(owner(), title, folder);
    // Set before the other properties, as Qt asks for this option, because it decides which kind
    // of dialog they apply to.
    dialog.setOption(QFileDialog::DontUseNativeDialog, !m_nativeFileDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(qtNameFilters(filter));
    dialog.setDefaultSuffix(defaultExtension);

    FileChoice choice;
    // Cancelling returns the choice as constructed; result becomes 1 only once a file is picked.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return choice;
    const QFileInfo chosen(dialog.selectedFiles().constFirst());
    choice.result = 1;
    // The path goes back absolute and with the platform's separators, whatever form the dialog
    // used.
    choice.path = QDir::toNativeSeparators(chosen.absoluteFilePath());
    choice.fileName = chosen.fileName();
    return choice;
}

} // namespace platform
