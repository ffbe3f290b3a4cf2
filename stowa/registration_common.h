#pragma once

#include <QString>

namespace platform {
class Dialogs;
class Registry;
class RegistryBatch;
} // namespace platform

namespace stowa {

// Commits the writes of one registration and tells the user how it went:
// "数据库 <name> 加载成功." only when every write landed.
bool commitLoad(platform::Registry &registry, platform::Dialogs &dialogs,
                const platform::RegistryBatch &batch, const QString &name);

} // namespace stowa
