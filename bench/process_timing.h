#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Whole processes timed from outside: each run is started, waited for and
// measured by the system's own accounting.
namespace bench {

struct Command
{
    QStringList argv; // program and arguments, started without a shell
    QString input; // file given as standard input; empty: nothing
    std::function<void()> prepare; // before each run, not timed
    QByteArray expect; // what the output of a run that did the work holds
};

struct Run
{
    double wallMs = 0;
    double cpuMs = 0; // user + system
    // The largest resident size the process reached. The kernel counts the
    // image it replaced too, so a process smaller than this program reads as
    // this program's size: only the start-up figures report it.
    double maxResidentMb = 0;
    int exitCode = -1;
};

// Runs the command once; its output goes to outputFile, or is dropped when
// that is empty.
Run runOnce(const Command &command, const QString &outputFile = {});

struct Pair
{
    QList<Run> ours;
    QList<Run> peer;
    double wallRatio = 0; // median of ours / peer, pair by pair
    double cpuRatio = 0;
    bool allSucceeded = true; // every exit status 0, every expected output seen
};

// ours, peer, ours, peer ... runs times each, after one run of each that is
// not counted and whose output is checked.
Pair runInterleaved(const Command &ours, const Command &peer, int runs);

double median(QList<double> values);
QList<double> wallTimes(const QList<Run> &runs);
QList<double> cpuTimes(const QList<Run> &runs);
QList<double> maxResidentSizes(const QList<Run> &runs);

} // namespace bench
