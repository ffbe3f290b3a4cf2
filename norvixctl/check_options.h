#pragma once

#include "norvixctl/arguments.h"

#include <QString>
#include <QStringList>

#include <optional>

// The options of norvixctl check, read where the check runs so that the
// command line knows only their names.
namespace norvixctl {

struct CheckOptions
{
    enum class Format { Table, Json, Nagios, Prometheus };
    Format format = Format::Table;
    bool ours = false; // --ours: only the tools' own entries
    int timeoutSeconds = 0; // --timeout; 0: each entry's login timeout
    QString output; // --output, for prometheus: written atomically
    std::optional<double> warningSeconds; // --warning, for nagios
};

// The options as given. problem: set when they cannot be used (a usage
// error); the format is then read as far as it could be.
CheckOptions readCheckOptions(const Arguments &args, bool json, QString *problem);

// A monitoring engine reads only stdout and the exit code: a usage error of
// check --format nagios says so there, with UNKNOWN's exit code. Nothing
// for any other command line.
std::optional<int> pluginUsageError(const Arguments &args, const QString &problem);

} // namespace norvixctl
