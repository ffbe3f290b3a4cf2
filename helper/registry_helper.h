#pragma once

#include "platform/registry/registry.h"

#include <QByteArray>
#include <QStringList>

namespace helper {

// Batches larger than this are not what the tools send.
constexpr qsizetype maxInputBytes = 1024 * 1024;

struct Outcome
{
    int exitCode = 0;
    QByteArray output; // for standard output
    QString record; // for the system log: what was committed, by whom
};

// One run of the helper with its arguments (none: commit the batch on input;
// "--read KEY": print that key of the machine store) on the system's files.
Outcome run(const QStringList &arguments, const QByteArray &input);

// One run of the reader with its arguments ("KEY": print that key of the
// machine store when it lies at or below the product's applications, which
// every user may read; the rest stays the helper's).
Outcome readApplications(const QStringList &arguments);

// The system log's record of a committed batch: who asked (the user pkexec
// names), and which keys and value names changed; never a value, since some
// are passwords. One record, short enough for syslog: what does not fit is
// counted, not listed.
QString batchRecord(const platform::RegistryBatch &batch, const QString &who);

} // namespace helper
