#include "stowa/application.h"

#include "platform/gui/installation.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (!platform::acceptRootEnvironment())
        return 1;
    stowa::Application stowa;
    stowa.open();
    return app.exec();
}
