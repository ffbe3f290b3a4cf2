#include "stowa/application.h"

#include "platform/gui/installation.h"
#include "platform/gui/qt_texts.h"
#include "platform/machine_registry.h"
#include "platform/services.h"
#include "platform/odbc/driver_call.h"
#include "platform/odbc/session.h"
#include "stowa/globals.h"
#include "stowa/uf_getpath.h"
#include "stowa/w_tethra.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListView>

using namespace Qt::StringLiterals;

namespace stowa {

Application::Application()
    : m_settings(u"stowa"_s)
    , m_registry(platform::openMachineRegistry(&m_progress))
{
    m_registry->checkCommitsAsRoot();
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
    // An installed system keeps the product elsewhere than the program; the
    // parameter files are looked up in the current folder.
    const QString product = m_settings.productFolder();
    gs_dir = product.isEmpty() ? uf_getpath() : QDir::cleanPath(product);
    if (!product.isEmpty())
        QDir::setCurrent(gs_dir);
    m_window = std::make_unique<w_tethra>(platform::Services{*m_registry, m_dialogs, *sqlca, m_settings});
    // Started from the menu, with nothing found and no product folder set:
    // say what to do instead of showing an empty list only.
    if (product.isEmpty() && m_window->plb_1->model()->rowCount() == 0 && !platform::installedRegistryHelper().isEmpty()) {
        m_window->st_8->setText(u"提示: 未找到数据库, 请按\"选择\"加载数据库文件."_s);
        m_window->st_8->setToolTip(u"产品的数据库文件夹在其他位置时, 请管理员在 /etc/xdg/norvix/stowa.ini 的 [paths] 节设置 productFolder."_s);
    }
    m_window->show();
    platform::logShown(platform::Picture::LoaderIcon, *m_window);
}

} // namespace stowa
