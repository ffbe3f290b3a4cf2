#pragma once

#include "platform/registry/status.h"

namespace platform {

// Running as root, a location taken from the environment (ODBCINI, ODBCSYSINI,
// ODBCINSTINI, NORVIX_REGISTRY, TMPDIR, XDG_CONFIG_HOME, XDG_CONFIG_DIRS) is
// used only when it and every folder above it belong to root and no one else
// may write them: sudo -E and the like hand root the invoking user's
// variables. A failure names the variable. Not root: always success.
Status checkRootEnvironment();

} // namespace platform
