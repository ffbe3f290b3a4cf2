#include "norvixctl/command_line.h"
#include "platform/registry/environment.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvixctl"));
    if (const platform::Status s = platform::checkRootEnvironment(); !s) {
        std::fprintf(stderr, "%s\n", s.reason().toUtf8().constData());
        return 1;
    }
    return norvixctl::run(QCoreApplication::arguments());
}
