#include "stowa/unload.h"

#include "platform/registry/odbc_keys.h"
#include "platform/registry/registry.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace stowa {

platform::Status unloadDataSource(platform::Registry &registry, const QString &name)
{
    // Such a section is the driver manager's own: never delete it as a data source.
    if (platform::isReservedDataSourceName(name))
        return platform::checkDataSourceName(name);
    // Deleting a missing key succeeds: without this, a name the driver
    // manager does not know would be reported as unloaded. A file that cannot
    // be read is left to the commit, which names it.
    const auto names = registry.listSubkeys(platform::dataSourceKey(QString()));
    if (names && std::none_of(names->cbegin(), names->cend(), [&](const QString &n) {
            return platform::sameIniName(n, name);
        }))
        return platform::Status::failure(u"数据源 "_s + name + u" 不存在"_s);
    return registry.commit(unloadWrites(name));
}

platform::RegistryBatch unloadWrites(const QString &name)
{
    const QString key = platform::dataSourceKey(name);
    platform::RegistryBatch batch;
    batch.deleteKey(key + u"\\Engines\\Jet"_s);
    batch.deleteKey(key + u"\\Engines"_s);
    batch.deleteKey(key);
    return batch;
}

} // namespace stowa
