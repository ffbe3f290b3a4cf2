// One connect, single-row select and disconnect on a SQLite data source through
// the session, next to isql doing the same work on the same data source (one
// process per run, as a user of isql would). Usage: bench_session [runs]
#include "bench/bench_common.h"
#include "platform/session.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Connect, select, disconnect; the selected text, empty on any failure.
QString sessionRound()
{
    platform::Session s;
    s.properties.dbms = QStringLiteral("ODBC");
    s.properties.dbParm = QStringLiteral("ConnectString='DSN=bench;UID=;PWD='");
    s.connect();
    QString value;
    s.selectOneRow(QStringLiteral("select 1"), {&value});
    s.disconnect();
    return s.sqlCode() == 0 ? value : QString();
}

QByteArray isqlRound()
{
    return bench::runProgram(QStringLiteral("isql"), {QStringLiteral("-b"), QStringLiteral("bench")}, "select 1\n");
}

} // namespace

int main(int argc, char **argv)
{
    // The driver manager reads these once, before its first call.
    QTemporaryDir dir;
    qputenv("ODBCSYSINI", dir.path().toLocal8Bit());
    qputenv("HOME", dir.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    const QByteArray dataSource = "[bench]\nDriver=SQLite3\nDatabase=" + dir.filePath(QStringLiteral("bench.db")).toLocal8Bit() + "\n";
    if (!dir.isValid() || runs < 1
        || !writeFile(dir.filePath(QStringLiteral("odbcinst.ini")),
                      "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n")
        || !writeFile(dir.filePath(QStringLiteral("odbc.ini")), dataSource)) {
        out << "cannot prepare the data source\n";
        return 1;
    }
    if (sessionRound() != QLatin1String("1") || !isqlRound().contains("| 1")) {
        out << "the session or isql cannot run the query\n";
        return 1;
    }

    int failures = 0;
    const double session = bench::medianMs(runs, [&] { failures += sessionRound().isEmpty(); });
    const double isql = bench::medianMs(runs, [] { isqlRound(); });
    out << "connect, select one row, disconnect on a SQLite data source, median of " << runs << " runs\n"
        << "  session: " << QString::number(session, 'f', 3) << " ms" << (failures ? " (with failures)" : "") << "\n"
        << "  isql:    " << QString::number(isql, 'f', 3) << " ms (one process per run)\n"
        << "  isql / session: " << QString::number(isql / session, 'f', 1) << "\n";
    return failures ? 1 : 0;
}
