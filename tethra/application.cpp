#include "tethra/application.h"

#include "platform/gui/qt_texts.h"
#include "tethra/w_tethra.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace tethra {

namespace {

// Both are needed before the members that read them are made.
const QString &started()
{
    static const QString name = [] {
        QCoreApplication::setApplicationName(u"tethra"_s);
        platform::useChineseQtTexts();
        return u"tethra"_s;
    }();
    return name;
}

} // namespace

Application::Application()
    : m_settings(started())
    , m_sqlca(m_settings.sessionConfig())
{
}

void Application::open()
{
    w_tethra window(platform::Services{m_registry, m_dialogs, m_sqlca, m_settings});
    window.exec();
}

} // namespace tethra
