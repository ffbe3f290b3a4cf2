/*
 * Sets up the program's shared services and runs its main window on them. The members are made in
 * the order the header declares them, and each step relies on it: the application name comes
 * before the settings, the progress before the registry that takes its address, and the settings
 * before the session they configure.
 */
#include "tethra/application.h"

#include "platform/gui/installation.h"
#include "platform/gui/qt_texts.h"
#include "platform/machine_registry.h"
#include "platform/odbc/driver_call.h"
#include "tethra/w_tethra.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tethra {

namespace {

// Both are needed before the members that read them are made.
const QString &started()
{
    // A static, so the setup runs once however often started() is called.
    static const QString name = [] {
        QCoreApplication::setApplicationName(u"tethra"_s);
        platform::useInstallation(platform::Picture::ManagerIcon);
        platform::useChineseQtTexts();
        return u"tethra"_s;
    }();
    return name;
}

} // namespace

Application::Application()
    : m_settings(started())
    , m_registry(platform::openMachineRegistry(&m_progress))
    , m_sqlca(m_settings.sessionConfig())
{
    m_registry->checkCommitsAsRoot();
    m_sqlca.setWaiter(&m_progress);
}

void Application::open()
{
    w_tethra window(platform::Services{*m_registry, m_dialogs, m_sqlca, m_settings}, nullptr,
                    w_tethra::Listing::WhenShown);
    // Fires once exec() runs the event loop; with window as context, it cannot fire after the
    // window is gone.
    QTimer::singleShot(0, &window, [&window] { platform::logShown(platform::Picture::ManagerIcon, window); });
    window.exec();
    platform::endIfConnectsRunning(0);
}

} // namespace tethra
