#pragma once

#include "platform/pending_writes.h"

#include <vector>

namespace norvixctl {

class Report;

// Puts what a command writes, or in a dry run would write, into the report:
// "changes" in JSON, each a data source, driver, profile or other key with
// the names of its values (never what they hold); a dry run also says each.
void reportChanges(Report &report, bool dryRun, const std::vector<platform::PendingChange> &changes);

} // namespace norvixctl
