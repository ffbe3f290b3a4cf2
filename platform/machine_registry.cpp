#include "platform/machine_registry.h"

#include "platform/registry/odbc_keys.h"
#include "platform/registry/reg_batch.h"
#include "platform/waiting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

struct Answer
{
    bool ran = false; // the helper ran and answered
    int exitCode = -1;
    QByteArray output;
    QString problem; // when it did not
};

// The helper's process as work a window can wait for.
class ProcessEnd : public Pending
{
public:
    explicit ProcessEnd(QProcess &process)
        : m_process(process)
    {
    }
    void whenFinished(std::function<void()> notify) override
    {
        if (m_process.state() == QProcess::NotRunning)
            return notify();
        QObject::connect(&m_process, &QProcess::finished, &m_process, std::move(notify), Qt::SingleShotConnection);
    }

private:
    QProcess &m_process;
};

// The administrator may take a while to type the password: with a waiter the
// window goes on meanwhile and may give the request up. pkexec, still waiting
// for the answer, is the user's to kill, and the helper never starts; a helper
// already running as root goes on, and its answer stands. Returns whether the
// user gave up.
bool waitFor(QProcess &process, Waiter *waiter)
{
    bool gaveUp = false;
    if (waiter) {
        ProcessEnd end(process);
        if (!waiter->wait(end, u"正在等待管理员授权 …"_s)) {
            gaveUp = true;
            process.kill();
            waiter->settle(end);
        }
    }
    process.waitForFinished(-1);
    return gaveUp;
}

Answer ask(const QStringList &command, const QStringList &arguments, const QByteArray &input, Waiter *waiter)
{
    QProcess process;
    process.start(command.front(), command.mid(1) + arguments);
    if (!process.waitForStarted())
        return {false, -1, {}, u"需要管理员权限, 但是无法启动 %1: %2"_s.arg(command.front(), process.errorString())};
    process.write(input);
    process.closeWriteChannel();
    const bool gaveUp = waitFor(process, waiter);
    Answer answer{true, process.exitCode(), process.readAllStandardOutput(), {}};
    // A read answers with the store's own header; anything else is not the helper speaking.
    const bool answered = answer.output.startsWith("OK\n") || answer.output.startsWith("ERROR ")
                       || (answer.exitCode == 0 && answer.output.startsWith("Windows Registry Editor Version 5.00\n"));
    if (process.exitStatus() != QProcess::NormalExit || !answered) {
        // pkexec's own codes: 126 the request was dismissed or refused, 127 no one could be asked.
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        answer.ran = false;
        answer.problem = answer.exitCode == 126 || gaveUp ? u"需要管理员权限, 但是没有得到授权"_s
                                                : u"需要管理员权限, 但是无法取得授权 (%1)"_s.arg(said);
    }
    return answer;
}

QString reasonOf(const QByteArray &output)
{
    return QString::fromUtf8(output.mid(6)).trimmed();
}

class HelperElevation : public Elevation
{
public:
    HelperElevation(QStringList command, QStringList readerCommand, Waiter *waiter)
        : m_command(std::move(command))
        , m_readerCommand(std::move(readerCommand))
        , m_waiter(waiter)
    {
    }

    Status commit(const RegistryBatch &batch) override
    {
        QString reason;
        const auto text = batchToReg(batch, &reason);
        if (!text)
            return Status::failure(reason);
        const Answer answer = ask(m_command, {}, *text, m_waiter);
        if (!answer.ran)
            return Status::failure(answer.problem);
        if (answer.exitCode == 0 && answer.output.startsWith("OK\n"))
            return {};
        return Status::failure(reasonOf(answer.output));
    }

    std::optional<QByteArray> read(const QString &key, QString *reason) override
    {
        const bool shared = !m_readerCommand.isEmpty() && key.compare(applicationsKey(), Qt::CaseInsensitive) == 0;
        const Answer answer = shared ? ask(m_readerCommand, {key}, {}, m_waiter)
                                     : ask(m_command, {u"--read"_s, key}, {}, m_waiter);
        if (answer.ran && answer.exitCode == 0)
            return answer.output;
        *reason = answer.ran ? reasonOf(answer.output) : answer.problem;
        return std::nullopt;
    }

private:
    QStringList m_command;
    QStringList m_readerCommand;
    Waiter *m_waiter;
};

QString installedProgram(const QString &name)
{
    const QString program = QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../libexec/norvix-tools/"_s + name);
    return QFileInfo(program).isExecutable() ? program : QString();
}

} // namespace

QString installedRegistryHelper()
{
    return installedProgram(u"norvix-registry-helper"_s);
}

std::unique_ptr<Elevation> helperElevation(QStringList command, QStringList readerCommand, Waiter *waiter)
{
    return std::make_unique<HelperElevation>(std::move(command), std::move(readerCommand), waiter);
}

std::unique_ptr<Registry> openMachineRegistry(Waiter *waiter)
{
    Registry::Files files = Registry::Files::fromEnvironment();
    const QString helper = installedRegistryHelper();
    // Only the system's own: a pkexec found in the caller's PATH is the caller's.
    const QString pkexec = QFileInfo::exists(u"/usr/bin/pkexec"_s) ? u"/usr/bin/pkexec"_s : QString();
    const bool elevate = ::geteuid() != 0 && files == Registry::Files::system() && !helper.isEmpty() && !pkexec.isEmpty();
    if (!elevate)
        return std::make_unique<Registry>(std::move(files));
    const QString reader = installedProgram(u"norvix-registry-reader"_s);
    return std::make_unique<Registry>(
        std::move(files),
        helperElevation({pkexec, helper}, reader.isEmpty() ? QStringList() : QStringList{pkexec, reader}, waiter));
}

} // namespace platform
