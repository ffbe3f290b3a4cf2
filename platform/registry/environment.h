#pragma once

#include "platform/registry/status.h"

namespace platform {

// Running as root, a location taken from the environment is used only when
// root alone can have put it there: sudo -E and the like hand root the
// invoking user's variables. ODBCSYSINI names a folder, ODBCINI an ".ini" file,
// ODBCINSTINI an ".ini" file name in ODBCSYSINI, NORVIX_REGISTRY a ".reg" file:
// each file, walked as the registry will open it, in a folder that belongs to
// root, that no one else may write and that is not sticky (one not made yet
// is fine when only root could make it). TMPDIR, XDG_CONFIG_HOME and
// XDG_CONFIG_DIRS name folders that only root may change; a settings folder
// that does not exist is not read, and so is no reason to refuse. A failure
// names the variable. Not root: always success. Checked again at each commit
// as root, since what the names lead to may change after start-up.
Status checkRootEnvironment();

} // namespace platform
