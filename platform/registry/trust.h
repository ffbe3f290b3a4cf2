#pragma once

#include "platform/registry/status.h"

#include <QString>

namespace platform {

// How far a path must be root's own for root to use it.
struct Trust
{
    enum class Target { File, Folder };
    Target target = Target::File;
    // A sticky folder (/tmp) above the target: others may add entries there,
    // but not replace root's. Refused for what root will load or start later,
    // when the entry may be gone and re-created by anyone.
    bool stickyAbove = false;
    // Whether the target may itself be a sticky folder (TMPDIR=/tmp).
    bool stickyTarget = false;
    // Whether the target's file system must allow set-user-ID programs: the
    // mounts a user may make (removable media, images, FUSE) do not.
    bool suidMount = false;
};

// Whether no one but root can have put the target there, as the path is
// written: it is absolute, every component is reached without following a
// link (symbolic or /proc's), the target and every folder above it belong to
// root and no one else may write them, within what trust allows. The failure
// says what is wrong, without naming the path.
Status checkRootOnly(const QString &path, const Trust &trust);

// Whether the path names an existing regular file reached without following a
// link in any component.
Status checkPlainFile(const QString &path);

// checkRootOnly for a file or a folder with sticky folders above allowed: the
// rule for the system's settings files.
bool onlyRootCanChange(const QString &path);
bool onlyRootCanChangeFolder(const QString &path);

} // namespace platform
