#pragma once

#include "health/health_check.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A run of the check as the monitoring engines that administrators run read
// it: a monitoring plugin's answer, and node_exporter's textfile format.
namespace platform::health {

struct Run
{
    QList<FileInEffect> files;
    QList<Outcome> outcomes;
    qint64 ms = 0; // the run's time
    qint64 endedMsSinceEpoch = 0;
};

// The status line with its performance data, then one line per problem, and
// the exit code: 0 OK, 1 WARNING (all passed, one took longer than
// warningSeconds), 2 CRITICAL (an entry failed or a file cannot be used).
struct PluginAnswer
{
    QStringList lines;
    int exitCode = 0;
};
PluginAnswer pluginAnswer(const Run &run, std::optional<double> warningSeconds);

// What a plugin says when it cannot check at all; its exit code is 3.
QString pluginUnknown(const QString &reason);
constexpr int pluginUnknownExit = 3;

// The text exposition format: per entry whether it passed, its time and its
// layers that ran, per file in effect whether it can be used, the counts and
// the run's time.
QString prometheusText(const Run &run);

} // namespace platform::health
