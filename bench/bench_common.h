#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <functional>

namespace bench {

// Median wall time in milliseconds of runs of a piece of work.
inline double medianMs(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Runs a program to its end and returns its standard output.
inline QByteArray runProgram(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

} // namespace bench
