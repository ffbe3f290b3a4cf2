/*
 * Settles the process's environment, locale and umask before Qt starts, then hands the arguments
 * to run(), whose result is the exit code.
 */
#include "norvixctl/command_line.h"
#include "platform/registry/environment.h"
#include "platform/locale/root_environment.h"
#include "platform/locale/utf8_locale.h"

#include <QCoreApplication>

#include <cstdio>

#include <sys/stat.h>

int main(int argc, char *argv[])
{
    platform::keepOnlyRootsEnvironment();
    platform::chooseUtf8Locale();
    ::umask(022); // root's new system files are not for the caller's umask to open
    // Qt takes up the environment and locale as it starts, so both must be settled by now.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvixctl"));
    if (const platform::Status s = platform::checkRootEnvironment(); !s) {
        std::fprintf(stderr, "%s\n", s.reason().toUtf8().constData());
        return 1;
    }
    return norvixctl::run(QCoreApplication::arguments());
}
