#include "platform/machine_registry.h"

#include "platform/registry/reg_batch.h"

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

Answer ask(const QStringList &command, const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(command.front(), command.mid(1) + arguments);
    if (!process.waitForStarted())
        return {false, -1, {}, u"需要管理员权限, 但是无法启动 %1: %2"_s.arg(command.front(), process.errorString())};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1); // the administrator may take a while to type the password
    Answer answer{true, process.exitCode(), process.readAllStandardOutput(), {}};
    // A read answers with the store's own header; anything else is not the helper speaking.
    const bool answered = answer.output.startsWith("OK\n") || answer.output.startsWith("ERROR ")
                       || (answer.exitCode == 0 && answer.output.startsWith("Windows Registry Editor Version 5.00\n"));
    if (process.exitStatus() != QProcess::NormalExit || !answered) {
        // pkexec's own codes: 126 the request was dismissed or refused, 127 no one could be asked.
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        answer.ran = false;
        answer.problem = answer.exitCode == 126 ? u"需要管理员权限, 但是没有得到授权"_s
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
    explicit HelperElevation(QStringList command)
        : m_command(std::move(command))
    {
    }

    Status commit(const RegistryBatch &batch) override
    {
        QString reason;
        const auto text = batchToReg(batch, &reason);
        if (!text)
            return Status::failure(reason);
        const Answer answer = ask(m_command, {}, *text);
        if (!answer.ran)
            return Status::failure(answer.problem);
        if (answer.exitCode == 0 && answer.output.startsWith("OK\n"))
            return {};
        return Status::failure(reasonOf(answer.output));
    }

    std::optional<QByteArray> read(const QString &key, QString *reason) override
    {
        const Answer answer = ask(m_command, {u"--read"_s, key}, {});
        if (answer.ran && answer.exitCode == 0)
            return answer.output;
        *reason = answer.ran ? reasonOf(answer.output) : answer.problem;
        return std::nullopt;
    }

private:
    QStringList m_command;
};

} // namespace

QString installedRegistryHelper()
{
    const QString helper = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                           + u"/../libexec/norvix-tools/norvix-registry-helper"_s);
    return QFileInfo(helper).isExecutable() ? helper : QString();
}

std::unique_ptr<Elevation> helperElevation(QStringList command)
{
    return std::make_unique<HelperElevation>(std::move(command));
}

std::unique_ptr<Registry> openMachineRegistry()
{
    Registry::Files files = Registry::Files::fromEnvironment();
    const QString helper = installedRegistryHelper();
    // Only the system's own: a pkexec found in the caller's PATH is the caller's.
    const QString pkexec = QFileInfo::exists(u"/usr/bin/pkexec"_s) ? u"/usr/bin/pkexec"_s : QString();
    const bool elevate = ::geteuid() != 0 && files == Registry::Files::system() && !helper.isEmpty() && !pkexec.isEmpty();
    return std::make_unique<Registry>(std::move(files), elevate ? helperElevation({pkexec, helper}) : nullptr);
}

} // namespace platform
