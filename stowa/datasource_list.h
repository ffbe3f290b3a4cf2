#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <future>
#include <optional>

namespace platform {
class Registry;
}

// The loader's list of local databases and the details of the selected one,
// kept apart from the window so that they can be built and checked without it.
namespace stowa {

// is_key: where the system data sources live.
QString dataSourcesKey();

// st_5: what the loader is for.
QString helpText();

// The loader's mark on the data sources it made: a DatabaseName equal to the
// data source's own name, as the driver manager compares names.
bool isLoaderDataSource(const QString &name, const std::optional<QString> &databaseName);

struct ListEntry
{
    QString name;
    int picture = 1; // 1: a registered data source; 2: offered by its parameter file only
    // The name to act on: a registered data source's own, as its key spells
    // it (the shown name is upper-cased with Unicode rules, odbc.ini compares
    // ASCII case only); else the shown name.
    QString dataSource;
    bool operator==(const ListEntry &) const = default;
};

struct DataSourceList
{
    QList<ListEntry> plb_1; // in display order
    QStringList plb_2; // registered names, spelled as their keys
    int selectedRow = -1; // row of plb_1 to select; -1: none
    // False only when the data sources could not be listed: the details stay as they are.
    bool raiseSelectionChanged = false;
};

// plb_2 alone, for a caller that needs no folder listing: the registered
// names as their keys spell them; nothing when the data sources cannot be listed.
std::optional<QStringList> registeredDataSources(platform::Registry &registry);

// lb_1: the current folder's names without a dot, each sub-folder as
// "[name]", in the order a sorted list box shows its texts (brackets
// included, case ignored; names equal but for case in byte order).
QStringList currentFolderEntries();

// The folders plb_1 may offer: lb_1, and for each of its entries whether its
// parameter file offers it unregistered.
struct Folders
{
    QStringList lb_1;
    QList<bool> offered;
};
Folders foldersOf(QStringList lb_1);

// plb_1 and plb_2 from their pieces, which may be read side by side: the
// registered names (nothing: the data sources could not be listed), then the
// folders, waited for only once the registered entries are arranged.
DataSourceList arrangeDataSourceList(std::optional<QStringList> registered, const std::shared_future<Folders> &folders);

// lb_1 is the "*." listing of the current folder taken when the window was made.
// Names are matched whole, ignoring case: SALE12 being registered does not hide
// a folder SALE1.
DataSourceList buildDataSourceList(platform::Registry &registry, const QStringList &lb_1);

// Whether plb_2 holds name, the whole name, ignoring case.
bool isRegisteredName(const QStringList &plb_2, const QString &name);

// What the window shows of the data source is_con; a value that cannot be read is empty.
struct DataSourceDetails
{
    QString st_2; // the database file
    QString st_11; // DatabaseName
    QString st_12;
    QString st_8;
};
DataSourceDetails dataSourceDetails(platform::Registry &registry, const QString &is_con);

// Everything a change of the selection in plb_1 sets; selected is the text of
// the selected entry, empty when there is none, and dataSource the name it
// stands for (ListEntry::dataSource), which is_con holds.
struct SelectionTexts
{
    QString is_con;
    QString st_2;
    QString st_7; // the application that owns the database
    QString st_8;
    QString st_11;
    QString st_12;
};
SelectionTexts selectionTexts(platform::Registry &registry, const QString &selected, const QString &dataSource);

} // namespace stowa
