#pragma once

#include "platform/gui/connect_progress.h"
#include "platform/gui/qt_dialogs.h"
#include "platform/registry/registry.h"
#include "platform/settings.h"

#include <memory>

namespace stowa {

class w_tethra;

// The application object: makes the globals, opens the main window and frees
// everything again when the program ends. Needs a QApplication.
class Application
{
public:
    Application();
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // Start-up. The program then runs until the main window closes.
    void open();

    w_tethra *window() const { return m_window.get(); }

private:
    platform::Settings m_settings;
    platform::ConnectProgress m_progress; // the registry's helper and the session wait through it
    std::unique_ptr<platform::Registry> m_registry;
    platform::QtDialogs m_dialogs;
    std::unique_ptr<w_tethra> m_window;
};

} // namespace stowa
