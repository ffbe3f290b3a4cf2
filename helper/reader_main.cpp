// Prints the product's applications from the machine store, which only root
// may read as a whole; started through pkexec, which asks no password for it.
#include "helper/registry_helper.h"
#include "platform/locale/root_environment.h"
#include "platform/locale/utf8_locale.h"

#include <sys/stat.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    platform::keepOnlyRootsEnvironment();
    platform::chooseUtf8Locale();
    ::umask(022); // as every program of the tools: nothing of the caller's shapes what root does
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const helper::Outcome outcome = helper::readApplications(arguments);
    std::fwrite(outcome.output.constData(), 1, size_t(outcome.output.size()), stdout);
    return outcome.exitCode;
}
