#include "stowa/unload.h"

#include "platform/registry/odbc_keys.h"
#include "platform/registry/registry.h"

using namespace Qt::StringLiterals;

namespace stowa {

platform::Status unloadDataSource(platform::Registry &registry, const QString &name)
{
    // Such a section is the driver manager's own: never delete it as a data source.
    if (platform::isReservedDataSourceName(name))
        return platform::checkDataSourceName(name);
    platform::RegistryBatch batch;
    const QString key = platform::dataSourceKey(name);
    batch.deleteKey(key + u"\\Engines\\Jet"_s);
    batch.deleteKey(key + u"\\Engines"_s);
    batch.deleteKey(key);
    return registry.commit(batch);
}

} // namespace stowa
