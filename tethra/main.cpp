#include "tethra/application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    tethra::Application tethra;
    tethra.open();
    return 0;
}
