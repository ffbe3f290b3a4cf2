#include "tethra/profile_save.h"

#include "platform/dialogs.h"
#include "platform/registry/registry.h"
#include "platform/reported_writes.h"
#include "tethra/profile_data_source.h"
#include "tethra/profile_store.h"

using namespace Qt::StringLiterals;

namespace tethra {

bool saveProfile(platform::Registry &registry, platform::Dialogs &dialogs, const QString &folder, const QString &name,
                 const Profile &profile)
{
    if (const QString problem = profileProblem(name, profile); !problem.isEmpty()) {
        dialogs.messageBox(u"提示"_s, problem, platform::Dialogs::Icon::StopSign);
        return false;
    }
    if (!mayReplaceDataSource(registry, dialogs, profile))
        return false;
    // The profile and its data source are one batch: refused, neither is
    // written. A data source that cannot be made leaves the profile alone.
    platform::RegistryBatch batch = profileWrites(name, profile);
    if (savesDataSource(profile.serverType) && dataSourceReady(dialogs, folder, profile))
        batch.append(profileDataSourceWrites(folder, profile));
    return platform::commitReported(registry, dialogs, batch, u"数据库连接 "_s + name + u" 保存失败: "_s);
}

} // namespace tethra
