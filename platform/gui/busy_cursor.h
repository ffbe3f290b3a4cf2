#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace platform {

// The wait cursor over the whole program for as long as the guard lives: a
// connect blocks the window, and the user should see why it does not answer.
class BusyCursor
{
public:
    // Without a GUI (a plain function run by a command-line caller) there
    // is no cursor to change.
    BusyCursor()
        : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    const bool m_shown;
};

} // namespace platform
