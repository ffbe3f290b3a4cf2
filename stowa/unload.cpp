#include "stowa/unload.h"

#include "platform/registry.h"

using namespace Qt::StringLiterals;

namespace stowa {

platform::Status unloadDataSource(platform::Registry &registry, const QString &name)
{
    platform::RegistryBatch batch;
    batch.deleteKey(u"HKEY_LOCAL_MACHINE\\Software\\ODBC\\ODBC.INI\\"_s + name + u"\\Engines\\Jet"_s);
    batch.deleteKey(u"HKEY_LOCAL_MACHINE\\Software\\ODBC\\ODBC.INI\\"_s + name + u"\\Engines"_s);
    batch.deleteKey(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\"_s + name);
    return registry.commit(batch);
}

} // namespace stowa
