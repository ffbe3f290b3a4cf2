#pragma once

#include "platform/registry/registry.h"

#include <functional>
#include <optional>
#include <vector>

namespace platform {

// More operations than any batch of the tools holds (an import of thousands
// of profiles is one batch of five values each).
constexpr qsizetype maxBatchOperations = 50000;

// What root writes for anyone, the root helper and a tool committing as root
// alike: only the keys the tools write (data sources, driver entries, the
// manager's profiles), with names the windows accept, and in each only the
// value names the tools write (their registrations' tables), compared as the
// driver manager compares names (ASCII letters without case), with the
// values they write. A data source's names are those of the registrations
// whose driver library it names; a driver library is one a registration
// names (its file name), or the Access driver of root's own settings. Values
// that name a library or a program must be files only root can change, an
// engine's command line holds the registration's engine and switches only,
// and a database file must exist. No key or value name holds a control
// character.
// The first refused operation refuses the whole batch, named in the reason.
Status checkRootBatch(const RegistryBatch &batch);

// A data source a batch touches, as the batch leaves it: its key, its
// driver (empty: none), and its values by name.
struct DataSourceAfter
{
    QString key;
    QString driver;
    std::function<std::optional<QString>(const QString &)> read;
};

// Whether every value each such data source holds afterwards is one its
// driver's registrations write, as checkRootBatch admits it. Only names root
// may ever write into a data source are looked at: no others can have come
// through root.
Status checkKeptValues(const std::vector<DataSourceAfter> &sources);

} // namespace platform
