#pragma once

#include <QIcon>
#include <QPixmap>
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

// An image file read as the format its name gives: asking every image plugin
// whether it reads the file would load them all at start-up.
QPixmap loadPicture(const QString &path);

// The image as an icon, with its double-size drawing ("@2x") on high-density
// screens, as QIcon(picturePath(picture)) has it.
QIcon pictureIcon(Picture picture);

} // namespace platform
