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
    if (!platform::commitReported(registry, dialogs, profileWrites(name, profile),
                                  u"数据库连接 "_s + name + u" 保存失败: "_s))
        return false;
    if (savesDataSource(profile.serverType))
        registerProfileDataSource(registry, dialogs, folder, profile);
    return true;
}

} // namespace tethra
