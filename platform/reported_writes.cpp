/*
 * Puts a stop box in front of the user when a data-source name is refused or a commit fails, and
 * returns false so that the caller can stop.
 */
#include "platform/reported_writes.h"

#include "platform/dialogs.h"
#include "platform/registry/registry.h"

using namespace Qt::StringLiterals;

namespace platform {

bool acceptDataSourceName(Dialogs &dialogs, const QString &name)
{
    if (checkDataSourceName(name))
        return true;
    // Reached only once the name is refused; this test just picks the message, since the general
    // one about length and characters would not explain a reserved name.
    if (isReservedDataSourceName(name)) {
        dialogs.messageBox(u"提示"_s,
                           u"数据源名称 \""_s + name + u"\" 无效: \"ODBC Data Sources\" 和 \"Default\" 是 ODBC 保留的名称."_s,
                           Dialogs::Icon::StopSign);
        return false;
    }
    dialogs.messageBox(u"提示"_s,
                       u"数据源名称 \""_s + name
                           + u"\" 无效: 须为1到32个字节(约10个汉字), 首尾不能有空格, 且不能包含 [ ] { } ( ) , ; ? * = ! @ \\ 等字符."_s,
                       Dialogs::Icon::StopSign);
    return false;
}

bool commitReported(Registry &registry, Dialogs &dialogs, const RegistryBatch &batch, const QString &failureText)
{
    const Status status = registry.commit(batch);
    // The reason is joined on directly, so failureText must bring its own separator.
    if (!status)
        dialogs.messageBox(u"提示"_s, failureText + status.reason(), Dialogs::Icon::StopSign);
    return status.ok();
}

} // namespace platform
