#pragma once

#include "health/monitoring.h"
#include "norvixctl/check_options.h"
#include "norvixctl/commands.h"

// What norvixctl check says, in the format asked for.
namespace norvixctl {

// The progress line on a terminal's stderr: entries done of all and the one
// running longest, redrawn in place; done: the line is cleared.
void showProgress(const platform::health::Progress &progress);
void clearProgress();

// A usage error of check's own options, as the format asks it said.
Exit checkUsageError(Context &context, const CheckOptions &options, const QString &problem);

// The run's result on stdout (or in --output's file) and the exit code.
Exit finishCheck(Context &context, const CheckOptions &options, const platform::health::Run &run);

} // namespace norvixctl
