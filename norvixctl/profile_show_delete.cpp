// norvixctl profile show and profile delete: one profile, or some, by name.
#include "norvixctl/commands.h"

#include "norvixctl/changes.h"
#include "norvixctl/profile_names.h"
#include "platform/pending_writes.h"
#include "platform/registry/registry.h"
#include "platform/reported_writes.h"
#include "tethra/profile_store.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace norvixctl {

// Works on the stored spelling, so "sales" shows a profile stored as "Sales" under that name.
Exit profileShow(Context &context)
{
    const std::optional<QString> name = namedProfile(context);
    if (!name)
        return Failed;
    const tethra::Profile p = tethra::readProfile(context.registry, *name);
    // The window's labels; the password only as set or not.
    context.report.print(u"数据库连接: "_s + *name);
    context.report.print(u"数据库类型: "_s + p.serverType);
    context.report.print(u"登陆用户: "_s + p.user);
    // The JSON's passwordSet follows the same rule, so neither output holds the password's text.
    context.report.print(u"登陆密码: "_s + (p.password.isEmpty() ? u"未设置"_s : u"已设置"_s));
    context.report.print(u"数据库服务器: "_s + p.server);
    context.report.print(u"数据库名称: "_s + p.database);
    context.report.set(u"profile"_s, QJsonObject{{u"name"_s, *name},
                                                 {u"serverType"_s, p.serverType},
                                                 {u"user"_s, p.user},
                                                 {u"passwordSet"_s, !p.password.isEmpty()},
                                                 {u"server"_s, p.server},
                                                 {u"database"_s, p.database}});
    return Done;
}

// As 删除: the profiles' keys go, a data source that a FireBird or
// SybaseASE12.5 profile registered stays. All of them in one batch, or none
// when one is not stored.
Exit profileDelete(Context &context)
{
    const std::optional<QStringList> names = profileNames(context);
    if (!names)
        return Failed;
    const QHash<QString, QString> stored = storedNames(*names);
    // Names are sorted into these two lists before anything is gathered for removal, so one
    // unknown name stops the command while the store is still untouched.
    QStringList missing;
    QStringList found;
    for (const QString &name : context.names) {
        const std::optional<QString> spelling = storedName(stored, name);
        // Found names go in by their stored spelling: "sales" and "SALES" for a stored "Sales"
        // give one entry and one removal. Missing names keep the spelling given, and only an exact
        // repeat is dropped.
        QStringList &into = spelling ? found : missing;
        if (!into.contains(spelling.value_or(name)))
            into.append(spelling.value_or(name));
    }
    // Names all the missing profiles at once, so that the caller can correct the whole command in
    // one go.
    if (!missing.isEmpty()) {
        for (const QString &name : missing)
            context.report.say(u"数据库连接 "_s + name + u" 不存在."_s);
        context.report.say(u"未删除任何数据库连接."_s);
        context.report.set(u"missing"_s, QJsonArray::fromStringList(missing));
        return Failed;
    }
    platform::RegistryBatch batch;
    for (const QString &name : found)
        batch.append(tethra::profileRemoval(name));
    // Must precede the commit, while the registry still holds the values that are to go.
    const std::vector<platform::PendingChange> changes = platform::pendingChanges(context.registry, batch);
    // A dry run stops short of the commit but goes on to the same report, worded as what will be
    // deleted.
    if (!context.dryRun && !platform::commitReported(context.registry, context.dialogs, batch, u"数据库连接删除失败: "_s))
        return Failed;
    for (const QString &name : found)
        context.report.say(u"数据库连接 "_s + name + (context.dryRun ? u" 将删除."_s : u" 已删除."_s));
    reportChanges(context.report, context.dryRun, changes);
    context.report.set(u"deleted"_s, QJsonArray::fromStringList(found));
    // Set in a dry run too, where it means that the deletion would change the store.
    context.report.setChanged();
    return Done;
}

} // namespace norvixctl
