/*
 * Renders a finished run for two kinds of monitoring: a plugin answer with an exit code and
 * performance data, and Prometheus text. Both walk the same outcomes and files and only format
 * them; nothing is checked again here. pluginText keeps names and reasons from breaking the plugin
 * format, and labelValue does the same for Prometheus labels. Times are held in milliseconds and
 * leave through seconds().
 */
#include "health/monitoring.h"

#include "health/health_text.h"

using namespace Qt::StringLiterals;

namespace platform::health {
namespace {

QString kindName(const Outcome &o)
{
    return o.kind == Entry::Kind::DataSource ? u"数据源"_s : u"数据库连接"_s;
}

QString layerOf(const Outcome &o)
{
    return layerName(o.checks.last().name);
}

// A "|" starts the performance data wherever it stands in a plugin's output.
QString pluginText(QString text)
{
    return text.replace(u'|', u'/');
}

QString seconds(qint64 ms)
{
    // Always three decimals, so no millisecond is lost: 1500 becomes "1.500".
    return QString::number(double(ms) / 1000.0, 'f', 3);
}

// The first few names, and how many more.
QString someOf(const QStringList &items)
{
    // Seven items give the first five and 另 2 项; five or fewer are listed in full.
    constexpr qsizetype shown = 5;
    return items.mid(0, shown).join(u", "_s)
        + (items.size() > shown ? u", 另 %1 项"_s.arg(items.size() - shown) : QString());
}

QString labelValue(QString value)
{
    // Backslashes are doubled first; done later, the step would also double those added for quotes
    // and newlines. So a"b becomes a\"b.
    return u'"' + value.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).replace(u'\n', u"\\n"_s) + u'"';
}

QString labels(std::initializer_list<std::pair<QString, QString>> pairs)
{
    QStringList out;
    for (const auto &[name, value] : pairs)
        out.append(name + u'=' + labelValue(value));
    return u'{' + out.join(u',') + u'}';
}

QString kindLabel(const Outcome &o)
{
    return o.kind == Entry::Kind::DataSource ? u"dsn"_s : u"profile"_s;
}

// One metric family: its help, its type and its samples.
void family(QString &text, const QString &name, const QString &help, const QStringList &samples)
{
    // The help and type lines come once, before the samples, so all samples of a metric have to be
    // passed in one call. Each sample starts with its labels or a space, as the name is put
    // directly before it.
    text += u"# HELP "_s + name + u' ' + help + u"\n# TYPE "_s + name + u" gauge\n"_s;
    for (const QString &sample : samples)
        text += name + sample + u'\n';
}

} // namespace

// Gathers failed entries, slow entries and detail lines in one pass, then picks the worst state:
// any failure or unusable file is critical, and slowness counts only when there is neither. The
// first line carries the summary and performance data, the details follow.
PluginAnswer pluginAnswer(const Run &run, std::optional<double> warningSeconds)
{
    QStringList failed;
    QStringList slow;
    QStringList details;
    qint64 slowestMs = 0;
    for (const FileInEffect &f : run.files)
        if (!f.ok)
            details.append(u"文件 %1: %2"_s.arg(f.path, f.detail));
    for (const Outcome &o : run.outcomes) {
        slowestMs = std::max(slowestMs, o.ms());
        if (!o.ok()) {
            failed.append(u"%1 (%2)"_s.arg(o.name, layerOf(o)));
            details.append(u"%1 %2: %3: %4"_s.arg(kindName(o), o.name, layerOf(o), o.problem()));
        } else if (warningSeconds && double(o.ms()) > *warningSeconds * 1000.0) {
            slow.append(u"%1 (%2 s)"_s.arg(o.name, seconds(o.ms())));
            details.append(u"%1 %2: 用时 %3 s, 超过 %4 s"_s.arg(kindName(o), o.name, seconds(o.ms())).arg(*warningSeconds));
        }
    }
    // Each bad file, failed entry and slow entry adds exactly one detail line, so what remains is
    // the files: 4 lines with 2 failed and 1 slow leave 1. A new kind of detail line would have to
    // be subtracted here too.
    const int badFiles = int(details.size() - failed.size() - slow.size());
    QString summary = u"共 %1 项"_s.arg(run.outcomes.size());
    PluginAnswer answer;
    if (!failed.isEmpty() || badFiles > 0) {
        answer.exitCode = 2;
        if (!failed.isEmpty())
            summary += u", %1 项失败: %2"_s.arg(failed.size()).arg(someOf(failed));
        if (badFiles > 0)
            summary += u", %1 个文件无法使用"_s.arg(badFiles);
    } else if (!slow.isEmpty()) {
        answer.exitCode = 1;
        // The names go in last, so a percent sign in one is not taken for a placeholder.
        summary += u", 全部正常, %1 项超过 %2 s: %3"_s.arg(slow.size()).arg(*warningSeconds).arg(someOf(slow));
    } else {
        summary += u", 全部正常"_s;
    }
    // Indexed by the exit code, so the order must stay 0, 1, 2.
    static const char *const states[] = {"OK", "WARNING", "CRITICAL"};
    const QString warn = warningSeconds ? QString::number(*warningSeconds) : QString();
    // The fields after a value are warning, critical and minimum. With a limit of 2 and a slowest
    // entry of 1200 ms the last part reads slowest=1.200s;2;;0; without a limit the warning field
    // stays empty.
    const QString performance = u"entries=%1;;;0 failed=%2;;0;0 time=%3s;;;0 slowest=%4s;%5;;0"_s
                                    .arg(run.outcomes.size())
                                    .arg(failed.size())
                                    .arg(seconds(run.ms), seconds(slowestMs), warn);
    // Only the summary passes through pluginText: the "|" in the format is the one that has to
    // start the performance data.
    answer.lines.append(u"NORVIX %1 - %2 | %3"_s.arg(QLatin1String(states[answer.exitCode]), pluginText(summary),
                                                    performance));
    for (const QString &line : details)
        answer.lines.append(pluginText(line));
    return answer;
}

QString pluginUnknown(const QString &reason)
{
    // Newlines become spaces so that the whole reason stays on the status line.
    return u"NORVIX UNKNOWN - "_s + pluginText(reason).replace(u'\n', u' ');
}

QString prometheusText(const Run &run)
{
    // Samples are collected per metric first, because one pass over the outcomes feeds three
    // metrics whose lines must each stay together in the text.
    QStringList up;
    QStringList times;
    QStringList layers;
    int failed = 0;
    for (const Outcome &o : run.outcomes) {
        failed += o.ok() ? 0 : 1;
        up.append(labels({{u"kind"_s, kindLabel(o)}, {u"name"_s, o.name}, {u"ours"_s, o.ours ? u"true"_s : u"false"_s}})
                  + (o.ok() ? u" 1"_s : u" 0"_s));
        times.append(labels({{u"kind"_s, kindLabel(o)}, {u"name"_s, o.name}}) + u' ' + seconds(o.ms()));
        // Layers that never ran get no sample, so a missing layer is not mistaken for a failed
        // one.
        for (const Check &c : o.checks)
            layers.append(labels({{u"kind"_s, kindLabel(o)}, {u"name"_s, o.name}, {u"layer"_s, c.name}})
                          + (c.ok ? u" 1"_s : u" 0"_s));
    }
    QStringList files;
    for (const FileInEffect &f : run.files)
        files.append(labels({{u"role"_s, f.role}, {u"path"_s, f.path}}) + (f.ok ? u" 1"_s : u" 0"_s));
    QString text;
    family(text, u"norvix_check_entry_up"_s, u"Whether the data source or profile passed every layer (1) or not (0)."_s, up);
    family(text, u"norvix_check_entry_seconds"_s, u"How long the entry's check took."_s, times);
    family(text, u"norvix_check_layer_up"_s,
           u"Whether a layer that ran passed; a failed entry's last layer is the broken one."_s, layers);
    family(text, u"norvix_check_file_up"_s, u"Whether a file in effect can be used (a missing one reads as empty)."_s, files);
    family(text, u"norvix_check_entries"_s, u"Data sources and profiles checked."_s,
           {u" "_s + QString::number(run.outcomes.size())});
    family(text, u"norvix_check_entries_failed"_s, u"Data sources and profiles that failed."_s,
           {u" "_s + QString::number(failed)});
    family(text, u"norvix_check_run_seconds"_s, u"How long the run took."_s, {u" "_s + seconds(run.ms)});
    family(text, u"norvix_check_run_timestamp_seconds"_s, u"When the run ended, in seconds since the epoch."_s,
           {u" "_s + seconds(run.endedMsSinceEpoch)});
    return text;
}

} // namespace platform::health
