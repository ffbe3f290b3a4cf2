#pragma once

#include "platform/services.h"

#include <QDialog>
#include <QIcon>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace tethra {

class kvt_sle;
class ServerTypeBox;
struct Profile;

// The manager's main window: the list of connection profiles and the form of
// the one selected. Modal: the program ends when it closes. The controls are
// public because the actions write their results into them.
class w_tethra : public QDialog
{
    Q_OBJECT

public:
    // When the profiles are listed: the installed program shows the window
    // before the administrator is asked for them.
    enum class Listing { AtOnce, WhenShown };
    explicit w_tethra(const platform::Services &services, QWidget *parent = nullptr, Listing listing = Listing::AtOnce);

    // Loads the profile is_con into the form.
    void wf_fromreg();
    // Stores the form as the profile is_con, or tells the user why not, and
    // for the types that need one creates the profile's data source.
    void wf_toreg();
    // Sets sqlca up from the form and connects it; the result code.
    int wf_conndb();

    const QString &currentProfile() const { return is_con; }

    QLabel *const p_1;
    QLabel *const st_10;
    QListWidget *const plb_1;
    QLabel *const st_1;
    ServerTypeBox *const ddlb_srvtype;
    QLabel *const st_2;
    kvt_sle *const sle_usr;
    QLabel *const st_5;
    kvt_sle *const sle_pwd;
    QLabel *const st_7;
    kvt_sle *const sle_dbsrvname;
    QLabel *const st_6;
    kvt_sle *const sle_dbname;
    QLabel *const st_3;
    QLabel *const st_11;
    QLabel *const st_4;
    QLabel *const st_12;
    QPushButton *const cb_6;
    QPushButton *const cb_4;
    QPushButton *const cb_5;
    QPushButton *const cb_2;
    QPushButton *const cb_1;
    QPushButton *const cb_7;
    QLabel *const st_8;
    QGroupBox *const gb_1;
    QLabel *const shl_1;
    QLabel *const st_9;
    QLabel *const shl_2;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open();
    void plb_1_selectionchanged();
    void ddlb_srvtype_selectionchanged();
    void cb_4_clicked();
    void cb_1_clicked();
    void cb_6_clicked();
    void cb_5_clicked();
    void cb_2_clicked();
    void p_1_rbuttondown();
    void applyServerFieldRule();
    void reportConnectFailure();
    // The layers of the form that would not connect, checked now.
    QString failureDetails();
    QString selectedName() const;
    int findProfile(const QString &name) const;
    void addProfile(const QString &name);
    void selectAndShow(int row);
    Profile form() const;

    platform::Services m_services;
    const QIcon m_profilePicture;
    QString is_key;
    QString is_con;
};

} // namespace tethra
