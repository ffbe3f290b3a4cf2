/*
 * Builds the modal dialog that asks for a connection name and hands the answer back. The
 * constructor creates the controls as children of the dialog, which therefore deletes them, and
 * ties the two buttons to accept() and reject(). connectionName() then reads the field according
 * to that result. Positions are layout units that the platform helpers turn into pixels, so they
 * cannot be mixed with pixel values.
 */
#include "tethra/w_newcon.h"

#include "platform/gui/artwork.h"
#include "platform/gui/desktop.h"
#include "platform/gui/installation.h"
#include "platform/gui/widgets.h"
#include "platform/settings.h"
#include "tethra/kvt_cb.h"
#include "tethra/kvt_sle.h"

#include <QGroupBox>
#include <QLabel>

using namespace Qt::StringLiterals;
using platform::Picture;
using platform::picturePath;
using platform::place;

namespace tethra {

namespace {

QLabel *banner(QWidget *window)
{
    auto *label = place<QLabel>(window, u"p_1"_s, 0, 4, 1522, 160);
    label->setPixmap(platform::loadPicture(picturePath(Picture::ManagerBanner)));
    label->setScaledContents(true);
    platform::lowerBorder(label);
    return label;
}

kvt_cb *button(QWidget *window, const QString &name, const QString &caption, int x)
{
    auto *b = place<kvt_cb>(window, name, x, 380, 256, 96);
    b->setText(caption);
    b->setFont(platform::arial(9));
    return b;
}

} // namespace

// The link handlers hold settings by reference and read the addresses on a click, so the Settings
// object has to outlive the dialog.
w_newcon::w_newcon(const platform::Settings &settings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , p_1(banner(this))
    , st_1(platform::staticText(this, u"st_1"_s, u"新连接名:"_s, 215, 232, 251, 72, QColor(), Qt::AlignHCenter))
    , sle_1(place<kvt_sle>(this, u"sle_1"_s, 471, 224, 795, 88))
    , cb_3(button(this, u"cb_3"_s, u"确定"_s, 448))
    , cb_4(button(this, u"cb_4"_s, u"取消"_s, 832))
    , gb_1(platform::groupBox(this, u"gb_1"_s, QString(), 10, 0, 508, 1861, 48))
    , shl_1(platform::hyperlink(this, u"shl_1"_s, settings.brand(), 73, 516, 347, 64,
                                [&settings] { platform::openAddress(settings.supportEmail()); }))
    , shl_2(platform::hyperlink(this, u"shl_2"_s, settings.rightsNotice(), 23, 580, 1614, 64,
                                [&settings] { platform::openAddress(settings.webAddress()); }))
{
    setWindowTitle(u"新建连接"_s);
    setWindowIcon(platform::programIcon(Picture::ManagerIcon));
    setModal(true);
    setFont(platform::arial(9));
    platform::useButtonFace(this);
    shl_1->setAlignment(Qt::AlignRight | Qt::AlignTop);

    p_1->setAccessibleName(u"tethra"_s);
    platform::labelledBy(sle_1, st_1);
    gb_1->setAccessibleName(u"分隔线"_s);

    setTabOrder(sle_1, cb_3);
    setTabOrder(cb_3, cb_4);
    sle_1->setFocus();

    connect(cb_3, &QPushButton::clicked, this, &QDialog::accept);
    connect(cb_4, &QPushButton::clicked, this, &QDialog::reject);

    platform::fixAndCentre(this, 1536, 728);
}

QString w_newcon::connectionName() const
{
    // The result stays Rejected until accept() runs, so the name is also empty before the dialog
    // is answered. A caller that must tell an empty name from a cancel has to look at result().
    return result() == Accepted ? sle_1->text() : QString();
}

} // namespace tethra
