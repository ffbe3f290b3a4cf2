/*
 * Decides whether a profile needs an ODBC data source of its own, whether an existing one may be
 * overwritten, whether the new one can be created, and which registry writes create it. The two
 * server types differ in their registration table, their second library and how the database is
 * named, and isFirebird makes each of these choices. A save asks mayReplaceDataSource first, then
 * dataSourceReady, and only then takes the batch from profileDataSourceWrites.
 */
#include "tethra/profile_data_source.h"

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/registry/odbc_keys.h"
#include "platform/registry/program_files.h"
#include "platform/registry/registry.h"
#include "platform/registry/tool_registrations.h"
#include "platform/reported_writes.h"
#include "tethra/profile_store.h"

#include <utility>

using namespace Qt::StringLiterals;
using platform::Dialogs;

namespace tethra {

namespace {

bool present(Dialogs &dialogs, const QString &file, const QString &role)
{
    if (platform::files::fileExists(file))
        return true;
    dialogs.messageBox(u"提示"_s, role + u"[ "_s + file + u" ]不存在."_s, Dialogs::Icon::StopSign);
    return false;
}

// Like present, reports its own failure, so that dataSourceReady can chain the tests with && and
// show one message at most.
bool filled(Dialogs &dialogs, const QString &field, const QString &message)
{
    if (!field.isEmpty())
        return true;
    dialogs.messageBox(u"提示"_s, message, Dialogs::Icon::StopSign);
    return false;
}

// Values only the manager's own data sources carry, equal as odbc.ini compares.
bool madeByManager(platform::Registry &registry, const QString &name)
{
    const QString key = platform::dataSourceKey(name);
    const auto holds = [&](const QString &value, const QString &text) {
        // A missing value is no match, so a source without these marks counts as another
        // program's.
        const std::optional<QString> found = registry.getString(key, value);
        return found && platform::sameIniName(*found, text);
    };
    return holds(u"fdbname"_s, name) || (holds(u"Dbname"_s, name) && holds(u"NetworkLibraryName"_s, u"Winsock"_s));
}

} // namespace

// The first condition that holds lets the save go on without a question; the registry is read only
// for a type that saves a data source and has a database name.
bool mayReplaceDataSource(platform::Registry &registry, Dialogs &dialogs, const Profile &profile)
{
    // An empty name is refused by the data source's own checks later.
    if (!savesDataSource(profile.serverType) || profile.database.isEmpty()
        || !registry.listSubkeys(platform::dataSourceKey(profile.database))
        || madeByManager(registry, profile.database))
        return true;
    // Only the answer 1 lets the save go on; any other result stops it.
    return dialogs.messageBox(u"提示"_s,
                              u"数据源 "_s + profile.database
                                  + u" 是其他程序的数据源, 不是本程序创建的. 是否仍要保存到它?"_s,
                              Dialogs::Icon::Question, Dialogs::Buttons::YesNo)
        == 1;
}

bool savesDataSource(const QString &serverType)
{
    // Compared exactly, case included. "ODBC" is left out: such a profile uses a data source, but
    // saving it creates none.
    return serverType == u"FireBird" || serverType == u"SybaseASE12.5";
}

namespace {

bool isFirebird(const Profile &profile)
{
    return profile.serverType == u"FireBird";
}

const platform::ToolRegistration &tableOf(const Profile &profile)
{
    // Any type but "FireBird" gets the Sybase table, so callers test savesDataSource first.
    return isFirebird(profile) ? platform::registrations::firebirdProfile : platform::registrations::sybaseProfile;
}

// The driver library, then the client (Firebird) or setup (Sybase) library.
std::pair<QString, QString> libraries(const QString &folder, const Profile &profile)
{
    const platform::ToolRegistration &table = tableOf(profile);
    return {platform::platformFile(folder, table.driver),
            platform::platformFile(folder, isFirebird(profile) ? table.client : table.setup)};
}

} // namespace

platform::RegistryBatch profileDataSourceWrites(const QString &folder, const Profile &profile)
{
    const auto [driver, second] = libraries(folder, profile);
    const bool firebird = isFirebird(profile);
    // Server "db1" and database "sales" give the Firebird file "db1:sales". The second library
    // goes in as client for Firebird and as setup for Sybase, and the other of the two stays
    // empty.
    const platform::ToolInputs inputs{.name = profile.database,
                                      .databaseFile = firebird ? profile.server + u':' + profile.database : QString(),
                                      .server = profile.server,
                                      .driver = driver,
                                      .setup = firebird ? QString() : second,
                                      .client = firebird ? second : QString()};
    return platform::toolWrites(tableOf(profile), inputs);
}

bool dataSourceReady(Dialogs &dialogs, const QString &folder, const Profile &profile)
{
    const auto [driver, second] = libraries(folder, profile);
    // The empty fields are ruled out before the name is judged and the files are looked for.
    return filled(dialogs, profile.database, u"数据库名称未输入, 请输入后保存."_s)
        && filled(dialogs, profile.server, u"主机名称未输入, 请输入后保存."_s)
        && platform::acceptDataSourceName(dialogs, profile.database)
        && present(dialogs, driver, u"数据库引擎文件"_s) && present(dialogs, second, u"数据库连接文件"_s);
}

} // namespace tethra
