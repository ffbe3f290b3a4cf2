// The main window's load buttons: "选择", "加载" and the hidden "选择加载".
#include "stowa/w_tethra.h"

#include "stowa/globals.h"
#include "stowa/registration_access.h"
#include "stowa/registration_sqlanywhere.h"
#include "stowa/uf_getpath.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace stowa {

// Points the two routines back at this window, so that loads made through them end in
// afterOwnLoad(). They hold this and must not outlive the window.
Registrations w_tethra::registrations()
{
    Registrations routines = registrationsOn(m_services);
    routines.wf_stowa = [this](const QString &file, const QString &path) { wf_stowa(file, path); };
    routines.wf_mstowa = [this](const QString &file, const QString &path) { wf_mstowa(file, path); };
    return routines;
}

// The stowa:: prefix picks the free function; without it the method would be looked up instead.
void w_tethra::uo_6_clicked()
{
    if (stowa::uo_6_clicked(m_services.dialogs, plb_2, registrations()) == Refresh::Yes)
        wf_inivalue();
}

void w_tethra::uo_5_clicked()
{
    if (stowa::uo_5_clicked(m_services.dialogs, selectedName(), selectedDataSource(), plb_2, gs_dir, registrations())
        == Refresh::Yes)
        wf_inivalue();
}

// Asks for no refresh itself; one comes through afterOwnLoad() when wf_stowa or wf_mstowa did the
// load.
void w_tethra::uo_1_clicked()
{
    stowa::uo_1_clicked(m_services.dialogs, registrations());
}

void w_tethra::wf_stowa(const QString &as_dbfile, const QString &as_dbpath)
{
    afterOwnLoad(stowa::wf_stowa(m_services.registry, m_services.dialogs, uf_getpath(), as_dbfile, as_dbpath));
}

void w_tethra::wf_mstowa(const QString &as_dbfile, const QString &as_dbpath)
{
    afterOwnLoad(stowa::wf_mstowa(m_services.registry, m_services.dialogs, m_services.settings, as_dbfile, as_dbpath));
}

// The old test result is cleared first and the lists come last, because selecting a row there may
// write these labels again.
void w_tethra::afterOwnLoad(bool loaded)
{
    if (!loaded)
        return;
    st_8->setText(u"提示:"_s);
    st_11->clear();
    st_12->clear();
    wf_inivalue();
}

} // namespace stowa
