#pragma once

#include <QString>

namespace platform {

// The standard dialogs. Windows reach message boxes and the open-file dialog only
// through this interface, so tests can script the answers.
class Dialogs
{
public:
    enum class Icon { Information, StopSign, Question };
    enum class Buttons { Ok, YesNo };

    // Result of the open-file dialog: 1 chosen, 0 cancelled, -1 error.
    struct FileChoice
    {
        int result = 0;
        QString path; // full path
        QString fileName; // name without folder
    };

    virtual ~Dialogs() = default;

    // Returns 1 for OK or Yes, 2 for No. Yes/No boxes have No preselected.
    // details, when given, is offered behind a button of the box (the
    // driver's reason behind a failure the box states in its own words).
    virtual int messageBox(const QString &title, const QString &text, Icon icon = Icon::Information,
                           Buttons buttons = Buttons::Ok, const QString &details = QString()) = 0;

    // filter is "label,patterns", for example "SQL 文件 (*.sql),*.sql".
    virtual FileChoice openFile(const QString &title, const QString &defaultExtension,
                                const QString &filter, const QString &initialFolder = QString()) = 0;

    // A call that may hold the window for a while (a server that does not
    // answer) runs between showBusy(true) and showBusy(false): the wait
    // cursor on the desktop, nothing where there is no window.
    virtual void showBusy(bool busy) { (void)busy; }
};

// showBusy for as long as the guard lives.
class BusyWhile
{
public:
    explicit BusyWhile(Dialogs &dialogs)
        : m_dialogs(dialogs)
    {
        m_dialogs.showBusy(true);
    }
    ~BusyWhile() { m_dialogs.showBusy(false); }
    BusyWhile(const BusyWhile &) = delete;
    BusyWhile &operator=(const BusyWhile &) = delete;

private:
    Dialogs &m_dialogs;
};

} // namespace platform
