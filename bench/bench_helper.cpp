// The root helper on batches of about 1 MB against files of some 6,000
// entries: adding, rewriting and removing every data source, then every
// profile, then 25,000 names in the list of data sources (as many as 1 MiB
// holds) and their removal. Each batch should cost what it changes, under a second. Runs as
// root only, as the helper does. Prints the figures; exit status 0 when every
// run answered OK and met that.
#include "bench/bench_sandbox.h"
#include "bench/process_timing.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <functional>
#include <unistd.h>

namespace {

constexpr int kBatchBytes = 1000 * 1000;
constexpr int kRuns = 3;
constexpr double kGoalMs = 1000;
const QByteArray header = "Windows Registry Editor Version 5.00\n\n";
const QByteArray library = "/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so"; // root's, as the helper wants

// Keys one after another until the batch holds about 1 MB (or count keys),
// then its end line.
QByteArray batchOf(const std::function<QByteArray(int)> &key, int count = -1)
{
    QByteArray text = header;
    for (int i = 0; count < 0 ? text.size() < kBatchBytes : i < count; ++i)
        text += key(i);
    return text + ";END " + QByteArray::number(text.size()) + '\n';
}

int keysIn(const QByteArray &batch)
{
    return int(batch.count("\n["));
}

QByteArray dataSource(int i, const QByteArray &database, const QByteArray &name)
{
    return "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\DS" + QByteArray::number(i) + "]\n\"Driver\"=\"" + library
         + "\"\n\"DatabaseFile\"=\"" + database + "\"\n\"DatabaseName\"=\"" + name + QByteArray::number(i) + "\"\n\n";
}

QByteArray profile(int i)
{
    const QByteArray n = QByteArray::number(i);
    return "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\P" + n
         + "]\n\"Server_Type\"=\"SQL\"\n\"DB_User\"=\"155\"\n\"DB_PWD\"=\"160170175180\"\n\"DB_Server\"=\"server"
         + n + ",1433\"\n\"DB_Name\"=\"erp" + n + "\"\n\n";
}

// One batch of 25,000 names of the list of data sources, each set to a
// driver entry the tools write (the Sybase profiles') or removed.
QByteArray listedNames(bool remove)
{
    QByteArray text = header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\ODBC Data Sources]\n";
    for (int i = 0; i < 25000; ++i)
        text += "\"N" + QByteArray::number(i) + (remove ? "\"=-\n" : "\"=\"Sybase ASE ODBC Driver\"\n");
    return text + ";END " + QByteArray::number(text.size()) + '\n';
}

struct Figure
{
    QString what;
    QString file; // the file the batch changes, relative to the sandbox
    QByteArray before; // that file before each run
    QByteArray batch;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (::geteuid() != 0) {
        out << "\nthe helper runs as root only: run scripts/bench as root for its figures\n";
        return 0;
    }
    bench::Sandbox box;
    const QByteArray database = box.path(QStringLiteral("data/erp.mdb")).toUtf8();
    if (!box.isValid() || !box.writeFile(QStringLiteral("data/erp.mdb"), "Standard Jet DB")) {
        out << "cannot prepare its files\n";
        return 1;
    }
    box.use();

    // Each batch applied once gives the file the next one starts from.
    const QByteArray add = batchOf([&](int i) { return dataSource(i, database, "DS"); });
    const int sources = keysIn(add);
    const QByteArray rewrite = batchOf([&](int i) { return dataSource(i, database, "RENAMED"); }, sources);
    const QByteArray remove =
        batchOf([](int i) { return "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\DS" + QByteArray::number(i) + "]\n"; }, sources);
    const QByteArray addProfiles = batchOf(profile);
    const QByteArray removeProfiles = batchOf(
        [](int i) { return "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\P" + QByteArray::number(i) + "]\n"; },
        keysIn(addProfiles));
    QList<Figure> figures{
        {QStringLiteral("add %1 data sources to an empty odbc.ini").arg(sources), QStringLiteral("odbc/odbc.ini"), {}, add},
        {QStringLiteral("rewrite a value of each"), QStringLiteral("odbc/odbc.ini"), {}, rewrite},
        {QStringLiteral("remove them all"), QStringLiteral("odbc/odbc.ini"), {}, remove},
        {QStringLiteral("add %1 profiles to an empty store").arg(keysIn(addProfiles)), QStringLiteral("registry.reg"), {}, addProfiles},
        {QStringLiteral("remove them all"), QStringLiteral("registry.reg"), {}, removeProfiles},
        {QStringLiteral("add 25,000 names to the list of data sources in one batch"), QStringLiteral("odbc/odbc.ini"), {},
         listedNames(false)},
        {QStringLiteral("remove them all"), QStringLiteral("odbc/odbc.ini"), {}, listedNames(true)},
    };

    out << "\nThe root helper, batches up to 1 MB (goal < " << kGoalMs << " ms each)\n" << Qt::flush;
    bool allMet = true;
    for (Figure &f : figures) {
        QFile current(box.path(f.file));
        f.before = current.open(QIODevice::ReadOnly) ? current.readAll() : QByteArray();
        current.close();
        const QString input = box.path(QStringLiteral("batch.reg"));
        box.writeFile(QStringLiteral("batch.reg"), f.batch);
        const bench::Command command{{QStringLiteral(HELPER)}, input, [&] { box.writeFile(f.file, f.before); }, "OK\n"};
        QList<bench::Run> runs;
        bool answered = true;
        // As every figure: one run first that is not counted, from a cold start.
        for (int i = -1; i < kRuns; ++i) {
            const QString output = box.path(QStringLiteral("answer.txt"));
            const bench::Run run = bench::runOnce(command, output);
            QFile answer(output);
            answered = answered && run.exitCode == 0 && answer.open(QIODevice::ReadOnly) && answer.readAll() == command.expect;
            if (i >= 0)
                runs.append(run);
        }
        const double wall = bench::median(bench::wallTimes(runs));
        const bool met = answered && wall < kGoalMs;
        allMet = allMet && met;
        out << "  " << f.what << ": median " << QString::number(wall, 'f', 0) << " ms wall, "
            << QString::number(bench::median(bench::cpuTimes(runs)), 'f', 0) << " ms CPU"
            << (answered ? "" : "; NOT ANSWERED OK") << (met ? "" : "; GOAL NOT MET") << "\n"
            << Qt::flush;
    }
    return allMet ? 0 : 1;
}
