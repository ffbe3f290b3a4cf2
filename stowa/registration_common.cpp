#include "stowa/registration_common.h"

#include "platform/dialogs.h"
#include "platform/registry/odbc_keys.h"
#include "platform/registry/registry.h"
#include "platform/reported_writes.h"
#include "stowa/datasource_list.h"

using namespace Qt::StringLiterals;

namespace stowa {

bool mayChangeDataSource(platform::Registry &registry, platform::Dialogs &dialogs, const QString &name,
                         const QString &action)
{
    // A data source's key can be opened exactly when its section exists.
    const QString key = platform::dataSourceKey(name);
    if (!registry.listSubkeys(key) || isLoaderDataSource(name, registry.getString(key, u"DatabaseName"_s)))
        return true;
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
    if (!platform::commitReported(registry, dialogs, batch, u"数据库 "_s + name + u" 加载失败: "_s))
        return false;
    dialogs.messageBox(u"提示"_s, u"数据库 "_s + name + u" 加载成功."_s);
    return true;
}

} // namespace stowa
