/*
 * Holds the window's database entries in one flat list and answers a Qt view's requests for them
 * by role. setEntries replaces the whole list inside a model reset; rowCount, data and flags work
 * from what it left.
 */
#include "stowa/database_list_model.h"

namespace stowa {

DatabaseListModel::DatabaseListModel(QIcon connected, QIcon disconnected, QObject *parent)
    : QAbstractListModel(parent)
    , m_connected(std::move(connected))
    , m_disconnected(std::move(disconnected))
{
}

void DatabaseListModel::setEntries(QList<ListEntry> entries)
{
    // The swap must sit between the two reset calls. Views drop their selection and current row on
    // a reset, so a caller selects again afterwards.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int DatabaseListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant DatabaseListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const ListEntry &entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return entry.name;
    case Qt::DecorationRole: return entry.picture == 1 ? m_connected : m_disconnected;
    case Qt::UserRole: return entry.picture;
    case dataSourceRole: return entry.dataSource;
    default: return {};
    }
}

Qt::ItemFlags DatabaseListModel::flags(const QModelIndex &index) const
{
    // A list box item's own, which a screen reader reports.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled
                           : Qt::NoItemFlags;
}

} // namespace stowa
