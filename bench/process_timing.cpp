/*
 * Starts a command as a child process, times it from spawn to exit and takes its CPU time and peak
 * memory from the usage record that wait4 fills in. A paired measurement first makes one checked
 * run of each command, then alternates the counted ones and reduces the ratios of the pairs to
 * medians. Runs never overlap, because each call blocks until its child has ended.
 */
#include "bench/process_timing.h"

#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {
namespace {

double milliseconds(const timeval &t)
{
    return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

// An uncounted run whose output must show that the work was done.
bool doesTheWork(const Command &command)
{
    QTemporaryFile output;
    // Opening creates the file and gives it a name to hand to the child. The child writes through
    // its own descriptor, so this one still stands at the start when it is read.
    if (!output.open())
        return false;
    return runOnce(command, output.fileName()).exitCode == 0 && output.readAll().contains(command.expect);
}

} // namespace

Run runOnce(const Command &command, const QString &outputFile)
{
    if (command.prepare)
        command.prepare();
    std::vector<QByteArray> bytes;
    for (const QString &arg : command.argv)
        bytes.push_back(QFile::encodeName(arg));
    // These are bare pointers into bytes, which therefore has to live until the spawn has been
    // made.
    std::vector<char *> argv;
    for (QByteArray &arg : bytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const QByteArray input = QFile::encodeName(command.input.isEmpty() ? QStringLiteral("/dev/null") : command.input);
    const QByteArray output = QFile::encodeName(outputFile.isEmpty() ? QStringLiteral("/dev/null") : outputFile);
    posix_spawn_file_actions_addopen(&files, 0, input.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error joins standard output. The actions run in order, so this has to follow the
    // redirection of descriptor 1.
    posix_spawn_file_actions_adddup2(&files, 1, 2);

    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // A failed start leaves the exit code at its default of -1, which callers count as a failed
    // run.
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    run.maxResidentMb = usage.ru_maxrss / 1024.0; // in KiB
    // A child ended by a signal has no exit status; -1 keeps it from passing as a success.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

Pair runInterleaved(const Command &ours, const Command &peer, int runs)
{
    Pair pair;
    pair.allSucceeded = doesTheWork(ours) && doesTheWork(peer);
    QList<double> wall;
    QList<double> cpu;
    for (int i = 0; i < runs; ++i) {
        const Run a = runOnce(ours);
        const Run b = runOnce(peer);
        pair.ours.append(a);
        pair.peer.append(b);
        pair.allSucceeded = pair.allSucceeded && a.exitCode == 0 && b.exitCode == 0;
        // Each ratio comes from neighbouring runs, so a slow change in the machine's load touches
        // both sides: 6 ms against 4 ms gives 1.5.
        wall.append(a.wallMs / b.wallMs);
        cpu.append(a.cpuMs / b.cpuMs);
    }
    pair.wallRatio = median(wall);
    pair.cpuRatio = median(cpu);
    return pair;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // With 1, 2, 4, 9 the middle pair is 2 and 4, giving 3; with three values index 1 is taken.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace {

QList<double> each(const QList<Run> &runs, double Run::*figure)
{
    QList<double> out;
    for (const Run &r : runs)
        out.append(r.*figure);
    return out;
}

} // namespace

QList<double> wallTimes(const QList<Run> &runs)
{
    return each(runs, &Run::wallMs);
}

QList<double> cpuTimes(const QList<Run> &runs)
{
    return each(runs, &Run::cpuMs);
}

QList<double> maxResidentSizes(const QList<Run> &runs)
{
    return each(runs, &Run::maxResidentMb);
}

} // namespace bench
