#include "stowa/application.h"
#include "stowa/globals.h"

#include "platform/gui/installation.h"
#include "platform/locale/root_environment.h"
#include "platform/locale/utf8_locale.h"
#include "platform/odbc/driver_call.h"
#include "platform/odbc/session.h"

#include <QApplication>

#include <sys/stat.h>

int main(int argc, char *argv[])
{
    platform::keepOnlyRootsEnvironment();
    platform::chooseUtf8Locale();
    ::umask(022); // root's new system files are not for the caller's umask to open
    QApplication app(argc, argv);
    if (!platform::acceptRootEnvironment())
        return 1;
    // Kept to the end of the process: the system takes a window with
    // thousands of list entries back faster than they are freed one by one.
    // The session still ends as the application would end it.
    static auto *const loader = new stowa::Application;
    loader->open();
    const int code = app.exec();
    platform::endIfConnectsRunning(code); // a driver stuck in a connect must not hold the exit
    stowa::sqlca.reset();
    return code;
}
