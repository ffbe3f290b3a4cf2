// Every figure of the loader's speed at scale, each a pair of whole processes
// doing the same work (ours, then the peer tool, or ours on a small machine),
// run in turn from a cold start, with the median ratio ours / peer printed
// last. Usage:
//   bench_table [runs [row]]   runs: counted pairs of every figure (0 or none:
//                              each figure's own); row: only that figure (1, 2 ...)
// Exit status 0 when every run did its work.
#include "bench/bench_sandbox.h"
#include "bench/process_timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <memory>

namespace {

using bench::Command;
using bench::Sandbox;

struct Figure
{
    QString title;
    double goal; // the ratio to stay at or below; 0: reported only
    QString goalText;
    int runs;
    std::unique_ptr<Sandbox> box;
    Command ours;
    Command peer;
    std::unique_ptr<Sandbox> peerBox; // the peer's own machine; none: box
    QString memoryTitle; // not empty: a row of the largest resident sizes too
};

QString tool(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// The loader's data-source name of the figures that connect, last in odbc.ini.
const QString probe = QStringLiteral("PROBE");
// The loader's account, as its settings give it by default.
const QString user = QStringLiteral("corvane");
const QString password = QStringLiteral("pemtor");

std::unique_ptr<Sandbox> dataSources(int count, bool withProbe)
{
    auto box = std::make_unique<Sandbox>();
    const QByteArray last = withProbe ? box->probeDatabase(probe) : QByteArray();
    if (!box->isValid() || (withProbe && last.isEmpty()) || !box->writeDataSources(count, last))
        return nullptr;
    return box;
}

Figure listing()
{
    Figure f{QStringLiteral("list build with DatabaseName reads, 10,000 DSNs, vs `odbcinst -q -s -l`"), 0.30,
             QStringLiteral("<= 0.30"), 11, dataSources(10000, false), {}, {}, {}, {}};
    f.ours = {{tool(QStringLiteral("bench_driver")), QStringLiteral("list")}, {}, {}, "DSN09999"};
    // It reads the whole file but prints only the names that fit its buffer.
    f.peer = {{QStringLiteral("odbcinst"), QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("-l")}, {}, {},
              "[DSN00000]"};
    return f;
}

Figure registration()
{
    Figure f{QStringLiteral("register one DSN into a 10,000-DSN odbc.ini, vs `odbcinst -i -s -l -f`"), 0.06,
             QStringLiteral("keep (0.06)"), 11, dataSources(10000, false), {}, {}, {}, {}};
    if (!f.box)
        return f;
    const QString base = f.box->path(QStringLiteral("odbc.ini.base"));
    const QString ini = f.box->odbcIni();
    const QString added = f.box->path(QStringLiteral("added.ini"));
    if (!QFile::copy(ini, base)
        || !f.box->writeFile(QStringLiteral("added.ini"),
                             "[NEWDSN]\nDriver=/opt/norvix/libdbodbc9.so\nDatabaseFile=/srv/norvix/newdsn.db\n"
                             "dbTYPE=DB\nDatabaseName=NEWDSN\nAutoStop=Yes\nIntegrated=No\n"
                             "Start=/opt/norvix/rteng9 -qi\n"))
        f.box.reset();
    // Every run adds the data source to the same 10,000.
    const auto reset = [base, ini] {
        QFile::remove(ini);
        QFile::copy(base, ini);
    };
    f.ours = {{tool(QStringLiteral("bench_driver")), QStringLiteral("register"), QStringLiteral("NEWDSN"), added},
              {}, reset, {}};
    f.peer = {{QStringLiteral("odbcinst"), QStringLiteral("-i"), QStringLiteral("-s"), QStringLiteral("-l"),
               QStringLiteral("-f"), added},
              {}, reset, {}};
    return f;
}

// The loader's start-up against its floor: the same window with its texts,
// fonts and pictures, and none of its work.
Figure startUp()
{
    Figure f{QStringLiteral("`stowa` exec to first painted window, 10 DSNs, vs the floor window (same texts and fonts, no logic)"),
             1.15, QStringLiteral("keep <= 1.15"), 21, dataSources(10, false), {}, {}, {}, {}};
    f.ours = {{tool(QStringLiteral("bench_startup"))}, {}, {}, {}};
    f.peer = {{tool(QStringLiteral("bench_startup")), QStringLiteral("--floor")}, {}, {}, {}};
    return f;
}

// The same start-up on a large machine against a small one: what the rows
// cost before the first paint.
Figure startUpAtScale()
{
    Figure f{QStringLiteral("`stowa` to first paint, 10,000 DSNs + 1,000 database folders, vs the same on 10 DSNs"), 1.3,
             QStringLiteral("<= 1.3"), 21, dataSources(10000, false), {}, {}, dataSources(10, false),
             QStringLiteral("memory: largest resident size, 10,000 DSNs + 1,000 folders vs 10 DSNs")};
    if (f.box && !f.box->writeFolders(1000))
        f.box.reset();
    const Sandbox *large = f.box.get();
    const Sandbox *small = f.peerBox.get();
    f.ours = {{tool(QStringLiteral("bench_startup"))}, {}, [large] { large->use(); }, {}};
    f.peer = {{tool(QStringLiteral("bench_startup"))}, {}, [small] { small->use(); }, {}};
    return f;
}

Figure connecting(const QString &title, double goal, int before, int runs)
{
    Figure f{title, goal, QStringLiteral("<= %1").arg(goal, 0, 'f', 2), runs, dataSources(before, true), {}, {}, {}, {}};
    if (!f.box || !f.box->writeFile(QStringLiteral("probe.sql"), "select db_name , db_mdbversion from sys_sysinfo\n"))
        return f;
    f.ours = {{tool(QStringLiteral("bench_driver")), QStringLiteral("connect"), probe}, {}, {}, "PROBE 9.0.2"};
    f.peer = {{QStringLiteral("isql"), QStringLiteral("-b"), probe, user, password},
              f.box->path(QStringLiteral("probe.sql")),
              {},
              "PROBE"};
    return f;
}

// No goal: Qt Core started and nothing done, against `isql`'s whole connect.
// A connect of ours costs this floor plus what `isql` does, so the floor's
// ratio plus one bounds the figure against `isql` from below.
Figure qtCoreFloor()
{
    Figure f = connecting(
        QStringLiteral("a program that only starts Qt Core (QCoreApplication) and returns, vs `isql` connecting"), 0, 0,
        21);
    f.goalText = QStringLiteral("report");
    f.ours = {{tool(QStringLiteral("bench_qtcore"))}, {}, {}, {}};
    return f;
}

// The same work as a program written with Qt's own ODBC driver does it.
Figure connectingThroughQt(const QString &title, double goal)
{
    Figure f = connecting(title, goal, 0, 21);
    f.peer = {{tool(QStringLiteral("bench_qtsql")), probe, user, password}, {}, {}, "PROBE 9.0.2"};
    return f;
}

// A "JFireBird" profile against the Firebird test server (NORVIX_FB_* of
// scripts/start-servers), through our session and through Qt's QIBASE.
Figure firebirdProfile()
{
    Figure f{QStringLiteral("connect + probe + disconnect of a JFireBird profile, vs Qt's own Firebird driver (QtSql QIBASE)"),
             1.0, QStringLiteral("<= 1.0"), 21, std::make_unique<Sandbox>(), {}, {}, {}, {}};
    if (qEnvironmentVariableIsEmpty("NORVIX_FB_PORT"))
        f.box.reset();
    const QByteArray expect = QStringLiteral("测试库 V5.1.0").toUtf8();
    f.ours = {{tool(QStringLiteral("bench_firebird"))}, {}, {}, expect};
    f.peer = {{tool(QStringLiteral("bench_qibase"))}, {}, {}, expect};
    return f;
}

QString ms(double value)
{
    return QString::number(value, 'f', value < 100 ? 1 : 0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    const int only = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Figure figures[] = {
        listing(),
        registration(),
        startUp(),
        startUpAtScale(),
        connecting(QStringLiteral("connect + probe + disconnect, DSN in a 1-DSN odbc.ini, vs `isql`"), 1.3, 0, 21),
        connecting(QStringLiteral("the same, DSN last in a 10,000-DSN odbc.ini, vs `isql` (default search)"), 0.05,
                   10000, 5),
        qtCoreFloor(),
        connectingThroughQt(
            QStringLiteral("connect + probe + disconnect, DSN in a 1-DSN odbc.ini, vs Qt's own ODBC driver (QtSql QODBC)"),
            0.85),
        firebirdProfile(),
    };
    QTextStream out(stdout);
    out << "Whole processes, cold start each, ours and the peer in turn; medians of wall and CPU time.\n";
    QString table = QStringLiteral("| figure | now (wall) | CPU | goal | met |\n|---|---|---|---|---|\n");
    bool complete = true;
    int row = 0;
    for (Figure &f : figures) {
        if (only > 0 && ++row != only)
            continue;
        out << "\n" << f.title << "\n" << Qt::flush;
        if (!f.box || (!f.memoryTitle.isEmpty() && !f.peerBox)) {
            out << "  cannot prepare its files\n";
            complete = false;
            continue;
        }
        f.box->use();
        const int count = runs > 0 ? runs : f.runs;
        const bench::Pair pair = bench::runInterleaved(f.ours, f.peer, count);
        complete = complete && pair.allSucceeded;
        const auto line = [&](const char *who, const QList<bench::Run> &r) {
            out << "  " << who << ms(bench::median(bench::wallTimes(r))) << " ms wall, "
                << ms(bench::median(bench::cpuTimes(r))) << " ms CPU, "
                << ms(bench::median(bench::maxResidentSizes(r))) << " MB largest resident size\n";
        };
        line("ours: ", pair.ours);
        line("peer: ", pair.peer);
        out << "  " << count << " pairs" << (pair.allSucceeded ? "" : ", SOME RUNS FAILED") << "; ratio ours / peer: "
            << QString::number(pair.cpuRatio, 'f', 3) << " CPU, " << QString::number(pair.wallRatio, 'f', 3)
            << " wall\n"
            << Qt::flush;
        table += QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
                     .arg(f.title, QString::number(pair.wallRatio, 'f', 2), QString::number(pair.cpuRatio, 'f', 2),
                          f.goalText, QLatin1String(f.goal <= 0 ? "" : pair.wallRatio <= f.goal ? "yes" : "no"));
        if (!f.memoryTitle.isEmpty())
            table += QStringLiteral("| %1 | %2 MB against %3 MB | | report | |\n")
                         .arg(f.memoryTitle, ms(bench::median(bench::maxResidentSizes(pair.ours))),
                              ms(bench::median(bench::maxResidentSizes(pair.peer))));
    }
    QDir::setCurrent(QDir::tempPath());
    out << "\nratio = ours / peer, median of the pairs; the goal is on wall time\n" << table;
    return complete ? 0 : 1;
}
