#pragma once

#include <QString>

namespace stowa {

// The loader's own images, by the role they play in the windows.
enum class Picture {
    Banner, // 400 x 40
    Application,
    SelectTable,
    ConnectedDatabase,
    DisconnectedDatabase,
    DatabaseAdministration,
    DeclareProcedure,
    Exit,
};

// Resource path of the image, ready to load.
QString picturePath(Picture picture);

} // namespace stowa
