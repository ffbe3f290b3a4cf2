/*
 * Starts the binary that the NORVIXCTL macro names, either over pipes or on a pseudo-terminal,
 * blocks until it ends, and hands back its exit code and output in a CtlRun. A run that did not
 * end normally is told by the exit code -1 that a new CtlRun starts with.
 */
#include "norvixctl/tests/run_norvixctl.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

#include <cerrno>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

QJsonObject CtlRun::json() const
{
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

CtlRun runNorvixctl(const QStringList &arguments, const QByteArray &input,
                    const std::optional<QProcessEnvironment> &environment)
{
    QProcess process;
    if (environment)
        process.setProcessEnvironment(*environment);
    process.start(QStringLiteral(NORVIXCTL), arguments);
    process.write(input);
    // Gives the child end of file after input; without it a command that reads stdin to its end
    // would keep waiting.
    process.closeWriteChannel();
    CtlRun run;
    // -1 waits without a time limit. A program that could not be started also returns here, with
    // exitCode still -1.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

CtlRun runOnTerminal(const QStringList &arguments)
{
    // Everything the child needs is made before the fork.
    QList<QByteArray> bytes{QByteArrayLiteral(NORVIXCTL)};
    for (const QString &argument : arguments)
        bytes.append(argument.toLocal8Bit());
    std::vector<char *> argv;
    // These pointers lead into bytes, so bytes must not change until execv has used them.
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    CtlRun run;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return run;
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    QByteArray shown;
    char buffer[4096];
    // Once the child has closed the terminal, reading it fails with EIO.
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            shown.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    // A child killed by a signal gives -1; a failed execv shows as 127.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = QString::fromUtf8(shown.replace("\r\n", "\n"));
    return run;
}

QString norvixctlFolder()
{
    return QFileInfo(QStringLiteral(NORVIXCTL)).absolutePath();
}

} // namespace testsupport
