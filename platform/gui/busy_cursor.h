#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace platform {

// The wait cursor over the whole program for as long as the guard lives: a
// connect blocks the window, and the user should see why it does not answer.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace platform
