/*
 * Maps picture roles to images compiled into the program and loads them as pixmaps or icons.
 * picturePath registers the resources before it hands out a path, so a path into them should come
 * from there. pictureIcon builds on both picturePath and loadPicture.
 */
#include "platform/gui/artwork.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

using namespace Qt::StringLiterals;

// The resources sit in a static library: nothing would pull them into the
// program unless they are initialised by name, outside any namespace.
static void initArtworkResources()
{
    Q_INIT_RESOURCE(artwork);
}

namespace platform {

namespace {

QString fileName(Picture picture)
{
    switch (picture) {
    case Picture::LoaderBanner:
        return u"banner_stowa.png"_s;
    case Picture::ManagerBanner:
        return u"banner_tethra.png"_s;
    case Picture::LoaderIcon:
        return u"stowa.png"_s;
    case Picture::ManagerIcon:
        return u"tethra.png"_s;
    case Picture::SelectTable:
        return u"select_table.png"_s;
    case Picture::ConnectedDatabase:
        return u"database_connected.png"_s;
    case Picture::DisconnectedDatabase:
        return u"database_disconnected.png"_s;
    case Picture::DatabaseProfile:
        return u"database_profile.png"_s;
    case Picture::DatabaseAdministration:
        return u"database_admin.png"_s;
    case Picture::DeclareProcedure:
        return u"declare_procedure.png"_s;
    case Picture::Exit:
        return u"exit.png"_s;
    }
    // Reached only by a value outside the enumerators; picturePath then returns the bare folder,
    // which loads as a null pixmap.
    return QString();
}

} // namespace

QString picturePath(Picture picture)
{
    // A local static is initialised once, on the first call, so the resources are registered
    // before any path is returned.
    static const bool initialised = (initArtworkResources(), true);
    Q_UNUSED(initialised);
    return u":/norvix/"_s + fileName(picture);
}

QPixmap loadPicture(const QString &path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    // With detection left on, a failed match would send the reader on to other formats. An
    // unreadable file gives a null pixmap.
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon pictureIcon(Picture picture)
{
    const QString path = picturePath(picture);
    QIcon icon(loadPicture(path));
    if (qGuiApp->devicePixelRatio() > 1.0) {
        // The reader gives an "@2x" file its pixel ratio of 2.
        const QString doubled = path.chopped(4) + u"@2x.png"_s;
        if (QFileInfo::exists(doubled))
            icon.addPixmap(loadPicture(doubled));
    }
    return icon;
}

} // namespace platform
