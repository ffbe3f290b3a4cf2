#pragma once

#include "platform/registry/status.h"

#include <QString>

namespace platform {
class Registry;
class RegistryBatch;
} // namespace platform

namespace stowa {

// Removes the data source name: first the Engines\Jet and Engines keys an
// Access data source may carry, then its own key. One batch, so the three go
// under one lock and the file is replaced once, or not at all. A data source
// that is not there is a failure that says so.
platform::Status unloadDataSource(platform::Registry &registry, const QString &name);

// What unloading name deletes, nothing checked.
platform::RegistryBatch unloadWrites(const QString &name);

} // namespace stowa
