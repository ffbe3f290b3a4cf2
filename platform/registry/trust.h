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
    // Whether every file system on the way must allow set-user-ID programs:
    // the mounts a user may make (removable media, images, FUSE) do not.
    bool suidMount = false;
    // Whether the target may not exist yet: then only root could ever make it
    // when every folder that exists on its way is root's and not sticky.
    bool mayBeMissing = false;
};

// Whether no one but root can have put the target there, as the path is
// written: it is absolute, each component is taken in turn from "/" (".."
// included, as the kernel takes it), the target and every folder reached
// belong to root and no one else may write them, within what trust allows.
// A symbolic link is followed only when it is root's in a folder of root's
// that no one else may write (a sticky one included), and its target is
// checked the same way; /proc and its magic links are never entered. The
// failure says what is wrong, without naming the path.
Status checkRootOnly(const QString &path, const Trust &trust);

// Whether the path names an existing regular file, each component taken in
// turn from "/", following only the symbolic links checkRootOnly follows.
Status checkPlainFile(const QString &path);

// checkRootOnly for a file with sticky folders above allowed: the rule for
// the system's settings files.
bool onlyRootCanChange(const QString &path);

} // namespace platform
