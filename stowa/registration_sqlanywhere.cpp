#include "stowa/registration_sqlanywhere.h"

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/registry/odbc_keys.h"
#include "platform/program_files.h"
#include "platform/registry/registry.h"
#include "platform/reported_writes.h"
#include "stowa/file_registration.h"
#include "stowa/parameter_files.h"
#include "stowa/registration_common.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace stowa {
namespace {

struct Engine
{
    QString driver; // the ODBC driver: Driver and Setup
    QString program; // must exist; the driver starts it
    QString switches;
};

Engine engineIn(const QString &folder, const QString &driver, const QString &program, const QString &switches)
{
    return {pathOnDisk(platform::platformFile(folder, driver)), pathOnDisk(platform::platformFile(folder, program)), switches};
}

struct Registration
{
    QString name;
    QString databaseFile;
    std::optional<QString> dbType; // the window's registration writes none
    QString engineFolder;
    std::optional<Engine> engine; // none: an unknown type, reported as a missing engine
    EngineHint hint;
    QString driverName; // its entry under ODBCINST.INI
};

bool registerDataSource(platform::Registry &registry, platform::Dialogs &dialogs, const Registration &r)
{
    if (!r.engine || !platform::files::fileExists(r.engine->program)) {
        showEngineMissing(dialogs, r.engineFolder, r.hint);
        return false;
    }
    if (!platform::acceptDataSourceName(dialogs, r.name))
        return false;

    platform::RegistryBatch batch;
    const QString key = platform::dataSourceKey(r.name);
    batch.setString(key, u"DatabaseFile"_s, pathOnDisk(r.databaseFile));
    if (r.dbType)
        batch.setString(key, u"dbTYPE"_s, *r.dbType);
    batch.setString(key, u"Driver"_s, r.engine->driver);
    batch.setString(key, u"DatabaseName"_s, r.name);
    batch.setString(key, u"AutoStop"_s, u"Yes"_s);
    batch.setString(key, u"Integrated"_s, u"No"_s);
    batch.setString(key, u"Start"_s, platform::commandLine(r.engine->program, r.engine->switches));
    batch.setString(platform::driverKey(r.driverName), u"Driver"_s, r.engine->driver);
    batch.setString(platform::driverKey(r.driverName), u"Setup"_s, r.engine->driver);
    batch.setString(platform::driverKey(u"ODBC Drivers"_s), r.driverName, u"installed"_s);
    return commitLoad(registry, dialogs, batch, r.name);
}

std::optional<Engine> engineForType(const QString &folder, const QString &dbType)
{
    if (dbType == "DB"_L1)
        return engineIn(folder, u"dbodbc9.dll"_s, u"rteng9.exe"_s, u" -qi"_s);
    if (dbType == "DBF"_L1)
        return engineIn(folder, u"dbodbc8.dll"_s, u"dbeng8.exe"_s, u" -q"_s);
    return std::nullopt;
}

} // namespace

bool uf_stowa(platform::Registry &registry, platform::Dialogs &dialogs, const QString &programFolder,
              const QString &as_db, const QString &as_dbfile, const QString &as_dbtype)
{
    return registerDataSource(registry, dialogs,
                              {as_db, as_dbfile, as_dbtype, programFolder, engineForType(programFolder, as_dbtype),
                               EngineHint::EngineOnly, u"Adaptive Server Anywhere"_s});
}

bool wf_stowa(platform::Registry &registry, platform::Dialogs &dialogs, const QString &programFolder,
              const QString &as_dbfile, const QString &as_dbpath)
{
    const QString name = nameBeforeFirstDot(as_dbfile);
    dialogs.messageBox(name, as_dbpath);
    // DBEgPath may come from Windows with "\" and in any letter case.
    const QString subfolder = readDbEgPath();
    const QString folder = subfolder.isEmpty() ? programFolder : pathOnDisk(programFolder + u'/' + subfolder);
    return registerDataSource(registry, dialogs,
                              {name, as_dbpath, std::nullopt, folder,
                               engineIn(folder, u"dbodbc8.dll"_s, u"dbeng8.exe"_s, u" -Q"_s),
                               EngineHint::ParameterFile, u"Adaptive Server Anywhere 8.0"_s});
}

} // namespace stowa
