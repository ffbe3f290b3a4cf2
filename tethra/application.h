#pragma once

#include "platform/gui/connect_progress.h"
#include "platform/gui/qt_dialogs.h"
#include "platform/registry/registry.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"

#include <memory>

namespace tethra {

// The application object: owns sqlca, the program's one database session,
// and runs the modal main window. Needs a QApplication.
class Application
{
public:
    Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // Opens the main window and returns when it has closed; the program then
    // ends.
    void open();

    platform::Session &sqlca() { return m_sqlca; }

private:
    platform::Settings m_settings;
    platform::ConnectProgress m_progress; // the registry's helper and the session wait through it
    std::unique_ptr<platform::Registry> m_registry;
    platform::QtDialogs m_dialogs;
    platform::Session m_sqlca;
};

} // namespace tethra
