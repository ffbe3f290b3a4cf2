// The floor under the connect figures: a program that starts Qt Core as
// bench_driver does (Qt Core's libraries loaded, the application object made)
// and returns. Exit status 0.
#include <QCoreApplication>

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    return 0;
}
