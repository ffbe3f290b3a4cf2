#pragma once

#include <QString>

namespace platform {
class Dialogs;
class Registry;
class RegistryBatch;
} // namespace platform

namespace stowa {

// odbc.ini is shared by every ODBC program: a data source that exists without
// the loader's mark (isLoaderDataSource) is another program's; other tools
// write DatabaseName and dbTYPE too, so only the mark counts. Changing one asks
// the user first (No preselected), with the question for action ("加载" or
// "卸载"); true when the data source is the loader's, missing, or the user
// said Yes.
bool mayChangeDataSource(platform::Registry &registry, platform::Dialogs &dialogs, const QString &name,
                         const QString &action);

// Commits the writes of one registration and tells the user how it went:
// "数据库 <name> 加载成功." only when every write landed. Writing into another
// program's data source is asked first; No writes nothing.
bool commitLoad(platform::Registry &registry, platform::Dialogs &dialogs,
                const platform::RegistryBatch &batch, const QString &name);

} // namespace stowa
