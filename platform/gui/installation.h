#pragma once

#include "platform/gui/artwork.h"

#include <QIcon>
#include <QString>

class QWidget;

namespace platform {

// The name under which a program's desktop entry, icons, metainfo and polkit
// action are installed, for its icon picture (LoaderIcon or ManagerIcon).
QString installedName(Picture programIcon);

// At start-up, before any window: ties the program's windows to its desktop
// entry, and looks icons up first in the installation the program runs from
// (<prefix>/share/icons beside <prefix>/bin), then in the system's.
void useInstallation(Picture programIcon);

// Running as root (sudo -E and the like) with a variable that names a
// location others may change: a stop box names it and the result is false,
// and the program should end without touching anything.
bool acceptRootEnvironment();

// The program's icon: the installed one at all its sizes, else the built-in
// image.
QIcon programIcon(Picture programIcon);

// Logs, in the category "norvix.installation" (off unless enabled, as with
// QT_LOGGING_RULES=norvix.installation.info=true), that the main window is
// shown and where the program's icon came from.
void logShown(Picture programIcon, const QWidget &window);

} // namespace platform
