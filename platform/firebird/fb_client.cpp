/*
 * Loads Firebird's client library at run time and fills one table of function pointers from it.
 * Both public functions go through the same stored result, so the load is tried once per process
 * and its outcome, good or bad, is kept. loadClient has to succeed before client is used, because
 * client returns the table without looking at the failure text.
 */
#include "platform/firebird/fb_client.h"

#include <dlfcn.h>

namespace platform::firebird {
namespace {

struct Loaded
{
    Client client;
    QString failure; // empty: loaded
};

Loaded load()
{
    Loaded loaded;
    // Found as a linked library would be. Global, as linked, for the
    // plugins the library loads in turn.
    void *library = ::dlopen("libfbclient.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        loaded.failure = QString::fromLocal8Bit(::dlerror());
        return loaded;
    }
#define NORVIX_FB_RESOLVE(name)                                                                                       \
    loaded.client.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));                               \
    if (!loaded.client.name) {                                                                                        \
        loaded.failure = QStringLiteral("libfbclient.so.2: " #name);                                                  \
        return loaded;                                                                                                \
    }
    NORVIX_FB_ENTRIES(NORVIX_FB_RESOLVE)
#undef NORVIX_FB_RESOLVE
    return loaded;
}

// The local static is initialised by the first caller; threads arriving meanwhile wait for it, and
// a failed load is not tried again.
const Loaded &loadedOnce()
{
    static const Loaded loaded = load();
    return loaded;
}

} // namespace

const Client *loadClient(QString *failure)
{
    const Loaded &loaded = loadedOnce();
    if (loaded.failure.isEmpty())
        return &loaded.client;
    *failure = loaded.failure;
    return nullptr;
}

const Client &client()
{
    return loadedOnce().client;
}

} // namespace platform::firebird
