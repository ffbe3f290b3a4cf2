// norvix-odbc-probe: loads a driver library or connects and probes, so that
// a driver that crashes or hangs takes only this process with it.
#include "health/probe_program.h"
#include "platform/locale/root_environment.h"
#include "platform/locale/utf8_locale.h"

#include <QCoreApplication>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    platform::keepOnlyRootsEnvironment();
    platform::chooseUtf8Locale();
    ::umask(022); // a file a driver makes as root (a new database, a log) is not for the caller's umask to open
    QCoreApplication app(argc, argv);
    const int code = platform::health::runProbe(QCoreApplication::arguments().mid(1));
    // A driver's own clean-up at exit is none of the answer's business.
    std::fflush(nullptr);
    std::_Exit(code);
}
