// norvixctl dsn ...: the loader's list, load, unload and test.
#include "norvixctl/commands.h"

#include "norvixctl/changes.h"
#include "platform/files.h"
#include "platform/odbc/session.h"
#include "platform/registry/odbc_keys.h"
#include "platform/registry/registry.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "stowa/connection_test.h"
#include "stowa/datasource_list.h"
#include "stowa/load_flow.h"
#include "stowa/registration_common.h"
#include "stowa/unload.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace norvixctl {
namespace {

stowa::DataSourceList currentList(platform::Registry &registry)
{
    return stowa::buildDataSourceList(registry, stowa::currentFolderEntries());
}

// A key without subkeys still exists, since an empty list has a value; only a failed listing
// counts as absent.
bool exists(platform::Registry &registry, const QString &name)
{
    return registry.listSubkeys(platform::dataSourceKey(name)).has_value();
}

// What went wrong was said by the routine itself.
Exit outcome(const Context &context, int refusalsBefore)
{
    // The dialogs count over the whole run, so a routine is judged by the difference: 2 before and
    // 3 after means it was refused.
    return context.dialogs.refusals() > refusalsBefore ? Failed : Done;
}

} // namespace

// An empty list is not a failure: the message is said, databases is still set to an empty array,
// and the result is Done.
Exit dsnList(Context &context)
{
    const stowa::DataSourceList list = currentList(context.registry);
    if (list.plb_1.isEmpty())
        context.report.say(u"没有数据源."_s);
    QJsonArray entries;
    for (const stowa::ListEntry &entry : list.plb_1) {
        const bool loaded = entry.picture == 1;
        context.report.print(entry.name + (loaded ? u"\t已加载"_s : u"\t未加载"_s));
        // A script acts on the data source's own name; the window shows it upper-cased.
        QJsonObject item{{u"name"_s, entry.dataSource}, {u"loaded"_s, loaded}};
        if (entry.name != entry.dataSource)
            item.insert(u"shown"_s, entry.name);
        entries.append(item);
    }
    context.report.set(u"databases"_s, entries);
    return Done;
}

Exit dsnLoad(Context &context)
{
    // run has already made the argument absolute, so the change to the product folder does not
    // affect it. isFile also turns down a folder.
    const QFileInfo file(context.argument);
    if (!file.isFile()) {
        context.report.say(u"数据库文件 "_s + context.argument + u" 不存在."_s);
        return Failed;
    }
    // --name replaces only the name; the extension that goes to registerFile still comes from the
    // file.
    const auto [stem, extension] = stowa::splitFileName(file.fileName());
    const QString name = context.name.isEmpty() ? stem : context.name;
    platform::Settings &settings = context.loaderSettings;
    platform::Session session(settings.sessionConfig());
    const stowa::Registrations routines = stowa::registrationsOn(
        platform::Services{context.registry, context.dialogs, session, settings});
    // Must be read before registerFile, as outcome compares against it.
    const int refusals = context.dialogs.refusals();
    // Has to exist before registerFile runs and stay until the end, because unchanged and changes
    // are read from it afterwards.
    const stowa::UnattendedLoad load(context.replace, context.dryRun);
    // A false return is reported as a file of the wrong kind; other failures show in the count of
    // refusals. The extension is upper-cased so that db and DB are treated alike.
    if (!stowa::registerFile(routines, name, platform::files::resolvePath(file.absoluteFilePath()),
                             extension.toUpper())) {
        context.report.say(u"不是数据库文件."_s);
        return Failed;
    }
    const Exit exit = outcome(context, refusals);
    if (exit == Done && !load.unchanged())
        context.report.setChanged();
    // After a failure an empty list is passed, so that no change is reported for a load that did
    // not go through.
    reportChanges(context.report, context.dryRun, exit == Done ? load.changes() : std::vector<platform::PendingChange>());
    context.report.set(u"name"_s, name);
    // A dry run reports "loaded" as well, meaning what would happen; the dryRun field that run
    // adds tells the two apart.
    context.report.set(u"result"_s, exit != Done ? u"failed"_s : load.unchanged() ? u"unchanged"_s : u"loaded"_s);
    return exit;
}

Exit dsnUnload(Context &context)
{
    const QString &name = context.argument;
    context.report.set(u"name"_s, name);
    // A reserved name is refused by the unload itself, with its reason.
    const bool reserved = platform::isReservedDataSourceName(name);
    // Unloading what is not there is Done, so a script can repeat the command without an error.
    if (!reserved && !exists(context.registry, name)) {
        context.report.say(u"数据源 "_s + name + u" 不存在, 未改变."_s);
        context.report.set(u"result"_s, u"unchanged"_s);
        return Done;
    }
    if (!reserved && !stowa::mayChangeDataSource(context.registry, context.dialogs, name, u"卸载"_s))
        return Failed;
    // Worked out before the unload, while the registry still holds the values to compare with.
    // Afterwards there would be nothing left to tell.
    const auto changes = platform::pendingChanges(context.registry, stowa::unloadWrites(name));
    // A reserved name goes on even in a dry run, because the reason for its refusal comes from
    // this call.
    if (reserved || !context.dryRun) {
        if (const platform::Status status = stowa::unloadDataSource(context.registry, name); !status) {
            context.report.say(u"数据库 "_s + name + u" 卸载失败: "_s + status.reason());
            return Failed;
        }
    }
    context.report.say(u"数据库 "_s + name + (context.dryRun ? u" 将卸载."_s : u" 卸载成功."_s));
    reportChanges(context.report, context.dryRun, changes);
    // Reached by a dry run too: result and the changed mark then describe what the real command
    // would do.
    context.report.set(u"result"_s, u"unloaded"_s);
    context.report.setChanged();
    return Done;
}

// Fails at the first of three stages: the name is not registered, the connection fails, or the
// connection works but the query for name and version does not. Each has its own message.
Exit dsnTest(Context &context)
{
    const QString &name = context.argument;
    // Only whether it is registered: no folder listing.
    if (!stowa::isRegisteredName(stowa::registeredDataSources(context.registry).value_or(QStringList()), name)) {
        context.report.say(u"数据库< "_s + name + u" >未加载."_s);
        return Failed;
    }
    const platform::Settings &settings = context.loaderSettings;
    platform::Session session(settings.sessionConfig());
    const stowa::ConnectOutcome outcome = stowa::connectDataSource(
        session, settings, name, stowa::dataSourceType(context.registry, name));
    // The code and the driver's text are passed on, as they are all the caller learns of the
    // cause.
    if (outcome.code != 0) {
        context.report.say(u"数据库连接失败, 请重新加载数据库或者联系系统管理员或软件作者("_s + settings.supportEmail()
                           + u").\nCode="_s + QString::number(outcome.code) + u" "_s + outcome.errorText);
        return Failed;
    }
    // Comes before probeCode is looked at, so the connection is closed whether or not the query
    // succeeded.
    session.disconnect();
    if (outcome.probeCode != 0) {
        context.report.say(u"未找到相关数据库信息."_s);
        return Failed;
    }
    // Name and version are reported only here, after both codes were 0.
    context.report.database(outcome.name, outcome.version);
    context.report.say(u"提示: "_s + name + u" 数据库连接成功."_s);
    return Done;
}

} // namespace norvixctl
