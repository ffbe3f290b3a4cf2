#include "tethra/application.h"

#include "platform/gui/installation.h"
#include "platform/locale/root_environment.h"
#include "platform/locale/utf8_locale.h"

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
    tethra::Application tethra;
    tethra.open();
    return 0;
}
