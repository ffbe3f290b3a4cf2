/*
 * Turns a command's pending changes into report entries. kindOf splits each key into a known
 * prefix, which gives the kind, and the remaining name. The entries go into the report in either
 * mode, while the spoken lines are for a dry run.
 */
#include "norvixctl/changes.h"

#include "norvixctl/report.h"
#include "platform/registry/odbc_keys.h"
#include "tethra/profile_store.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace norvixctl {
namespace {

struct Kind
{
    QString prefix; // of the key, with the trailing "\"
    QString json;
    QString words;
};

// What the key is to an administrator, and its name as such.
std::pair<const Kind *, QString> kindOf(const QString &key)
{
    // Empty names leave just the prefix of each key. The table is static because kindOf returns
    // pointers into it.
    static const Kind kinds[] = {
        {platform::dataSourceKey(QString()), u"dsn"_s, u"数据源"_s},
        {platform::driverKey(QString()), u"driver"_s, u"驱动程序"_s},
        {tethra::profilesKey(), u"profile"_s, u"数据库连接"_s},
    };
    static const Kind other{QString(), u"key"_s, u"注册表键"_s};
    // A key equal to the prefix has no name left, so it falls through to the general kind with its
    // full path.
    for (const Kind &kind : kinds)
        if (key.startsWith(kind.prefix, Qt::CaseInsensitive) && key.size() > kind.prefix.size())
            return {&kind, key.mid(kind.prefix.size())};
    return {&other, key};
}

} // namespace

void reportChanges(Report &report, bool dryRun, const std::vector<platform::PendingChange> &changes)
{
    using Action = platform::PendingChange::Action;
    QJsonArray entries;
    for (const platform::PendingChange &change : changes) {
        const auto [kind, name] = kindOf(change.key);
        const bool removes = change.action == Action::Remove;
        entries.append(QJsonObject{
            {u"kind"_s, kind->json},
            {u"name"_s, name},
            {u"action"_s, removes ? u"remove"_s : change.action == Action::Add ? u"add"_s : u"rewrite"_s},
            {u"values"_s, QJsonArray::fromStringList(change.values)},
        });
        // A removal is said without value names; additions and rewrites list them after a colon.
        if (dryRun)
            report.say((removes ? u"将删除 "_s : change.action == Action::Add ? u"将添加 "_s : u"将改写 "_s) + kind->words
                       + u' ' + name + (removes ? QString() : u": "_s + change.values.join(u", "_s)));
    }
    report.set(u"changes"_s, entries);
}

} // namespace norvixctl
