/*
 * Runs the main window for editing database connection profiles: a list on the left, a form for
 * the selected profile, and a column of buttons. open() fills the list from the registry and
 * selects the first entry; a change of selection then sets is_con, loads that profile into the
 * form and adapts the form to its server type. is_con names the profile that the form belongs to,
 * and saving writes the form back under it, so the two have to change together.
 */
#include "tethra/w_tethra.h"

#include "platform/files.h"
#include "platform/gui/artwork.h"
#include "platform/gui/desktop.h"
#include "platform/gui/installation.h"
#include "platform/gui/widgets.h"
#include "platform/settings.h"
#include "tethra/kvt_sle.h"
#include "tethra/profile_save.h"
#include "tethra/profile_store.h"
#include "tethra/server_type_box.h"
#include "tethra/server_types.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;
using platform::Picture;
using platform::picturePath;
using platform::place;
using platform::staticText;

namespace tethra {

namespace {

const QColor green(0, 128, 0);
const QColor navy(0, 0, 128);

QLabel *banner(QWidget *window)
{
    auto *label = place<QLabel>(window, u"p_1"_s, 0, 0, 0, 0);
    const QPixmap picture = platform::loadPicture(picturePath(Picture::ManagerBanner));
    label->setPixmap(picture);
    platform::lowerBorder(label);
    // Unscaled: the picture at its own size inside the border.
    const int border = label->frameWidth();
    label->resize(picture.deviceIndependentSize().toSize() + QSize(2 * border, 2 * border));
    return label;
}

QLabel *label(QWidget *window, const QString &name, const QString &caption, int x, int y, int width, int height)
{
    return staticText(window, name, caption, x, y, width, height, QColor(), Qt::AlignHCenter);
}

kvt_sle *field(QWidget *window, const QString &name, int y, int points)
{
    auto *sle = new kvt_sle(window);
    sle->setObjectName(name);
    // The height is the one the widget has after construction; just position and width come from
    // layout units.
    sle->setGeometry(platform::xPixels(896), platform::yPixels(y), platform::xPixels(544), sle->height());
    sle->setFont(platform::arial(points));
    return sle;
}

ServerTypeBox *serverTypeBox(QWidget *window)
{
    auto *box = new ServerTypeBox(window);
    box->setObjectName(u"ddlb_srvtype"_s);
    // The font comes before the geometry because sizeHint() depends on it.
    box->setFont(platform::arial(10));
    box->setGeometry(platform::xPixels(896), platform::yPixels(220), platform::xPixels(544),
                     box->sizeHint().height());
    // The drop-down height covers the closed box and the list below it.
    const int listHeight = platform::yPixels(616) - box->height();
    // If the whole drop-down is 154 pixels, the closed box 22 and a row 16, then 132 / 16 gives 8
    // visible rows. sizeHintForRow() returns -1 for a list without rows, so the inner qMax keeps
    // the divisor positive, and the outer one keeps at least one row visible.
    box->setMaxVisibleItems(qMax(1, listHeight / qMax(1, box->view()->sizeHintForRow(0))));
    return box;
}

QPushButton *button(QWidget *window, const QString &name, const QString &caption, int y)
{
    auto *b = place<QPushButton>(window, name, 1509, y, 251, 96);
    b->setText(caption);
    // Enter in the form never presses a button by itself.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The captions of the links are read from the services parameter, since m_services comes last in
// this list. The link handlers go through m_services, which is set by the time a click can arrive.
w_tethra::w_tethra(const platform::Services &services, QWidget *parent, Listing listing)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , p_1(banner(this))
    , st_10(staticText(this, u"st_10"_s, u"数据库连接列表"_s, 37, 164, 393, 64, green))
    , plb_1(platform::pictureListBox(this, u"plb_1"_s, 23, 240, 503, 684))
    , st_1(label(this, u"st_1"_s, u"数据库类型:"_s, 526, 224, 366, 68))
    , ddlb_srvtype(serverTypeBox(this))
    , st_2(label(this, u"st_2"_s, u"登陆用户:"_s, 635, 340, 256, 64))
    , sle_usr(field(this, u"sle_usr"_s, 328, 10))
    , st_5(label(this, u"st_5"_s, u"登陆密码:"_s, 640, 440, 251, 64))
    , sle_pwd(field(this, u"sle_pwd"_s, 428, 10))
    , st_7(label(this, u"st_7"_s, u"数据库服务器:"_s, 526, 540, 366, 64))
    , sle_dbsrvname(field(this, u"sle_dbsrvname"_s, 528, 9))
    , st_6(label(this, u"st_6"_s, u"数据库名称:"_s, 553, 640, 338, 64))
    , sle_dbname(field(this, u"sle_dbname"_s, 628, 10))
    , st_3(staticText(this, u"st_3"_s, u"数据库名称:"_s, 594, 756, 297, 60, green, Qt::AlignHCenter))
    , st_11(staticText(this, u"st_11"_s, QString(), 896, 756, 585, 60, navy))
    , st_4(staticText(this, u"st_4"_s, u"数据库版本号:"_s, 539, 832, 352, 60, green, Qt::AlignHCenter))
    , st_12(staticText(this, u"st_12"_s, QString(), 896, 832, 585, 60, navy))
    , cb_6(button(this, u"cb_6"_s, u"缺省"_s, 200))
    , cb_4(button(this, u"cb_4"_s, u"新增"_s, 312))
    , cb_5(button(this, u"cb_5"_s, u"删除"_s, 424))
    , cb_2(button(this, u"cb_2"_s, u"测试"_s, 536))
    , cb_1(button(this, u"cb_1"_s, u"保存"_s, 648))
    , cb_7(button(this, u"cb_7"_s, u"关闭"_s, 760))
    , st_8(staticText(this, u"st_8"_s, u"提示:"_s, 0, 968, 1824, 80, QColor(255, 0, 0)))
    , gb_1(platform::groupBox(this, u"gb_1"_s, QString(), 9, 0, 1068, 1861, 48))
    , shl_1(platform::hyperlink(this, u"shl_1"_s, services.settings.brand(), 50, 1076, 347, 64,
                                [this] { platform::openAddress(m_services.settings.supportEmail()); }))
    , st_9(staticText(this, u"st_9"_s, u"V6.0 B20210101"_s, 1349, 1080, 480, 60, QColor(128, 128, 128),
                      Qt::AlignRight))
    , shl_2(platform::hyperlink(this, u"shl_2"_s, services.settings.rightsNotice(), 23, 1140, 1614, 64,
                                [this] { platform::openAddress(m_services.settings.webAddress()); }))
    , m_services(services)
    , m_profilePicture(platform::pictureIcon(Picture::DatabaseProfile))
{
    setWindowTitle(u"tethra"_s);
    setWindowIcon(platform::programIcon(Picture::ManagerIcon));
    setModal(true);
    setFont(platform::arial(9));
    platform::useButtonFace(this);

    plb_1->setFrameShadow(QFrame::Sunken);
    sle_pwd->setEchoMode(QLineEdit::Password);
    sle_dbsrvname->setAutoHScroll(true);
    st_8->setFont(platform::arial(9, QFont::Bold));
    platform::setColor(st_8, QPalette::Window, QColor(166, 202, 240));
    platform::lowerBorder(st_8);
    st_9->setFont(platform::arial(9, QFont::Bold));

    p_1->setAccessibleName(u"tethra"_s);
    plb_1->setAccessibleName(st_10->text());
    platform::labelledBy(ddlb_srvtype, st_1);
    platform::labelledBy(sle_usr, st_2);
    platform::labelledBy(sle_pwd, st_5);
    platform::labelledBy(sle_dbsrvname, st_7);
    platform::labelledBy(sle_dbname, st_6);
    platform::showsValue(st_11, st_3);
    platform::showsValue(st_12, st_4);
    gb_1->setAccessibleName(u"分隔线"_s);

    // setTabOrder() places the second widget right after the first, so the pairs have to be linked
    // from front to back. The buttons follow their position from top to bottom, not their numbers.
    QWidget *const tabOrder[] = {plb_1, ddlb_srvtype, sle_usr, sle_pwd, sle_dbsrvname, sle_dbname,
                                 cb_6,  cb_4,         cb_5,    cb_2,    cb_1,          cb_7};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    plb_1->setFocus();

    connect(plb_1, &QListWidget::itemSelectionChanged, this, &w_tethra::plb_1_selectionchanged);
    // activated is sent for a choice by the user, not when code sets the type. Loading a profile
    // therefore has to apply the server field rule itself.
    connect(ddlb_srvtype, &QComboBox::activated, this, &w_tethra::ddlb_srvtype_selectionchanged);
    connect(cb_4, &QPushButton::clicked, this, &w_tethra::cb_4_clicked);
    connect(cb_1, &QPushButton::clicked, this, &w_tethra::cb_1_clicked);
    connect(cb_6, &QPushButton::clicked, this, &w_tethra::cb_6_clicked);
    connect(cb_5, &QPushButton::clicked, this, &w_tethra::cb_5_clicked);
    connect(cb_2, &QPushButton::clicked, this, &w_tethra::cb_2_clicked);
    connect(cb_7, &QPushButton::clicked, this, &w_tethra::close);
    // The banner is a plain QLabel without a signal for mouse presses, so eventFilter() watches
    // for them.
    p_1->installEventFilter(this);

    platform::fixAndCentre(this, 1842, 1292);
    // With AtOnce the list is filled when the constructor returns; otherwise open() waits for the
    // event loop. Passing this as context drops the call if the window is destroyed first.
    if (listing == Listing::AtOnce)
        open();
    else
        QTimer::singleShot(0, this, &w_tethra::open);
}

void w_tethra::open()
{
    is_key = profilesKey();
    const std::optional<QStringList> names = listProfiles(m_services.registry);
    // A missing profiles key and a key without profiles are treated alike: the list stays empty
    // and no profile is loaded.
    if (names && !names->isEmpty()) {
        for (const QString &name : *names)
            addProfile(name);
        is_con = names->first();
        selectAndShow(0);
        is_con = selectedName();
    }
    // Needed for the case without profiles, where no selection has applied the rule.
    applyServerFieldRule();
}

void w_tethra::plb_1_selectionchanged()
{
    // The order matters: wf_fromreg() looks the profile up by is_con, and the server field rule
    // reads the type that wf_fromreg() has just put into the form. The texts cleared afterwards
    // belong to the profile shown before.
    is_con = selectedName();
    wf_fromreg();
    applyServerFieldRule();
    st_11->clear();
    st_12->clear();
    st_8->setText(u"提示:"_s);
}

void w_tethra::applyServerFieldRule()
{
    // Hiding the field does not empty it: form() still returns its text, so a hidden server is
    // saved with the profile.
    const bool shown = showsServerField(ddlb_srvtype->text());
    sle_dbsrvname->setVisible(shown);
    st_7->setVisible(shown);
}

void w_tethra::wf_fromreg()
{
    // Replaces the whole form, including edits not yet saved. A name without a stored profile
    // reads as five empty strings and so clears it.
    const Profile profile = readProfile(m_services.registry, is_con);
    ddlb_srvtype->setText(profile.serverType);
    sle_dbname->setText(profile.database);
    sle_usr->setText(profile.user);
    sle_pwd->setText(profile.password);
    sle_dbsrvname->setText(profile.server);
}

Profile w_tethra::form() const
{
    // The order has to follow the members of Profile: type, user, password, server, database. All
    // five are strings, so the compiler would not notice a swap.
    return {ddlb_srvtype->text(), sle_usr->text(), sle_pwd->text(), sle_dbsrvname->text(), sle_dbname->text()};
}

void w_tethra::wf_toreg()
{
    // Saves under is_con, not under the current selection.
    saveProfile(m_services.registry, m_services.dialogs, platform::files::currentFolder(), is_con, form());
}

QString w_tethra::selectedName() const
{
    const QList<QListWidgetItem *> selected = plb_1->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

int w_tethra::findProfile(const QString &name) const
{
    // Ignores case as the registry does, where Test and TEST are the same profile; an exact
    // comparison would miss such a duplicate. The result is a row, or -1 when there is none.
    for (int row = 0; row < plb_1->count(); ++row)
        if (plb_1->item(row)->text().compare(name, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

void w_tethra::addProfile(const QString &name)
{
    // Passing the list to the constructor appends the item and makes the list its owner.
    new QListWidgetItem(m_profilePicture, name, plb_1);
}

// Selecting from a script is not the user's choice: the handler runs once,
// here, whether or not the selection changed.
void w_tethra::selectAndShow(int row)
{
    {
        // The inner block ends the blocking before the handler is called. Without the blocker a
        // changed selection would run the handler twice; relying on the signal alone, an unchanged
        // one would not run it at all.
        const QSignalBlocker blocker(plb_1);
        plb_1->setCurrentRow(row);
    }
    plb_1_selectionchanged();
}

bool w_tethra::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, which is valid for mouse events only. Returning
    // true ends the handling of a right click on the banner; other events take the normal path.
    if (watched == p_1 && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        p_1_rbuttondown();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void w_tethra::keyPressEvent(QKeyEvent *event)
{
    // Escape would end the program with the form unsaved; only "关闭" or
    // the title bar close it.
    if (event->matches(QKeySequence::Cancel)) {
        // Accepting the event keeps Qt from passing the key on to a parent widget.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tethra
