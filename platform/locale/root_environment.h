#pragma once

namespace platform {

// Run as root, keeps of the caller's environment only what the tools take
// from it: their own locations (checked later, as they are used), the locale,
// the terminal and the desktop session, and what pkexec passes. Everything
// else goes before any library reads it: under "sudo -E" a variable such as
// GCONV_PATH, LOCPATH, TDSDUMP or QT_PLUGIN_PATH would have the C library, a
// driver or Qt load or write a file of the caller's choosing as root. Call it
// first in main, before any other thread runs.
void keepOnlyRootsEnvironment();

} // namespace platform
