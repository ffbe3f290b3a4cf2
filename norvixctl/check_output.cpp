/*
 * Writes what a check has to say: a progress line on stderr, then one result in the chosen format.
 * finishCheck returns early for Nagios and Prometheus, while table and JSON share one path that
 * fills the report with both fields and lines. The returned status depends on the format: for
 * Prometheus it tells only whether the metrics were delivered, for the others whether the checked
 * entries were in order. showProgress leaves its line unfinished, so clearProgress has to come
 * before other text goes to the same terminal.
 */
#include "norvixctl/check_output.h"

#include "health/health_text.h"
#include "platform/registry/trust.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;
namespace health = platform::health;

namespace norvixctl {
namespace {

// --output: a temporary file in the same folder, renamed over the old one,
// so that the textfile collector never reads half a file.
Exit writeAtomically(Context &context, const QString &path, const QByteArray &bytes)
{
    // The replace follows a link at the path: as root only where no one else
    // can have put one.
    if (::geteuid() == 0)
        if (const platform::Status s = platform::checkRootOnly(QFileInfo(path).absolutePath(), {platform::Trust::Target::Folder}); !s) {
            context.report.say(u"无法写入 %1: 它所在的文件夹不是只有 root 能修改的 (%2)"_s.arg(path, s.reason()));
            return Failed;
        }
    QSaveFile file(path);
    // With the fallback on, a folder that takes no temporary file would have the target written in
    // place, and a reader could meet half of it.
    file.setDirectWriteFallback(false);
    // The steps run in this order and stop at the first failure. Only commit renames the temporary
    // file, so after a short write the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        context.report.say(u"无法写入 %1: %2"_s.arg(path, file.errorString()));
        return Failed;
    }
    return Done;
}

// An empty run counts as good, since all_of is true for an empty range; finishCheck then returns
// Done.
bool allOk(const health::Run &run)
{
    return std::all_of(run.files.cbegin(), run.files.cend(), [](const health::FileInEffect &f) { return f.ok; })
        && std::all_of(run.outcomes.cbegin(), run.outcomes.cend(), [](const health::Outcome &o) { return o.ok(); });
}

} // namespace

void showProgress(const health::Progress &progress)
{
    // The carriage return goes to the start of the line and the escape sequence erases it, so a
    // shorter text leaves no tail of a longer one.
    QString line = u"\r\033[K已完成 %1/%2 项"_s.arg(progress.done).arg(progress.total);
    if (!progress.longest.isEmpty())
        line += u", 最久: %1 (%2 s)"_s.arg(progress.longest).arg(progress.longestMs / 1000);
    std::fputs(line.toUtf8().constData(), stderr);
    // No newline ends the line, so the flush makes it appear at once even where stderr is
    // line-buffered.
    std::fflush(stderr);
}

void clearProgress()
{
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

// readCheckOptions fills in the format before it looks at the other options, so "--format nagios
// --timeout 0" still gets its UNKNOWN line here. The return value is Usage for either format; the
// plugin's own exit code goes to the report separately.
Exit checkUsageError(Context &context, const CheckOptions &options, const QString &problem)
{
    context.report.say(problem + u" 详见 norvixctl check --help."_s);
    if (options.format == CheckOptions::Format::Nagios) {
        context.report.print(health::pluginUnknown(u"用法错误: "_s + problem));
        context.report.setExitCode(health::pluginUnknownExit);
    }
    return Usage;
}

Exit finishCheck(Context &context, const CheckOptions &options, const health::Run &run)
{
    switch (options.format) {
    case CheckOptions::Format::Nagios: {
        const health::PluginAnswer answer = health::pluginAnswer(run, options.warningSeconds);
        for (const QString &line : answer.lines)
            context.report.print(line);
        // Exit cannot express the plugin's codes, so the report carries the exact one: an answer
        // of 2 sets 2 here and returns Failed.
        context.report.setExitCode(answer.exitCode);
        return answer.exitCode == 0 ? Done : Failed;
    }
    case CheckOptions::Format::Prometheus: {
        // What failed is in the metrics: the run itself went well.
        const QString text = health::prometheusText(run);
        if (!options.output.isEmpty())
            return writeAtomically(context, QFileInfo(options.output).absoluteFilePath(), text.toUtf8());
        // The text is taken to end in a newline. Dropping it keeps split from giving an empty last
        // line: "a\nb\n" becomes two lines, not three.
        for (const QString &line : text.chopped(1).split(u'\n'))
            context.report.print(line);
        return Done;
    }
    case CheckOptions::Format::Table:
    case CheckOptions::Format::Json:
        break;
    }
    QJsonArray files;
    for (const health::FileInEffect &f : run.files)
        files.append(health::toJson(f));
    QJsonArray entries;
    for (const health::Outcome &o : run.outcomes)
        entries.append(health::toJson(o));
    context.report.set(u"files"_s, files);
    context.report.set(u"entries"_s, entries);
    // This is the start of the run, the end less the duration: an end of 10000 ms and a duration
    // of 2500 ms give 1970-01-01T00:00:07Z, as ISODate drops the milliseconds.
    context.report.set(u"checkedAt"_s, QDateTime::fromMSecsSinceEpoch(run.endedMsSinceEpoch - run.ms).toUTC()
                                           .toString(Qt::ISODate));
    context.report.set(u"ms"_s, run.ms);
    // The lines are handed over for Json as well; nothing here chooses between them and the fields
    // set above.
    for (const QString &line : health::table(run.files, run.outcomes))
        context.report.print(line);
    return allOk(run) ? Done : Failed;
}

} // namespace norvixctl
