// The loader's start-up up to its first painted window, and its peer:
//   bench_startup          what stowa's main runs; quits when the main window
//                          is first painted
//   bench_startup --bare   the same program showing an empty window of the
//                          same size and flags instead; quits the same way
#include "platform/gui/widgets.h"
#include "platform/odbc/session.h"
#include "stowa/application.h"
#include "stowa/globals.h"
#include "stowa/w_tethra.h"

#include <QApplication>
#include <QEvent>

#include <cstring>

namespace {

// Ends the event loop once the first top-level window has been painted: the
// whole window is painted and shown in that one pass, children included, and
// the quit waits for the pass to end.
class QuitOnFirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow())
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const bool bare = argc > 1 && std::strcmp(argv[1], "--bare") == 0;
    QApplication app(argc, argv);
    QuitOnFirstPaint quit;
    app.installEventFilter(&quit);
    if (bare) {
        QWidget window(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        platform::fixAndCentre(&window, 1847, 1632);
        window.show();
        return app.exec();
    }
    static auto *const loader = new stowa::Application;
    loader->open();
    const int code = app.exec();
    stowa::sqlca.reset();
    return code;
}
