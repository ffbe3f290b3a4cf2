// Lists the data sources of a large odbc.ini and reads one value of each, next to
// the driver manager's own listing of the same file.
#include "bench/bench_common.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int dataSources = 10000;
    const int runs = 15;
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < dataSources; ++i) {
        // Zero-padding keeps every name the same width, so i = 42 gives DSN00042, and the sections
        // run from DSN00000 to DSN09999 without a duplicate.
        const QByteArray name = "DSN" + QByteArray::number(i).rightJustified(5, '0');
        ini.write("[" + name + "]\nDriver=SQLite3\nDatabase=/srv/" + name + ".db\nDatabaseName=" + name
                  + "\ndbTYPE=DB\nDescription=bench\n\n");
    }
    // The writes are buffered, and the readers below open the file by its path, so it has to be
    // closed before they would see its last sections.
    ini.close();
    // Opening for writing is enough to create an empty file; the temporary QFile closes it at the
    // end of the statement.
    QFile(dir.filePath(QStringLiteral("odbcinst.ini"))).open(QIODevice::WriteOnly);
    qputenv("ODBCSYSINI", dir.path().toLocal8Bit());
    qputenv("HOME", dir.path().toLocal8Bit());

    const QString root = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI");
    qsizetype found = 0;
    // Starts again from zero at each call, so found is the count of one pass and not the sum of
    // 15. A key list that cannot be read counts as empty, and a data source without a DatabaseName
    // adds nothing.
    const auto listAndRead = [&](platform::Registry &reg) {
        found = 0;
        for (const QString &name : reg.listSubkeys(root).value_or(QStringList()))
            found += reg.getString(root + QLatin1Char('\\') + name, QStringLiteral("DatabaseName")).has_value();
    };
    const double cold = bench::medianMs(runs, [&] {
        platform::Registry reg; // parses the file
        listAndRead(reg);
    });
    // Saved here because the passes over warm below overwrite found.
    const qsizetype coldFound = found;
    platform::Registry warm;
    // An untimed pass makes warm read the file first, so that the parse stays out of the median
    // that follows.
    listAndRead(warm);
    const double cached = bench::medianMs(runs, [&] { listAndRead(warm); });
    qsizetype odbcinstLines = 0;
    const double odbcinst = bench::medianMs(runs, [&] {
        odbcinstLines = bench::runProgram(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("-l")}).count('\n');
    });

    QTextStream out(stdout);
    out << "odbc.ini with " << dataSources << " data sources, 5 values each; median of " << runs << " runs\n";
    out << "registry, first read (parse + list + " << coldFound << " values): " << cold << " ms\n";
    out << "registry, file unchanged (list + " << found << " values):     " << cached << " ms\n";
    out << "odbcinst -q -s -l (" << odbcinstLines << " lines of output):           " << odbcinst << " ms\n";
    out << "ratio registry first read / odbcinst: " << cold / odbcinst << "\n";
    // Only the count of values read decides the exit status; the times are printed and not judged.
    return coldFound == dataSources ? 0 : 1;
}
