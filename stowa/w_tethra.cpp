/*
 * Builds the loader window and runs its test, unload and console actions on the row selected in
 * plb_1. The first lists are read on another thread while the controls are made, and open()
 * collects them at the end of the constructor; later refreshes go through wf_inivalue(). Both
 * paths end in showLists(), which may raise plb_1_selectionchanged(), and that sets is_con before
 * the labels are filled from it. Test and console share connectSelected(), which sets gs_dbtype
 * before wf_conndb() connects with it, and both disconnect the session when they are done.
 */
#include "stowa/w_tethra.h"

#include "platform/dialogs.h"
#include "platform/gui/artwork.h"
#include "platform/gui/beside_window.h"
#include "platform/gui/busy_cursor.h"
#include "platform/gui/desktop.h"
#include "platform/gui/installation.h"
#include "platform/gui/widgets.h"
#include "platform/odbc/session.h"
#include "platform/registry/registry.h"
#include "platform/settings.h"
#include "sqlconsole/w_dosql.h"
#include "stowa/connection_check.h"
#include "stowa/connection_test.h"
#include "stowa/database_list_model.h"
#include "stowa/datasource_list.h"
#include "stowa/globals.h"
#include "stowa/registration_common.h"
#include "stowa/unload.h"
#include "stowa/uo_pcb.h"

#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QScreen>

#include <functional>

using namespace Qt::StringLiterals;
using platform::arial;
using platform::Dialogs;
using platform::groupBox;
using platform::lowerBorder;
using platform::Picture;
using platform::picturePath;
using platform::place;
using platform::setColor;
using platform::xPixels;
using platform::yPixels;

namespace stowa {

namespace {

const QColor green(0, 128, 0);
const QColor darkBlue(0, 0, 128);

// x and y are converted to pixels here, but width goes on in layout units because uo_pcb converts
// it itself. The window, as parent, owns the button.
uo_pcb *button(QWidget *window, const QString &name, const QString &caption, Picture picture, int x, int y,
               int width)
{
    auto *b = new uo_pcb(caption, picturePath(picture), width, window);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    b->move(xPixels(x), yPixels(y));
    return b;
}

// A function of its own so that openingLists() can run it on a separate thread.
Folders currentFolders()
{
    return foldersOf(currentFolderEntries());
}

} // namespace

w_tethra::w_tethra(const platform::Services &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    // Until open() takes them, only this reads the registry.
    , m_opening(std::async(std::launch::async, &w_tethra::openingLists, std::ref(services.registry)))
    , p_1(place<QLabel>(this, u"p_1"_s, 0, 0, 1829, 160))
    , uo_6(button(this, u"uo_6"_s, u"选择"_s, Picture::SelectTable, 50, 188, 306))
    , uo_5(button(this, u"uo_5"_s, u"加载"_s, Picture::ConnectedDatabase, 402, 188, 306))
    , uo_2(button(this, u"uo_2"_s, u"卸载"_s, Picture::DatabaseAdministration, 754, 188, 306))
    , uo_3(button(this, u"uo_3"_s, u"测试"_s, Picture::DeclareProcedure, 1106, 188, 306))
    , uo_4(button(this, u"uo_4"_s, u"关闭"_s, Picture::Exit, 1458, 188, 306))
    , uo_1(button(this, u"uo_1"_s, u"选择加载"_s, Picture::SelectTable, 1157, 1076, 398))
    , st_10(platform::staticText(this, u"st_10"_s, u"== 数据库列表 =="_s, 37, 324, 439, 64, green))
    , plb_1(platform::uniformPictureListBox(this, u"plb_1"_s, 27, 388, 489, 680))
    , st_6(platform::staticText(this, u"st_6"_s, u"数据库名称："_s, 567, 324, 389, 60))
    , st_7(platform::staticText(this, u"st_7"_s, u"none"_s, 581, 396, 1207, 68, darkBlue))
    , st_5(platform::staticText(this, u"st_5"_s, u"none"_s, 603, 492, 1157, 352))
    , gb_2(groupBox(this, u"gb_2"_s, u" 连接测试结果 "_s, 8, 553, 844, 1216, 224))
    , st_3(platform::staticText(this, u"st_3"_s, u"数据库名称:"_s, 626, 908, 297, 60, green, Qt::AlignHCenter))
    , st_11(platform::staticText(this, u"st_11"_s, QString(), 928, 908, 695, 60, darkBlue))
    , st_4(platform::staticText(this, u"st_4"_s, u"数据库版本号:"_s, 571, 984, 352, 60, green, Qt::AlignHCenter))
    , st_12(platform::staticText(this, u"st_12"_s, QString(), 928, 984, 690, 60, darkBlue))
    , st_1(platform::staticText(this, u"st_1"_s, u"数据库位置:"_s, 46, 1092, 311, 68, QColor(), Qt::AlignHCenter))
    , st_2(platform::staticText(this, u"st_2"_s, u"none"_s, 59, 1156, 1723, 140, darkBlue))
    , st_8(platform::staticText(this, u"st_8"_s, u"提示:"_s, 14, 1300, 1815, 80, QColor(255, 0, 0)))
    , gb_1(groupBox(this, u"gb_1"_s, QString(), 10, 0, 1408, 1861, 48))
    , st_9(platform::staticText(this, u"st_9"_s, u"版本: 5.6 B20151120"_s, 1211, 1408, 608, 60, QColor(128, 128, 128),
                Qt::AlignRight))
    , shl_1(platform::hyperlink(this, u"shl_1"_s, services.settings.brand(), 91, 1416, 361, 64,
                                [this] { shl_1_clicked(); }))
    , shl_2(platform::hyperlink(this, u"shl_2"_s, services.settings.rightsNotice(), 23, 1480, 1655, 64,
                                [this] { shl_2_clicked(); }))
    , m_services(services)
    , m_plb_1Rows(new DatabaseListModel(platform::pictureIcon(Picture::ConnectedDatabase),
                                        platform::pictureIcon(Picture::DisconnectedDatabase), this))
{
    setWindowTitle(u"stowa"_s);
    setWindowIcon(platform::programIcon(Picture::LoaderIcon));
    setFont(arial(9));
    platform::useButtonFace(this);

    p_1->setPixmap(platform::loadPicture(picturePath(Picture::LoaderBanner)));
    p_1->setScaledContents(true);
    lowerBorder(p_1);
    // A QLabel has no signals for mouse presses, so eventFilter() picks them out.
    p_1->installEventFilter(this);

    setColor(st_8, QPalette::Window, QColor(166, 202, 240));
    lowerBorder(st_8);
    // Styles draw a group box's caption in either role.
    setColor(gb_2, QPalette::WindowText, darkBlue);
    setColor(gb_2, QPalette::Text, darkBlue);

    // Stays hidden until the banner p_1 is double-clicked.
    uo_1->hide();
    plb_1->setModel(m_plb_1Rows);
    // Thousands of data sources: the list lays its rows out a hundred at a
    // time between events, so the window shows at once and answers meanwhile.
    plb_1->setLayoutMode(QListView::Batched);

    // The order is not that of the screen: uo_6 is the leftmost button but comes after uo_5, uo_2
    // and uo_3.
    setTabOrder(uo_1, uo_5);
    setTabOrder(uo_5, uo_2);
    setTabOrder(uo_2, uo_3);
    setTabOrder(uo_3, uo_6);
    setTabOrder(uo_6, uo_4);
    setTabOrder(uo_4, plb_1);
    // uo_1 is hidden, so the first control in tab order that can take the
    // focus is uo_5.
    uo_5->setFocus();

    // setModel() above gave the view a new selection model, so this connection has to come after
    // it; another setModel() call would leave it tied to the old one. m_filling keeps out the
    // changes showLists() makes itself.
    connect(plb_1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_filling)
            plb_1_selectionchanged();
    });
    connect(uo_6, &uo_pcb::clicked, this, &w_tethra::uo_6_clicked);
    connect(uo_5, &uo_pcb::clicked, this, &w_tethra::uo_5_clicked);
    connect(uo_1, &uo_pcb::clicked, this, &w_tethra::uo_1_clicked);
    connect(uo_2, &uo_pcb::clicked, this, &w_tethra::uo_2_clicked);
    connect(uo_3, &uo_pcb::clicked, this, &w_tethra::uo_3_clicked);
    connect(uo_4, &uo_pcb::clicked, this, &w_tethra::close);

    platform::fixAndCentre(this, 1847, 1632);

    // Needs the model and the labels in place, since it fills the list and may write the details
    // of the selected row at once.
    open();
    p_1->setAccessibleName(u"stowa"_s);
    plb_1->setAccessibleName(u"数据库列表"_s);
    platform::showsValue(st_7, st_6);
    platform::showsValue(st_11, st_3);
    platform::showsValue(st_12, st_4);
    platform::showsValue(st_2, st_1);
    platform::showsValue(st_5, u"说明"_s);
    gb_1->setAccessibleName(u"分隔线"_s);
}

// Runs off the window's thread, hence static: it has no window to touch and hands everything back
// in the Opening.
w_tethra::Opening w_tethra::openingLists(platform::Registry &registry)
{
    // The folders are read beside the data sources.
    const std::shared_future<Folders> folders = std::async(std::launch::async, currentFolders).share();
    // The folders are a shared future because they are used twice, by arrangeDataSourceList() and
    // for lb_1 below; a plain future gives its value only once.
    w_tethra::Opening opening;
    opening.list = arrangeDataSourceList(registeredDataSources(registry), folders);
    opening.lb_1 = folders.get().lb_1;
    return opening;
}

void w_tethra::open()
{
    st_5->setText(helpText());
    // Waits until the lists are ready and rethrows what their thread threw. The future is empty
    // afterwards, so open() can run only once.
    Opening opening = m_opening.get();
    // Kept for the window's whole life: wf_inivalue() builds later lists from this listing.
    lb_1 = std::move(opening.lb_1);
    showLists(opening.list);
}

// Runs on the calling thread, unlike the first reading, and uses the folder listing taken at
// opening instead of a new one.
void w_tethra::wf_inivalue()
{
    showLists(buildDataSourceList(m_services.registry, lb_1));
}

// plb_2 is replaced together with the rows, so that the check in connectSelected() matches what
// plb_1 shows.
void w_tethra::showLists(const DataSourceList &list)
{
    is_key = dataSourcesKey();
    plb_2 = list.plb_2;
    {
        // Filling and selecting here is not the user's choice: the change of
        // selection is raised once, below.
        m_filling = true;
        m_plb_1Rows->setEntries(list.plb_1);
        // A negative selectedRow means there is no row to select.
        if (list.selectedRow >= 0)
            plb_1->selectionModel()->setCurrentIndex(m_plb_1Rows->index(list.selectedRow),
                                                     QItemSelectionModel::ClearAndSelect);
        m_filling = false;
    }
    // Called directly, as the signal was held back while filling. Without this call is_con and the
    // detail labels keep their former values.
    if (list.raiseSelectionChanged)
        plb_1_selectionchanged();
}

// Reads is_con, so whoever changes the selection must set that first.
void w_tethra::wf_fromreg()
{
    const DataSourceDetails details = dataSourceDetails(m_services.registry, is_con);
    st_2->setText(details.st_2);
    st_11->setText(details.st_11);
    st_12->setText(details.st_12);
    st_8->setText(details.st_8);
}

// For immediate use only: do not keep the pointer across showLists(), which gives the model new
// entries.
const ListEntry *w_tethra::selectedEntry() const
{
    const QModelIndexList selected = plb_1->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : &m_plb_1Rows->entries()[selected.first().row()];
}

QString w_tethra::selectedName() const
{
    const ListEntry *entry = selectedEntry();
    return entry ? entry->name : QString();
}

// Connecting, checking and unloading go by this string, while the messages show selectedName().
// Both are empty when no row is selected.
QString w_tethra::selectedDataSource() const
{
    const ListEntry *entry = selectedEntry();
    return entry ? entry->dataSource : QString();
}

// The order matters: is_con must be set before wf_fromreg() reads it, and wf_fromreg() also writes
// st_8, st_11 and st_12, which the texts of the selection then replace. Of the registry details
// only st_2 stays.
void w_tethra::plb_1_selectionchanged()
{
    const SelectionTexts texts = selectionTexts(m_services.registry, selectedName(), selectedDataSource());
    is_con = texts.is_con;
    wf_fromreg();
    st_8->setText(texts.st_8);
    st_11->setText(texts.st_11);
    st_12->setText(texts.st_12);
    st_7->setText(texts.st_7);
}

// The button covers y 1076 to 1184 and st_2 starts at 1156. st_2 was made later and so lies above
// it: without raise() it would cover the button's lower edge.
void w_tethra::p_1_doubleclicked()
{
    uo_1->show();
    uo_1->raise();
}

int w_tethra::wf_conndb()
{
    // The lambda limits the busy cursor to the connect, so it is gone before a message box opens.
    const ConnectOutcome outcome = [this] {
        const platform::BusyCursor busy;
        return connectDataSource(m_services.session, m_services.settings, selectedDataSource(), gs_dbtype);
    }();
    // On failure the code is shown and returned, and st_11 and st_12 are left as they were.
    if (outcome.code != 0) {
        m_services.dialogs.messageBox(u"Code="_s + QString::number(outcome.code), outcome.errorText);
        return int(outcome.code);
    }
    st_11->setText(outcome.name);
    st_12->setText(outcome.version);
    // This still counts as connected: only the hint changes, and the result stays 0.
    if (outcome.probeCode == 100)
        st_8->setText(u"未找到相关数据库信息."_s);
    return 0;
}

// Call it right after the failed connect, while the session still holds that error text. The
// captures are evaluated here, before besideWindow() gets the function, so the function itself
// reads neither the selection nor the session.
QString w_tethra::failureDetails()
{
    const platform::BusyCursor busy;
    // The check starts children and reaches for servers: up to a login timeout.
    return platform::besideWindow([entry = dataSourceCheck(m_services.settings, selectedDataSource(), gs_dbtype), files = m_services.registry.files(),
                                   reason = m_services.session.sqlErrText()] {
        return platform::health::connectFailureDetails(entry, files, reason);
    });
}

// What the test and the console have in common: the selected data source
// connected, or the user told why not.
bool w_tethra::connectSelected()
{
    // A row may stand for something not registered; it is turned away before any connect is tried.
    if (!isRegisteredName(plb_2, selectedDataSource())) {
        m_services.dialogs.messageBox(u"提示"_s, u"数据库< "_s + selectedName() + u" >未加载."_s);
        return false;
    }
    // Must come before wf_conndb(), which connects as this type; failureDetails() uses the same
    // value.
    gs_dbtype = dataSourceType(m_services.registry, selectedDataSource());
    // wf_conndb() has already shown the error code in its own box. failureDetails() is an argument
    // of the second box, so the check finishes before that box appears.
    if (wf_conndb() != 0) {
        st_8->setText(u"提示: 数据库连接失败."_s);
        m_services.dialogs.messageBox(u"提示"_s,
                                      u"数据库连接失败, 请重新加载数据库或者联系系统管理员或软件作者("_s
                                          + m_services.settings.supportEmail() + u")."_s,
                                      Dialogs::Icon::StopSign, Dialogs::Buttons::Ok, failureDetails());
        return false;
    }
    return true;
}

void w_tethra::uo_3_clicked()
{
    if (!connectSelected())
        return;
    // The connection was only a trial. st_11 and st_12 keep the name and version it found.
    m_services.session.disconnect();
    st_8->setText(u"提示: "_s + selectedName() + u" 数据库连接成功."_s);
}

void w_tethra::p_1_rbuttondown()
{
    if (!connectSelected())
        return;
    sqlconsole::w_dosql console(m_services.session, m_services.dialogs, this);
    // Blocks until the console is closed; the session must stay connected until then.
    console.exec();
    m_services.session.disconnect();
}

void w_tethra::uo_2_clicked()
{
    // Copied before the refresh at the end can change the selection.
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    // An answer of 2 leaves at once, and the || then skips mayChangeDataSource(), so nothing more
    // is asked after a refusal.
    if (m_services.dialogs.messageBox(u"提示"_s, u"是否要卸载数据库 "_s + name + u" ?"_s, Dialogs::Icon::Question,
                                      Dialogs::Buttons::YesNo)
            == 2
        || !mayChangeDataSource(m_services.registry, m_services.dialogs, selectedDataSource(), u"卸载"_s))
        return;
    if (const platform::Status status = unloadDataSource(m_services.registry, selectedDataSource()); !status)
        m_services.dialogs.messageBox(u"提示"_s, u"数据库 "_s + name + u" 卸载失败: "_s + status.reason(),
                                      Dialogs::Icon::StopSign);
    // Also runs after a failed unload, so the list is rebuilt from the registry either way.
    wf_inivalue();
}

void w_tethra::shl_1_clicked()
{
    platform::openAddress(m_services.settings.supportEmail());
}

void w_tethra::shl_2_clicked()
{
    platform::openAddress(m_services.settings.webAddress());
}

// Returning true keeps the event from the label. The right-button action runs inside this call, so
// with a console open the filter returns only once it is closed.
bool w_tethra::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == p_1 && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        p_1_doubleclicked();
        return true;
    }
    if (watched == p_1 && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        p_1_rbuttondown();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace stowa
