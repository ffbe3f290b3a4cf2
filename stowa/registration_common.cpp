#include "stowa/registration_common.h"

#include "platform/dialogs.h"
#include "platform/registry.h"

using namespace Qt::StringLiterals;
using platform::Dialogs;

namespace stowa {

QString dataSourceKey(const QString &name)
{
    return u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\"_s + name;
}

QString driverKey(const QString &driver)
{
    return u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\"_s + driver;
}

QString platformFileName(const QString &windowsName)
{
    if (windowsName.endsWith(u".dll"_s, Qt::CaseInsensitive))
        return u"lib"_s + windowsName.chopped(4) + u".so"_s;
    if (windowsName.endsWith(u".exe"_s, Qt::CaseInsensitive))
        return windowsName.chopped(4);
    return windowsName;
}

QString platformFile(const QString &folder, const QString &windowsName)
{
    return folder + u'/' + platformFileName(windowsName);
}

QString commandLine(const QString &program, const QString &switches)
{
    const QString quoted = program.contains(u' ') ? u'"' + program + u'"' : program;
    return quoted + switches;
}

bool acceptDataSourceName(Dialogs &dialogs, const QString &name)
{
    if (platform::checkDataSourceName(name))
        return true;
    dialogs.messageBox(u"提示"_s,
                       u"数据源名称 \""_s + name
                           + u"\" 无效: 须为1到32个字符, 首尾不能有空格, 且不能包含 [ ] { } ( ) , ; ? * = ! @ \\ 等字符."_s,
                       Dialogs::Icon::StopSign);
    return false;
}

bool commitLoad(platform::Registry &registry, Dialogs &dialogs, const platform::RegistryBatch &batch,
                const QString &name)
{
    if (const platform::Status status = registry.commit(batch); !status) {
        dialogs.messageBox(u"提示"_s, u"数据库 "_s + name + u" 加载失败: "_s + status.reason(), Dialogs::Icon::StopSign);
        return false;
    }
    dialogs.messageBox(u"提示"_s, u"数据库 "_s + name + u" 加载成功."_s);
    return true;
}

} // namespace stowa
