#include "norvixctl/command_line.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvixctl"));
    return norvixctl::run(QCoreApplication::arguments());
}
