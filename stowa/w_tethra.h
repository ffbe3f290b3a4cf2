#pragma once

#include "platform/services.h"
#include "stowa/datasource_list.h"
#include "stowa/load_flow.h"

#include <QStringList>
#include <QWidget>

#include <future>

class QGroupBox;
class QLabel;
class QListView;

namespace stowa {

class DatabaseListModel;
class uo_pcb;

// The loader's main window: the list of local databases, the details of the
// selected one and the action buttons. The controls are public because the
// actions write their results into them.
class w_tethra : public QWidget
{
    Q_OBJECT

    // The first lists, built while the controls are made: lb_1, then plb_1
    // and plb_2 from it. The first member, so that it starts first.
    struct Opening
    {
        QStringList lb_1;
        DataSourceList list;
    };
    static Opening openingLists(platform::Registry &registry);
    std::future<Opening> m_opening;

public:
    explicit w_tethra(const platform::Services &services, QWidget *parent = nullptr);

    // Rebuilds plb_1 and plb_2 and selects the first entry.
    void wf_inivalue();
    // Shows the details of the data source is_con.
    void wf_fromreg();
    // Connects sqlca to the selected data source as gs_dbtype asks and shows
    // the database's name and version; the result code of the connect.
    int wf_conndb();
    // The window's own SQL Anywhere 8 and Access registrations of a chosen
    // file; after a load they reset the test result and refresh the lists.
    void wf_stowa(const QString &as_dbfile, const QString &as_dbpath);
    void wf_mstowa(const QString &as_dbfile, const QString &as_dbpath);

    QLabel *const p_1;
    uo_pcb *const uo_6;
    uo_pcb *const uo_5;
    uo_pcb *const uo_2;
    uo_pcb *const uo_3;
    uo_pcb *const uo_4;
    uo_pcb *const uo_1;
    QLabel *const st_10;
    QListView *const plb_1;
    QLabel *const st_6;
    QLabel *const st_7;
    QLabel *const st_5;
    QGroupBox *const gb_2;
    QLabel *const st_3;
    QLabel *const st_11;
    QLabel *const st_4;
    QLabel *const st_12;
    QLabel *const st_1;
    QLabel *const st_2;
    QLabel *const st_8;
    QGroupBox *const gb_1;
    QLabel *const st_9;
    QLabel *const shl_1;
    QLabel *const shl_2;
    // The hidden lists, kept as plain data: the registered names as their
    // keys spell them, and the "*." listing of the current folder taken when
    // the window was made, sorted.
    QStringList plb_2;
    QStringList lb_1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open();
    void showLists(const DataSourceList &list);
    void plb_1_selectionchanged();
    void p_1_doubleclicked();
    void p_1_rbuttondown();
    void uo_1_clicked();
    void uo_5_clicked();
    void uo_6_clicked();
    void uo_2_clicked();
    void uo_3_clicked();
    bool connectSelected();
    // The layers of the data source that would not connect, checked now.
    QString failureDetails();
    // The selected entry (null: none), its name as shown, and the data source it stands for.
    const ListEntry *selectedEntry() const;
    QString selectedName() const;
    QString selectedDataSource() const;
    void afterOwnLoad(bool loaded);
    Registrations registrations();
    void shl_1_clicked();
    void shl_2_clicked();

    platform::Services m_services;
    DatabaseListModel *const m_plb_1Rows;
    bool m_filling = false; // plb_1 being filled: its selection is not the user's
    QString is_key;
    QString is_con;
};

} // namespace stowa
