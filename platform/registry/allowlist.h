#pragma once

#include "platform/registry/registry.h"

namespace platform {

// More operations than any batch of the tools holds (an import of thousands
// of profiles is one batch of five values each).
constexpr qsizetype maxBatchOperations = 50000;

// What root writes for anyone, the root helper and a tool committing as root
// alike: only the keys the tools write (data sources, driver entries, the
// manager's profiles), with names the windows accept, and in each only the
// value names the tools write, compared without case. A data source's names
// are those of the driver library it names. Values that name a library or a
// program must be files only root can change, an engine's command line holds
// the engine and the loader's switches only, and a database file must exist.
// The first refused operation refuses the whole batch, named in the reason.
Status checkRootBatch(const RegistryBatch &batch);

} // namespace platform
