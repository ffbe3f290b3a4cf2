/*
 * Registers SQL Anywhere database files as data sources. Two entry points each fill a Registration
 * and share registerDataSource, which checks the engine, then the name, and writes through
 * commitLoad. uf_stowa picks the engine by database type in the folder it is given; wf_stowa uses
 * one fixed table, takes the name from the file and may look in a subfolder named in norvix.ini.
 */
#include "stowa/registration_sqlanywhere.h"

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/registry/program_files.h"
#include "platform/registry/registry.h"
#include "platform/registry/tool_registrations.h"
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
    const platform::ToolRegistration *table;
    QString driver; // the ODBC driver: Driver and Setup
    QString program; // must exist; the driver starts it
};

// Keeps the address of table, so the caller must pass one that outlives the result. Whether the
// two files exist is left to registerDataSource.
Engine engineIn(const QString &folder, const platform::ToolRegistration &table)
{
    return {&table, pathOnDisk(platform::platformFile(folder, table.driver)),
            pathOnDisk(platform::platformFile(folder, table.engine))};
}

// Both entry points fill this by position, so a new or moved field must be matched in each of
// them.
struct Registration
{
    QString name;
    QString databaseFile;
    std::optional<QString> dbType; // the window's registration writes none
    // Kept apart from engine because the missing-engine message needs a folder even when no engine
    // was chosen.
    QString engineFolder;
    std::optional<Engine> engine; // none: an unknown type, reported as a missing engine
    EngineHint hint;
};

bool registerDataSource(platform::Registry &registry, platform::Dialogs &dialogs, const Registration &r)
{
    // The optional is tested first, since program can't be read from an empty one. A missing
    // driver file is not noticed here, only a missing program.
    if (!r.engine || !platform::files::fileExists(r.engine->program)) {
        showEngineMissing(dialogs, r.engineFolder, r.hint);
        return false;
    }
    if (!platform::acceptDataSourceName(dialogs, r.name))
        return false;
    const platform::ToolInputs inputs{.name = r.name,
                                      .databaseFile = pathOnDisk(r.databaseFile),
                                      .dbType = r.dbType,
                                      .driver = r.engine->driver,
                                      .engine = r.engine->program};
    return commitLoad(registry, dialogs, platform::toolWrites(*r.engine->table, inputs), r.name);
}

// The match is exact: "DB" gives the version 9 table and "DBF" the version 8 one, while "db" gives
// none and ends as a missing engine.
std::optional<Engine> engineForType(const QString &folder, const QString &dbType)
{
    if (dbType == "DB"_L1)
        return engineIn(folder, platform::registrations::sqlAnywhere9);
    if (dbType == "DBF"_L1)
        return engineIn(folder, platform::registrations::sqlAnywhere8);
    return std::nullopt;
}

} // namespace

bool uf_stowa(platform::Registry &registry, platform::Dialogs &dialogs, const QString &programFolder,
              const QString &as_db, const QString &as_dbfile, const QString &as_dbtype)
{
    return registerDataSource(registry, dialogs,
                              {as_db, as_dbfile, as_dbtype, programFolder, engineForType(programFolder, as_dbtype),
                               EngineHint::EngineOnly});
}

bool wf_stowa(platform::Registry &registry, platform::Dialogs &dialogs, const QString &programFolder,
              const QString &as_dbfile, const QString &as_dbpath)
{
    const QString name = nameBeforeFirstDot(as_dbfile);
    // Shown before the engine and the name are checked, so it appears even when the registration
    // is then refused.
    dialogs.messageBox(name, as_dbpath);
    // DBEgPath may come from Windows with "\" and in any letter case.
    const QString subfolder = readDbEgPath();
    // With programFolder "/opt/p" and DBEgPath "Eng", pathOnDisk gets "/opt/p/Eng"; an empty
    // DBEgPath leaves programFolder as it is.
    const QString folder = subfolder.isEmpty() ? programFolder : pathOnDisk(programFolder + u'/' + subfolder);
    return registerDataSource(registry, dialogs,
                              {name, as_dbpath, std::nullopt, folder,
                               engineIn(folder, platform::registrations::sqlAnywhere8Window), EngineHint::ParameterFile});
}

} // namespace stowa
