#include "stowa/application.h"

#include "platform/gui/installation.h"
#include "platform/gui/qt_texts.h"
#include "platform/services.h"
#include "platform/odbc/connect_attempt.h"
#include "platform/odbc/session.h"
#include "stowa/globals.h"
#include "stowa/uf_getpath.h"
#include "stowa/w_tethra.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace stowa {

Application::Application()
    : m_settings(u"stowa"_s)
{
    QCoreApplication::setApplicationName(u"stowa"_s);
    platform::useInstallation(platform::Picture::LoaderIcon);
    platform::useChineseQtTexts();
    // The loader works on system data sources only, and the driver manager
    // takes that from the environment at its first call.
    platform::Session::useSystemDataSourcesOnly();
    sqlca = std::make_unique<platform::Session>(m_settings.sessionConfig());
    sqlca->setWaiter(&m_progress);
}

Application::~Application()
{
    m_window.reset();
    platform::endIfConnectsRunning(0);
    sqlca.reset();
}

void Application::open()
{
    gs_dir = uf_getpath();
    m_window = std::make_unique<w_tethra>(platform::Services{m_registry, m_dialogs, *sqlca, m_settings});
    m_window->show();
    platform::logShown(platform::Picture::LoaderIcon, *m_window);
}

} // namespace stowa
