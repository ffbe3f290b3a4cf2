#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include <utility>

namespace platform {
class Dialogs;
struct Services;
} // namespace platform

// What the loader's load buttons do, apart from the window: pick or take a
// database, ask before loading one again, and hand it to the registration of
// its type. Each action says whether the window must refresh its lists.
namespace stowa {

// The registrations the flow dispatches to; each reports its own outcome.
struct Registrations
{
    std::function<void(const QString &name, const QString &file, const QString &type)> uf_stowa;
    std::function<void(const QString &name, const QString &file)> uf_mstowa;
    std::function<void(const QString &name, const QString &file)> uf_fbstowa;
    std::function<void(const QString &name)> uf_mysqlstowa;
    std::function<void(const QString &name)> uf_db2load;
    // The window's own SQL Anywhere 8 and Access registrations; they refresh
    // the lists themselves.
    std::function<void(const QString &fileName, const QString &path)> wf_stowa;
    std::function<void(const QString &fileName, const QString &path)> wf_mstowa;
};

// The loader's own registrations of the five kinds on services, with the
// engines in gs_dir as it is when they run; wf_stowa and wf_mstowa are the
// window's to add.
Registrations registrationsOn(const platform::Services &services);

// A database file's name: the part before the first "." and the rest.
std::pair<QString, QString> splitFileName(const QString &fileName);

// Hands the file to the registration of its type ("DB", "DBF", "MDB" or
// "FDB"); false for any other type.
bool registerFile(const Registrations &routines, const QString &name, const QString &path, const QString &type);

enum class Refresh { No, Yes };

// "选择": a file of any supported type. plb_2 holds the registered names.
Refresh uo_6_clicked(platform::Dialogs &dialogs, const QStringList &plb_2, const Registrations &routines);

// "加载": the database selected in the list (selected is empty when none is),
// found through its parameter file below the current folder and its file below
// gs_dir + "/vantry", and registered as dataSource (the entry's own name).
Refresh uo_5_clicked(platform::Dialogs &dialogs, const QString &selected, const QString &dataSource,
                     const QStringList &plb_2, const QString &gs_dir, const Registrations &routines);

// "选择加载": a SQL Anywhere or Access file through the window's own functions.
void uo_1_clicked(platform::Dialogs &dialogs, const Registrations &routines);

} // namespace stowa
