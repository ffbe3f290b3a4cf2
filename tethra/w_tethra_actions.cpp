// What the main window's list, server-type box, buttons and banner do.
#include "tethra/w_tethra.h"

#include "platform/dialogs.h"
#include "platform/gui/beside_window.h"
#include "platform/gui/busy_cursor.h"
#include "platform/odbc/session.h"
#include "platform/registry/registry.h"
#include "platform/settings.h"
#include "sqlconsole/w_dosql.h"
#include "tethra/kvt_sle.h"
#include "tethra/profile_check.h"
#include "tethra/profile_store.h"
#include "tethra/server_type_box.h"
#include "tethra/server_types.h"
#include "tethra/session_rules.h"
#include "tethra/w_newcon.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;
using platform::Dialogs;

namespace tethra {

// Puts the form back to the defaults of the newly chosen type, replacing any user name and
// password typed before. The database name and version shown by an earlier test go too, since they
// described the previous settings.
void w_tethra::ddlb_srvtype_selectionchanged()
{
    applyServerFieldRule();
    if (ddlb_srvtype->text() == u"FireBird") {
        sle_usr->setText(u"sysdba"_s);
        sle_pwd->setText(m_services.settings.managerFirebirdPassword());
    } else {
        sle_usr->clear();
        sle_pwd->clear();
    }
    st_11->clear();
    st_12->clear();
}

// The name passes its checks in turn before anything is listed: a blank one ends quietly, while a
// duplicate or an unusable one gets a message.
void w_tethra::cb_4_clicked()
{
    QString name;
    {
        // The name is copied out so that the dialog is destroyed before any message box below
        // opens.
        w_newcon dialog(m_services.settings, this);
        dialog.exec();
        name = dialog.connectionName();
    }
    if (name.trimmed().isEmpty())
        return;
    if (findProfile(name) >= 0) {
        m_services.dialogs.messageBox(u"提示"_s, u"数据库连接 "_s + name + u" 已存在."_s);
        return;
    }
    // It would be stored as a key below another one.
    if (const QString problem = profileNameProblem(name); !problem.isEmpty()) {
        m_services.dialogs.messageBox(u"提示"_s, problem, Dialogs::Icon::StopSign);
        return;
    }
    addProfile(name);
    // Counts on addProfile having put the new entry last: with three profiles before, the count is
    // now 4 and row 3 is selected.
    selectAndShow(plb_1->count() - 1);
    is_con = selectedName();
    ddlb_srvtype->setText(initialServerType());
}

void w_tethra::cb_1_clicked()
{
    if (ddlb_srvtype->text().isEmpty()) {
        m_services.dialogs.messageBox(u"提示"_s, u"请选择数据库类型."_s);
        return;
    }
    if (plb_1->count() == 0) {
        is_con = u"Default"_s;
        addProfile(is_con);
        // Blocked signals keep a selection handler from touching the form before wf_toreg stores
        // what the user typed.
        const QSignalBlocker blocker(plb_1);
        plb_1->setCurrentRow(0);
    }
    wf_toreg();
}

// Stores the current form under the fixed name, whichever profile is selected. is_con must change
// first because wf_toreg saves under it, and the selection moves last so that the form is saved
// before another row is shown.
void w_tethra::cb_6_clicked()
{
    const QString name = u"Default"_s;
    if (findProfile(name) < 0)
        addProfile(name);
    is_con = name;
    wf_toreg();
    selectAndShow(findProfile(name));
}

void w_tethra::cb_5_clicked()
{
    // With nothing listed there is nothing to delete, and the profile key
    // would be the root of them all.
    const int row = plb_1->currentRow();
    if (row < 0 || plb_1->count() == 0)
        return;
    is_con = selectedName();
    // An answer of 2 is No and leaves everything as it was.
    if (m_services.dialogs.messageBox(u"提示"_s, u"是否要删除数据库连接"_s + is_con + u"?"_s, Dialogs::Icon::Question,
                                      Dialogs::Buttons::YesNo)
        == 2)
        return;
    {
        // Removing the current row moves the selection, and a handler run then could change
        // is_con, which deleteProfile still needs. takeItem gives up ownership of the item, hence
        // the delete.
        const QSignalBlocker blocker(plb_1);
        delete plb_1->takeItem(row);
    }
    if (const platform::Status status = deleteProfile(m_services.registry, is_con); !status)
        m_services.dialogs.messageBox(u"提示"_s, u"数据库连接 "_s + is_con + u" 删除失败: "_s + status.reason(),
                                      Dialogs::Icon::StopSign);
    // No row is left to load a form from, so the fields are reset by hand.
    if (plb_1->count() == 0) {
        ddlb_srvtype->setText(initialServerType());
        for (kvt_sle *field : {sle_dbname, sle_usr, sle_pwd, sle_dbsrvname})
            field->clear();
        return;
    }
    is_con = plb_1->item(0)->text();
    selectAndShow(0);
}

// Uses the form as it stands, saved or not. The session properties must be set before connecting.
// Callers take 0 as success and must then disconnect.
int w_tethra::wf_conndb()
{
    const platform::BusyCursor busy;
    applySessionRule(m_services.session.properties, form());
    m_services.session.connect(selectedName());
    return int(m_services.session.sqlCode());
}

// The captures are evaluated before besideWindow is called, so the check itself reads neither the
// widgets nor the session.
QString w_tethra::failureDetails()
{
    const platform::BusyCursor busy;
    // The check starts children and reaches for servers: up to a login timeout.
    return platform::besideWindow([entry = profileCheck(m_services.settings, selectedName(), form()), files = m_services.registry.files(),
                                   reason = m_services.session.sqlErrText()] {
        return platform::health::connectFailureDetails(entry, files, reason);
    });
}

void w_tethra::reportConnectFailure()
{
    const QString name = selectedName();
    // The details are an argument, so the checks finish before the box appears.
    m_services.dialogs.messageBox(u"提示"_s, name + u" 数据库连接失败, 请更改数据库连接参数后重试."_s,
                                  Dialogs::Icon::StopSign, Dialogs::Buttons::Ok, failureDetails());
    st_8->setText(u"提示: "_s + name + u" 数据库连接失败."_s);
}

void w_tethra::cb_2_clicked()
{
    st_8->setText(u"提示: "_s);
    if (wf_conndb() != 0) {
        reportConnectFailure();
        return;
    }
    // Both start empty, and either one still empty after the query means the connection works but
    // the application module is reported as not installed.
    QString version;
    QString name;
    m_services.session.selectOneRow(u"select db_version , db_name from sys_dbinfo "_s, {&version, &name});
    m_services.session.disconnect();
    st_11->setText(name);
    st_12->setText(version);
    const QString selected = selectedName();
    st_8->setText(name.isEmpty() || version.isEmpty() ? u"提示: "_s + selected + u" 数据库未安装norvix应用模块."_s
                                                      : u"提示: "_s + selected + u" 数据库连接成功."_s);
}

void w_tethra::p_1_rbuttondown()
{
    st_8->setText(u"提示: "_s);
    if (wf_conndb() != 0) {
        reportConnectFailure();
        return;
    }
    {
        // exec returns when the console closes, and the scope destroys it before its session is
        // disconnected.
        sqlconsole::w_dosql console(m_services.session, m_services.dialogs, this);
        console.exec();
    }
    m_services.session.disconnect();
}

} // namespace tethra
