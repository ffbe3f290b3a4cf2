#pragma once

#include "stowa/datasource_list.h"

#include <QAbstractListModel>
#include <QIcon>

namespace stowa {

// plb_1's rows as the list build gives them: the list asks for the rows it
// shows, so thousands cost nothing before the window is painted. Each row
// reads as a list box item does: its text, its picture, the picture's number
// under Qt::UserRole and the data source it stands for under dataSourceRole.
class DatabaseListModel : public QAbstractListModel
{
public:
    static constexpr int dataSourceRole = Qt::UserRole + 1;

    DatabaseListModel(QIcon connected, QIcon disconnected, QObject *parent);

    void setEntries(QList<ListEntry> entries);
    const QList<ListEntry> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<ListEntry> m_entries;
    const QIcon m_connected; // picture 1
    const QIcon m_disconnected; // picture 2
};

} // namespace stowa
