// The parent's side of norvix-odbc-probe: started per check, given a
// deadline, ended when it passes.
#include "health/layers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace platform::health {
namespace {

// How long a child may take past the deadline to give its own answer: a
// driver that keeps to its login timeout says why it failed, one that ignores
// it is ended.
constexpr int childGraceMs = 2000;

} // namespace

// A caller tests problem first: it is set when the child is missing, does not start, overruns,
// crashes or writes no usable object. Only when it is empty does answer hold a non-empty object
// from a normal exit.
ChildAnswer runChild(const QString &program, const QStringList &arguments, const QByteArray &input,
                     const Deadline &deadline)
{
    ChildAnswer out;
    if (!QFileInfo(program).isExecutable()) {
        out.problem = u"检查程序 %1 不存在"_s.arg(program);
        return out;
    }
    // Started before the process is, so ms includes the time the child takes to start.
    QElapsedTimer clock;
    clock.start();
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // What a driver prints to stderr is dropped; stdout alone is read as the answer.
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(program, arguments);
    if (!child.waitForStarted(deadline.remainingMs())) {
        out.problem = u"检查程序 %1 无法启动: %2"_s.arg(program, child.errorString());
        return out;
    }
    child.write(input);
    // The child's connect mode reads stdin to its end; without this close it would wait there
    // until it is killed.
    child.closeWriteChannel();
    // With 3000 ms left the child gets 5000 ms.
    const bool finished = child.waitForFinished(deadline.remainingMs() + childGraceMs);
    out.ms = clock.elapsed();
    if (!finished) {
        // SIGKILL cannot be ignored by a hung driver, so the wait without a limit that follows
        // only collects the ended process.
        child.kill();
        child.waitForFinished(-1);
        out.problem = u"在 %1 秒内没有结束, 已终止"_s.arg(deadline.seconds);
        return out;
    }
    // Text that is not one JSON document gives an empty object, so garbage and silence are both
    // reported as no answer below.
    out.answer = QJsonDocument::fromJson(child.readAllStandardOutput()).object();
    // A crash counts even when a full answer was read; exitCode() then carries the signal's
    // number.
    if (child.exitStatus() != QProcess::NormalExit || out.answer.isEmpty())
        out.problem = child.exitStatus() == QProcess::CrashExit ? u"检查程序异常结束 (信号 %1)"_s.arg(child.exitCode())
                                                                : u"检查程序没有回答 (退出码 %1)"_s.arg(child.exitCode());
    return out;
}

QString probeProgram()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString buildTree = QStringLiteral(NORVIX_BUILD_DIR);
    // The added slash keeps a folder such as /x/build2 from passing for the build tree /x/build.
    // Elsewhere the path is relative to the program: /usr/bin leads to
    // /usr/libexec/norvix-tools/norvix-odbc-probe.
    const QString prefix = folder.startsWith(buildTree + u'/') ? buildTree : folder + u"/.."_s;
    return QDir::cleanPath(prefix + u"/libexec/norvix-tools/norvix-odbc-probe"_s);
}

Check libraryCheck(const QString &probeProgram, const QString &library, const Deadline &deadline)
{
    const ChildAnswer child = runChild(probeProgram, {u"library"_s, library}, {}, deadline);
    // The child's own failures come without the library's name, so it is added here.
    if (!child.problem.isEmpty())
        return {u"driver"_s, false, u"驱动程序库 %1: %2"_s.arg(library, child.problem), child.ms};
    return {u"driver"_s, child.answer[u"ok"_s].toBool(), child.answer[u"detail"_s].toString(), child.ms};
}

QList<Check> connectLayers(const Entry &entry, const QString &probeProgram, const Deadline &deadline)
{
    const SessionProperties &p = entry.properties;
    // The password travels by stdin, not in the arguments, which a process list shows.
    // loginTimeout is in whole seconds and at least 1: 2500 ms left gives 2, 400 ms gives 1; in
    // ODBC 0 would mean no limit.
    const QJsonObject input{{u"systemOnly"_s, entry.systemDataSourcesOnly},
                            {u"postgresDriver"_s, entry.config.postgresDriver},
                            {u"tdsDriver"_s, entry.config.tdsDriver},
                            {u"loginTimeout"_s, std::max(1, deadline.remainingMs() / 1000)},
                            {u"dbms"_s, p.dbms},
                            {u"serverName"_s, p.serverName},
                            {u"database"_s, p.database},
                            {u"logId"_s, p.logId},
                            {u"logPass"_s, p.logPass},
                            {u"autoCommit"_s, p.autoCommit},
                            {u"dbParm"_s, p.dbParm},
                            {u"query"_s, entry.probeQuery},
                            {u"versionFirst"_s, entry.versionFirst},
                            {u"probeEmpty"_s, entry.probeEmpty}};
    const ChildAnswer child = runChild(probeProgram, {u"connect"_s},
                                       QJsonDocument(input).toJson(QJsonDocument::Compact), deadline);
    // One child does both steps, so a hang or crash during the probe query is also reported as a
    // failed connect, with the child's whole time.
    if (!child.problem.isEmpty())
        return {{u"connect"_s, false, child.problem, child.ms}};
    const QJsonObject &a = child.answer;
    QList<Check> checks{{u"connect"_s, a[u"connectOk"_s].toBool(), a[u"connectDetail"_s].toString(),
                         a[u"connectMs"_s].toInteger()}};
    // The child writes the probe keys only after a successful connect.
    if (checks.first().ok)
        checks.append({u"probe"_s, a[u"probeOk"_s].toBool(), a[u"probeDetail"_s].toString(), a[u"probeMs"_s].toInteger()});
    return checks;
}

} // namespace platform::health
