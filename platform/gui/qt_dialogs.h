#pragma once

#include "platform/dialogs.h"

#include <QPointer>
#include <QStringList>

class QWidget;

namespace platform {

// The dialogs on the desktop: QMessageBox and QFileDialog, modal to parent.
class QtDialogs : public Dialogs
{
public:
    explicit QtDialogs(QWidget *parent = nullptr);

    int messageBox(const QString &title, const QString &text, Icon icon = Icon::Information,
                   Buttons buttons = Buttons::Ok, const QString &details = QString()) override;
    FileChoice openFile(const QString &title, const QString &defaultExtension, const QString &filter,
                        const QString &initialFolder = QString()) override;
    void showBusy(bool busy) override;

    // The desktop's own file dialog is used unless this is switched off (tests
    // drive Qt's widget dialog, which needs no desktop).
    void setUseNativeFileDialog(bool use) { m_nativeFileDialog = use; }

private:
    // The window the dialogs belong to: the one given, else the active one,
    // so they open over it and not as windows of their own.
    QWidget *owner() const;

    QPointer<QWidget> m_parent;
    bool m_nativeFileDialog = true;
};

// Turns a Windows filter "label,patterns[,label,patterns...]" into Qt name
// filters: "SQL 文件 (*.sql),*.sql" gives "SQL 文件 (*.sql)". A pattern list the
// label already shows in parentheses is replaced by the real one, ';' becomes
// a blank, and "*.*" (every file on Windows) becomes "*".
QStringList qtNameFilters(const QString &filter);

} // namespace platform
