// norvixctl check over 50 data sources, 5 of them at servers that take the
// connection and never answer: all of it should cost one deadline (the
// login timeout, 15 s by default) plus at most 2 s. Prints the figure; exit
// status 0 when every run did its work and met that.
#include "bench/bench_sandbox.h"
#include "bench/process_timing.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QTextStream>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kGood = 45;
constexpr int kSilent = 5;
constexpr int kDeadlineSeconds = 15; // the settings' default login timeout
constexpr int kRuns = 3;

// A port on 127.0.0.1 whose connections the kernel takes and no one reads.
int silentPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), size) != 0 || ::listen(fd, 64) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) != 0)
        return 0;
    return ntohs(a.sin_port); // left open until the program ends
}

// Whether the answer has the good ones fine and the silent ones failed at the connect.
bool didTheWork(const QString &outputFile)
{
    QFile file(outputFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    int good = 0;
    int silent = 0;
    for (const QJsonValue &e : QJsonDocument::fromJson(file.readAll()).object()[QStringLiteral("entries")].toArray()) {
        const QJsonArray checks = e[QStringLiteral("checks")].toArray();
        if (e[QStringLiteral("ok")].toBool())
            ++good;
        else if (checks.last()[QStringLiteral("name")] == QStringLiteral("connect"))
            ++silent;
    }
    return good == kGood && silent == kSilent;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::Sandbox box;
    const QByteArray probe = box.probeDatabase(QStringLiteral("PROBE"));
    if (!box.isValid() || probe.isEmpty()) {
        QTextStream(stdout) << "cannot prepare its files\n";
        return 1;
    }
    const QByteArray database = probe.mid(probe.indexOf("Database=")).split('\n').first();
    QByteArray ini;
    for (int i = 0; i < kGood; ++i)
        ini += "[GOOD" + QByteArray::number(i) + "]\nDriver=SQLite3\n" + database + "\n";
    for (int i = 0; i < kSilent; ++i)
        ini += "[SILENT" + QByteArray::number(i) + "]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort="
            + QByteArray::number(silentPort()) + "\nDatabase=erp\n";
    if (!box.writeFile(QStringLiteral("odbc/odbc.ini"), ini)
        || !box.writeFile(QStringLiteral("odbc/odbcinst.ini"),
                          "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
                          "[PostgreSQL Unicode]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n")) {
        QTextStream(stdout) << "cannot prepare its files\n";
        return 1;
    }
    box.use();

    QTextStream out(stdout);
    out << "\n`norvixctl check`, " << kGood + kSilent << " data sources, " << kSilent
        << " at servers that never answer, deadline " << kDeadlineSeconds << " s\n"
        << Qt::flush;
    const bench::Command command{{QStringLiteral(NORVIXCTL), QStringLiteral("check"), QStringLiteral("--json")}, {}, {}, {}};
    QList<bench::Run> runs;
    bool complete = true;
    // As every figure: one run first that is not counted, from a cold start.
    for (int i = -1; i < kRuns; ++i) {
        QTemporaryFile output;
        if (!output.open())
            return 1;
        const bench::Run run = bench::runOnce(command, output.fileName());
        // Exit 1: the silent ones are failures, as they should be.
        complete = complete && run.exitCode == 1 && didTheWork(output.fileName());
        if (i < 0)
            continue;
        runs.append(run);
        out << "  run " << i + 1 << ": " << QString::number(run.wallMs, 'f', 0) << " ms wall, "
            << QString::number(run.cpuMs, 'f', 0) << " ms CPU\n"
            << Qt::flush;
    }
    const double wall = bench::median(bench::wallTimes(runs));
    const bool met = wall <= (kDeadlineSeconds + 2) * 1000.0;
    out << "  median " << QString::number(wall, 'f', 0) << " ms wall; goal <= " << (kDeadlineSeconds + 2) * 1000
        << " ms (one deadline + 2 s): " << (met ? "met" : "NOT MET") << (complete ? "" : "; SOME RUNS FAILED") << "\n";
    return complete && met ? 0 : 1;
}
