#include "stowa/application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    stowa::Application stowa;
    stowa.open();
    return app.exec();
}
