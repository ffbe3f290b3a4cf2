/*
 * Finds stored profiles by name whatever the case. The names are read from the registry, keyed by
 * their folded form and looked up by the folded argument, and the result is the stored spelling,
 * which later reads and writes should use.
 */
#include "norvixctl/profile_names.h"

#include "norvixctl/commands.h"
#include "platform/registry/registry.h"
#include "tethra/profile_store.h"

using namespace Qt::StringLiterals;

namespace norvixctl {

QHash<QString, QString> storedNames(const QStringList &names)
{
    // If two names fold alike, the later one replaces the earlier.
    QHash<QString, QString> spelling;
    for (const QString &stored : names)
        spelling.insert(stored.toCaseFolded(), stored);
    return spelling;
}

std::optional<QString> storedName(const QHash<QString, QString> &names, const QString &name)
{
    const auto found = names.constFind(name.toCaseFolded());
    return found == names.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

std::optional<QStringList> profileNames(Context &context)
{
    if (std::optional<QStringList> names = tethra::listProfiles(context.registry))
        return names;
    // listProfiles gives nothing both for a missing key and for a failed read; this tells them
    // apart, so that a failure does not pass for an empty store.
    if (const std::optional<QString> why = context.registry.unreadable(tethra::profilesKey())) {
        context.report.say(u"无法读取数据库连接: "_s + *why);
        return std::nullopt;
    }
    return QStringList();
}

std::optional<QString> namedProfile(Context &context)
{
    const std::optional<QStringList> names = profileNames(context);
    if (!names)
        return std::nullopt;
    const std::optional<QString> name = storedName(storedNames(*names), context.argument);
    if (!name)
        context.report.say(u"数据库连接 "_s + context.argument + u" 不存在."_s);
    return name;
}

} // namespace norvixctl
