#include "stowa/registration_common.h"

#include "platform/dialogs.h"
#include "platform/reported_writes.h"

using namespace Qt::StringLiterals;

namespace stowa {

bool commitLoad(platform::Registry &registry, platform::Dialogs &dialogs, const platform::RegistryBatch &batch,
                const QString &name)
{
    if (!platform::commitReported(registry, dialogs, batch, u"数据库 "_s + name + u" 加载失败: "_s))
        return false;
    dialogs.messageBox(u"提示"_s, u"数据库 "_s + name + u" 加载成功."_s);
    return true;
}

} // namespace stowa
