/*
 * Takes a picked file or the selected list entry to the registration callback for its type.
 * uo_6_clicked and uo_5_clicked first pass mayLoad, which asks before a registered name is loaded
 * again, and return whether the lists need a refresh; uo_1_clicked asks no such question and goes
 * to the wf_ callbacks. Nothing is kept between calls: dialogs, registered names and callbacks
 * come in as arguments. A callback must be set before its branch runs, since calling an empty
 * std::function throws.
 */
#include "stowa/load_flow.h"

#include "platform/dialogs.h"
#include "platform/files.h"
#include "stowa/datasource_list.h"
#include "stowa/parameter_files.h"

using namespace Qt::StringLiterals;
using platform::Dialogs;

namespace stowa {
namespace {

const QString title = u"提示"_s;

// Whether to go on: a database that is registered already is loaded again
// only when the user says so. The whole name counts, not a prefix: SALES2
// being registered does not make SALES loaded.
// name: the data source to load into; shown: as the list shows it.
bool mayLoad(Dialogs &dialogs, const QStringList &plb_2, const QString &name, const QString &shown)
{
    if (!isRegisteredName(plb_2, name))
        return true;
    // Only a return value of 1 goes on; any other answer makes the callers stop before a
    // registration runs.
    return dialogs.messageBox(title, u"数据库< "_s + shown + u" >已加载, 是否重新加载?"_s, Dialogs::Icon::Question,
                              Dialogs::Buttons::YesNo)
        == 1;
}

void showStop(Dialogs &dialogs, const QString &text)
{
    dialogs.messageBox(title, text, Dialogs::Icon::StopSign);
}

QString missingFileText(const QString &name, const QString &file)
{
    return u"数据库名称: "_s + name + u"\n数据库文件: "_s + file;
}

} // namespace

std::pair<QString, QString> splitFileName(const QString &fileName)
{
    // Without a dot the whole text is the name and the extension is empty, unlike
    // nameBeforeFirstDot, which then gives no name.
    const qsizetype dot = fileName.indexOf(u'.');
    return dot < 0 ? std::pair{fileName, QString()} : std::pair{fileName.left(dot), fileName.mid(dot + 1)};
}

bool registerFile(const Registrations &routines, const QString &name, const QString &path, const QString &type)
{
    // The comparison is exact, so callers pass the type in upper case, as uo_6_clicked does. DB
    // and DBF share one routine, which is given the type to tell them apart.
    if (type == "DB"_L1 || type == "DBF"_L1)
        routines.uf_stowa(name, path, type);
    else if (type == "MDB"_L1)
        routines.uf_mstowa(name, path);
    else if (type == "FDB"_L1)
        routines.uf_fbstowa(name, path);
    else
        return false;
    return true;
}

Refresh uo_6_clicked(Dialogs &dialogs, const QStringList &plb_2, const Registrations &routines)
{
    const auto choice = dialogs.openFile(u"请选择数据库文件"_s, QString(),
                                         u"数据库文件 (*.MDB;*.FDB;*.DB;*.DBF),*.MDB;*.FDB;*.DB;*.DBF"_s);
    if (choice.result < 1)
        return Refresh::No;
    const auto [name, extension] = splitFileName(choice.fileName);
    const QString type = extension.toUpper();
    // A picked file has no list entry, so its name serves as both the data source and the shown
    // text.
    if (!mayLoad(dialogs, plb_2, name, name))
        return Refresh::No;
    registerFile(routines, name, choice.path, type);
    return Refresh::Yes;
}

Refresh uo_5_clicked(Dialogs &dialogs, const QString &selected, const QString &dataSource, const QStringList &plb_2,
                     const QString &gs_dir, const Registrations &routines)
{
    const QString &name = selected;
    if (name.isEmpty()) {
        dialogs.messageBox(title, u"数据库文件不存在或未选择应用数据库."_s);
        return Refresh::No;
    }
    // The two names part here: dataSource is checked against plb_2 and registered, while the shown
    // name finds the parameter file and the database file.
    if (!mayLoad(dialogs, plb_2, dataSource, name))
        return Refresh::No;
    const QString dbType = readDbType(name).toUpper();
    const QString stem = gs_dir + u"/vantry/"_s + name + u'.';
    // With no type read, the files present decide: for SALE, SALE.db is tried first and SALE.mdb
    // next, so the .db wins when both exist.
    if (dbType.isEmpty()) {
        if (const QString db = stem + u"db"_s; platform::files::fileExists(db)) {
            routines.uf_stowa(dataSource, platform::files::resolvePath(db), u"DB"_s);
            return Refresh::Yes;
        }
        const QString mdb = stem + u"mdb"_s;
        if (!platform::files::fileExists(mdb)) {
            showStop(dialogs, missingFileText(name, mdb) + u"[db] 不存在, 请确认后再进行加载."_s);
            return Refresh::No;
        }
        routines.uf_mstowa(dataSource, platform::files::resolvePath(mdb));
        return Refresh::Yes;
    }
    if (dbType == "DB"_L1 || dbType == "DBF"_L1 || dbType == "MDB"_L1 || dbType == "FDB"_L1) {
        // DB and DBF keep their upper case in the extension, the others are lowered: SALE is
        // looked for as SALE.DB with type DB, but as SALE.fdb with type FDB.
        const QString file = stem + (dbType == "DB"_L1 || dbType == "DBF"_L1 ? dbType : dbType.toLower());
        if (!platform::files::fileExists(file)) {
            showStop(dialogs, missingFileText(name, file) + u" 不存在, 请确认后再进行加载."_s);
            return Refresh::No;
        }
        // The driver opens the file by the name it has on disk.
        const QString found = platform::files::resolvePath(file);
        if (dbType == "MDB"_L1)
            routines.uf_mstowa(dataSource, found);
        else if (dbType == "FDB"_L1)
            routines.uf_fbstowa(dataSource, found);
        else
            routines.uf_stowa(dataSource, found, dbType);
    } else if (dbType == "MYSQL"_L1) {
        // This path is relative, not built on gs_dir as stem is. Both the database's own folder
        // and vantry/mysql must exist before uf_mysqlstowa is called.
        const QString folder = u"vantry/"_s + name;
        if (!platform::files::folderExists(folder) || !platform::files::folderExists(u"vantry/mysql"_s))
            showStop(dialogs, u"数据库 "_s + folder + u" 不存在."_s);
        else
            routines.uf_mysqlstowa(dataSource);
    } else if (dbType == "DB2"_L1) {
        routines.uf_db2load(dataSource);
    }
    return Refresh::Yes;
}

void uo_1_clicked(Dialogs &dialogs, const Registrations &routines)
{
    const auto choice = dialogs.openFile(u"请选择数据库文件"_s, QString(), u"数据库文件 (*.db | *.mdb),*.*db"_s,
                                         u"./vantry"_s);
    if (choice.result < 1)
        return;
    // base is used only in the error text; the wf_ callbacks get the file name with its extension.
    const auto [base, extension] = splitFileName(choice.fileName);
    if (!platform::files::fileExists(choice.path)) {
        showStop(dialogs, u"数据库文件名称: "_s + base + u"\n数据库文件位置: "_s + choice.path
                              + u"\n数据库加载失败, 请确认数据库文件是否存在, 或者检查参数文件dbdefault.ini中的设置是否正确."_s);
        return;
    }
    if (extension == "mdb"_L1 || extension == "MDB"_L1)
        routines.wf_mstowa(choice.fileName, choice.path);
    else if (extension == "DB"_L1 || extension == "db"_L1)
        routines.wf_stowa(choice.fileName, choice.path);
    else
        dialogs.messageBox(QString(), u"不是数据库文件."_s);
}

} // namespace stowa
