#include "tethra/application.h"

#include "platform/gui/installation.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (!platform::acceptRootEnvironment())
        return 1;
    tethra::Application tethra;
    tethra.open();
    return 0;
}
