#pragma once

#include "platform/registry/registry.h"

#include <QByteArray>
#include <QStringList>

namespace helper {

// Batches larger than this are not what the tools send.
constexpr qsizetype maxInputBytes = 1024 * 1024;

// Whether the batch touches only what the tools write (data sources, driver
// entries, the manager's profiles), with names the windows accept, and names
// driver, setup and engine files only where no one but root can change them.
platform::Status checkBatch(const platform::RegistryBatch &batch);

struct Outcome
{
    int exitCode = 0;
    QByteArray output; // for standard output
};

// One run of the helper with its arguments (none: commit the batch on input;
// "--read KEY": print that key of the machine store) on the system's files.
Outcome run(const QStringList &arguments, const QByteArray &input);

// One run of the reader with its arguments ("KEY": print that key of the
// machine store when it lies at or below the product's applications, which
// every user may read; the rest stays the helper's).
Outcome readApplications(const QStringList &arguments);

} // namespace helper
