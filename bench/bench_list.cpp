// The loader's list build over a large odbc.ini and many database folders, next
// to the driver manager's own listing of the same file, at three sizes to show
// how it grows.
#include "bench/bench_common.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "stowa/datasource_list.h"
#include "stowa/parameter_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

struct Figures
{
    int dataSources = 0;
    int folders = 0;
    double listing = 0; // the "*." listing of the current folder, taken once per window
    double parameterFiles = 0; // the DBLOC test of every folder, part of each build
    double cold = 0; // a registry that has to parse odbc.ini, as after a registration
    double warm = 0; // odbc.ini unchanged since the last build
    double odbcinst = 0;
    qsizetype shown = 0;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// n data sources made by the loader, and n / 10 folders offered by their
// parameter files, none of them registered: every folder costs its file reads.
bool prepare(const QDir &root, int dataSources, int folders)
{
    QByteArray ini;
    for (int i = 0; i < dataSources; ++i) {
        const QByteArray name = "DSN" + QByteArray::number(i).rightJustified(5, '0');
        ini += "[" + name + "]\nDriver=/opt/norvix/libdbodbc9.so\nDatabaseFile=/opt/norvix/vantry/" + name
               + ".db\nDatabaseName=" + name + "\ndbTYPE=DB\nDescription=bench\n\n";
    }
    if (!writeFile(root.filePath(QStringLiteral("odbc.ini")), ini)
        || !writeFile(root.filePath(QStringLiteral("odbcinst.ini")), {}))
        return false;
    const QDir current(root.filePath(QStringLiteral("cwd")));
    for (int i = 0; i < folders; ++i) {
        const QString name = QStringLiteral("local%1").arg(i, 4, 10, QLatin1Char('0'));
        if (!current.mkpath(name)
            || !writeFile(current.filePath(name + QLatin1Char('/') + name + QStringLiteral(".ini")),
                          "[System]\nDBTYPE=DB\nDBLOC=1\n"))
            return false;
    }
    return QDir::setCurrent(current.path());
}

Figures measure(int dataSources, int folders, int runs)
{
    Figures f{dataSources, folders};
    QTemporaryDir dir;
    qputenv("ODBCSYSINI", dir.path().toLocal8Bit());
    qputenv("HOME", dir.path().toLocal8Bit());
    qputenv("NORVIX_REGISTRY", dir.filePath(QStringLiteral("registry.reg")).toLocal8Bit());
    if (!dir.isValid() || !prepare(QDir(dir.path()), dataSources, folders))
        return f;

    QStringList lb_1;
    f.listing = bench::medianMs(runs, [&] { lb_1 = platform::files::listCurrentFolder(QStringLiteral("*.")); });
    f.parameterFiles = bench::medianMs(runs, [&] {
        for (const QString &entry : std::as_const(lb_1))
            stowa::isOfferedUnregistered(entry.mid(1, entry.size() - 2));
    });
    f.cold = bench::medianMs(runs, [&] {
        platform::Registry registry;
        f.shown = stowa::buildDataSourceList(registry, lb_1).plb_1.size();
    });
    platform::Registry registry;
    stowa::buildDataSourceList(registry, lb_1);
    f.warm = bench::medianMs(runs, [&] { stowa::buildDataSourceList(registry, lb_1); });
    f.odbcinst = bench::medianMs(runs, [] {
        // It reads the whole file but prints only the names that fit its buffer (about 1,000).
        const QStringList args{QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("-l")};
        bench::runProgram(QStringLiteral("odbcinst"), args);
    });
    QDir::setCurrent(QDir::tempPath());
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = 21;
    QTextStream out(stdout);
    out << "median of " << runs << " runs, ms; cold = fresh registry (parses odbc.ini), warm = file unchanged\n";
    out << "data sources  folders  listing  DBLOC tests  cold build  warm build  odbcinst -q -s -l  cold/odbcinst"
           "  cold us/entry\n";
    bool complete = true;
    for (const int n : {2500, 5000, 10000}) {
        const Figures f = measure(n, n / 10, runs);
        complete = complete && f.shown == f.dataSources + f.folders;
        out << qSetFieldWidth(12) << f.dataSources << qSetFieldWidth(9) << f.folders << f.listing
            << qSetFieldWidth(13) << f.parameterFiles << qSetFieldWidth(12) << f.cold << f.warm
            << qSetFieldWidth(19) << f.odbcinst << qSetFieldWidth(15) << f.cold / f.odbcinst
            << 1000 * f.cold / (f.dataSources + f.folders) << qSetFieldWidth(0) << "\n";
    }
    return complete ? 0 : 1;
}
