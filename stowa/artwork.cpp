#include "stowa/artwork.h"


using namespace Qt::StringLiterals;

// The resources sit in a static library: nothing would pull them into the
// program unless they are initialised by name, outside any namespace.
static void initStowaResources()
{
    Q_INIT_RESOURCE(stowa);
}

namespace stowa {

namespace {

QString fileName(Picture picture)
{
    switch (picture) {
    case Picture::Banner:
        return u"banner.png"_s;
    case Picture::Application:
        return u"stowa.png"_s;
    case Picture::SelectTable:
        return u"select_table.png"_s;
    case Picture::ConnectedDatabase:
        return u"database_connected.png"_s;
    case Picture::DisconnectedDatabase:
        return u"database_disconnected.png"_s;
    case Picture::DatabaseAdministration:
        return u"database_admin.png"_s;
    case Picture::DeclareProcedure:
        return u"declare_procedure.png"_s;
    case Picture::Exit:
        return u"exit.png"_s;
    }
    return QString();
}

} // namespace

QString picturePath(Picture picture)
{
    static const bool initialised = (initStowaResources(), true);
    Q_UNUSED(initialised);
    return u":/stowa/"_s + fileName(picture);
}

} // namespace stowa
