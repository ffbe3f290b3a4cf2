#include "norvixctl/tests/run_norvixctl.h"

#include <QJsonDocument>
#include <QProcess>

namespace testsupport {

QJsonObject CtlRun::json() const
{
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

CtlRun runNorvixctl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(NORVIXCTL), arguments);
    CtlRun run;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace testsupport
