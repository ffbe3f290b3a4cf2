#pragma once

#include <QString>

namespace platform {

// The tools' own images, by the role they play in the windows.
enum class Picture {
    LoaderBanner, // 400 x 40
    ManagerBanner, // 400 x 40
    LoaderIcon,
    ManagerIcon,
    SelectTable,
    ConnectedDatabase,
    DisconnectedDatabase,
    DatabaseProfile,
    DatabaseAdministration,
    DeclareProcedure,
    Exit,
};

// Resource path of the image, ready to load.
QString picturePath(Picture picture);

} // namespace platform
