/*
 * Decides whether a prepared batch of writes for one data source is carried out, and tells the
 * user the outcome. commitLoad asks about ownership first, then lets a living UnattendedLoad
 * settle the matter, and commits last; a refusal by the first or a result from the second ends the
 * load before the commit. The UnattendedLoad is found through a file-wide pointer, so the
 * registration functions need not pass it along.
 */
#include "stowa/registration_common.h"

#include "platform/dialogs.h"
#include "platform/registry/odbc_keys.h"
#include "platform/registry/registry.h"
#include "platform/pending_writes.h"
#include "platform/reported_writes.h"
#include "stowa/datasource_list.h"

using namespace Qt::StringLiterals;

namespace stowa {

bool mayChangeDataSource(platform::Registry &registry, platform::Dialogs &dialogs, const QString &name,
                         const QString &action)
{
    // A data source's key can be opened exactly when its section exists.
    const QString key = platform::dataSourceKey(name);
    // A missing data source needs no question; the mark is read only once the key is known to
    // exist.
    if (!registry.listSubkeys(key) || isLoaderDataSource(name, registry.getString(key, u"DatabaseName"_s)))
        return true;
    // An answer other than 1, the Yes button, counts as a refusal.
    return dialogs.messageBox(u"提示"_s,
                              u"数据源 "_s + name + u" 是其他程序的数据源, 不是本程序加载的. 是否仍要"_s + action
                                  + u"它?"_s,
                              platform::Dialogs::Icon::Question, platform::Dialogs::Buttons::YesNo)
        == 1;
}

bool commitLoad(platform::Registry &registry, platform::Dialogs &dialogs, const platform::RegistryBatch &batch,
                const QString &name)
{
    if (!mayChangeDataSource(registry, dialogs, name, u"加载到"_s))
        return false;
    // An empty optional means go on and write. A settled false must end here too, so the test is
    // for a value being present, not for the value itself.
    if (const std::optional<bool> settled = UnattendedLoad::settle(registry, dialogs, batch, name))
        return *settled;
    if (!platform::commitReported(registry, dialogs, batch, u"数据库 "_s + name + u" 加载失败: "_s))
        return false;
    dialogs.messageBox(u"提示"_s, u"数据库 "_s + name + u" 加载成功."_s);
    return true;
}

namespace {

// The innermost living UnattendedLoad, not owned; null while none lives.
UnattendedLoad *g_unattended = nullptr;

} // namespace

UnattendedLoad::UnattendedLoad(bool replace, bool dryRun)
    : m_replace(replace)
    , m_dryRun(dryRun)
    , m_outer(g_unattended)
{
    g_unattended = this;
}

UnattendedLoad::~UnattendedLoad()
{
    // Restores the enclosing object, so nested ones must end in reverse order of creation, as
    // scopes do.
    g_unattended = m_outer;
}

std::optional<bool> UnattendedLoad::settle(platform::Registry &registry, platform::Dialogs &dialogs,
                                           const platform::RegistryBatch &batch, const QString &name)
{
    UnattendedLoad *load = g_unattended;
    if (!load)
        return std::nullopt;
    // Tested before the replace rule, so loading identical values again succeeds even without
    // --replace.
    if (!platform::changesRegistry(registry, batch)) {
        load->m_unchanged = true;
        dialogs.messageBox(u"提示"_s, u"数据库 "_s + name + u" 已加载, 数据源的值相同, 未改变."_s);
        return true;
    }
    const QString key = platform::dataSourceKey(name);
    // A new data source passes, and so does an existing one whose own key keeps its values while
    // the batch changes other keys.
    if (!load->m_replace && registry.listSubkeys(key) && platform::changesKey(registry, batch, key)) {
        dialogs.messageBox(u"提示"_s,
                           u"数据源 "_s + name + u" 已存在, 其值与这次加载的不同; 未改变. 要替换它, 请加 --replace."_s,
                           platform::Dialogs::Icon::StopSign);
        return false;
    }
    // Taken before the commit, while the registry still holds the old values to compare with.
    load->m_changes = platform::pendingChanges(registry, batch);
    if (!load->m_dryRun)
        return std::nullopt;
    dialogs.messageBox(u"提示"_s, u"数据库 "_s + name + u" 将加载."_s);
    // False because nothing was written, not because something failed.
    return false;
}

} // namespace stowa
