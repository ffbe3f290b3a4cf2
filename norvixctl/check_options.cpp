#include "norvixctl/check_options.h"

#include "health/monitoring.h"

#include <QCommandLineParser>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace norvixctl {

QList<QCommandLineOption> checkOptionList()
{
    return {QCommandLineOption(u"ours"_s), QCommandLineOption(u"timeout"_s, QString(), u"SECONDS"_s),
            QCommandLineOption(u"format"_s, QString(), u"FORMAT"_s), QCommandLineOption(u"output"_s, QString(), u"FILE"_s),
            QCommandLineOption(u"warning"_s, QString(), u"SECONDS"_s)};
}

QStringList checkOptionUsage()
{
    return {u"ours"_s, u"timeout SECONDS"_s, u"format table|nagios|prometheus"_s, u"output FILE"_s,
            u"warning SECONDS"_s};
}

CheckOptions readCheckOptions(const QCommandLineParser &parser, bool json, QString *problem)
{
    CheckOptions options;
    options.ours = parser.isSet(u"ours"_s);
    options.format = json ? CheckOptions::Format::Json : CheckOptions::Format::Table;
    if (parser.isSet(u"format"_s)) {
        const QString format = parser.value(u"format"_s);
        static const QHash<QString, CheckOptions::Format> formats{{u"table"_s, CheckOptions::Format::Table},
                                                                  {u"nagios"_s, CheckOptions::Format::Nagios},
                                                                  {u"prometheus"_s, CheckOptions::Format::Prometheus}};
        if (!formats.contains(format)) {
            *problem = u"--format 只能是 table, nagios 或 prometheus."_s;
            return options;
        }
        if (json) {
            *problem = u"--json 与 --format 不能同时使用."_s;
            return options;
        }
        options.format = formats.value(format);
    }
    if (parser.isSet(u"timeout"_s)) {
        bool number = false;
        options.timeoutSeconds = parser.value(u"timeout"_s).toInt(&number);
        if (!number || options.timeoutSeconds < 1 || options.timeoutSeconds > 600) {
            *problem = u"--timeout 须为 1 到 600 之间的整秒数."_s;
            return options;
        }
    }
    if (parser.isSet(u"warning"_s)) {
        bool number = false;
        const double seconds = parser.value(u"warning"_s).toDouble(&number);
        if (!number || !(seconds > 0) || seconds > 600) {
            *problem = u"--warning 须为大于 0, 至多 600 的秒数."_s;
            return options;
        }
        if (options.format != CheckOptions::Format::Nagios) {
            *problem = u"--warning 只适用于 --format nagios."_s;
            return options;
        }
        options.warningSeconds = seconds;
    }
    if (parser.isSet(u"output"_s)) {
        if (options.format != CheckOptions::Format::Prometheus) {
            *problem = u"--output 只适用于 --format prometheus."_s;
            return options;
        }
        options.output = parser.value(u"output"_s);
    }
    return options;
}

std::optional<int> pluginUsageError(const QStringList &arguments, const QString &problem)
{
    const qsizetype format = arguments.indexOf(u"--format"_s);
    const bool plugin = arguments.contains(u"--format=nagios"_s)
        || (format >= 0 && arguments.value(format + 1) == u"nagios");
    if (!plugin)
        return std::nullopt;
    std::fputs((platform::health::pluginUnknown(u"用法错误: "_s + problem) + u'\n').toUtf8().constData(), stdout);
    return platform::health::pluginUnknownExit;
}

} // namespace norvixctl
