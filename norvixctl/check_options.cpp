/*
 * Turns the parsed arguments of a check into a CheckOptions value, stopping at the first value or
 * combination that cannot be used. The format is settled first, because the rules for warning and
 * output are tested against it. On an error the text goes to *problem and the options read so far
 * are still returned, so the caller can word the error in the format asked for. pluginUsageError
 * works from the raw arguments instead, for errors the command line finds before the command runs.
 */
#include "norvixctl/check_options.h"

#include "health/monitoring.h"

#include <QHash>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace norvixctl {

CheckOptions readCheckOptions(const Arguments &args, bool json, QString *problem)
{
    CheckOptions options;
    options.ours = args.isSet(u"ours"_s);
    options.format = json ? CheckOptions::Format::Json : CheckOptions::Format::Table;
    if (args.isSet(u"format"_s)) {
        const QString format = args.value(u"format"_s);
        static const QHash<QString, CheckOptions::Format> formats{{u"table"_s, CheckOptions::Format::Table},
                                                                  {u"nagios"_s, CheckOptions::Format::Nagios},
                                                                  {u"prometheus"_s, CheckOptions::Format::Prometheus}};
        // The match is exact and case-sensitive: "Nagios" is refused, and so is "json", which has
        // its own switch.
        if (!formats.contains(format)) {
            *problem = u"--format 只能是 table, nagios 或 prometheus."_s;
            return options;
        }
        // Any valid format conflicts with the switch, even table; the returned format is then
        // still Json.
        if (json) {
            *problem = u"--json 与 --format 不能同时使用."_s;
            return options;
        }
        options.format = formats.value(format);
    }
    if (args.isSet(u"timeout"_s)) {
        bool number = false;
        options.timeoutSeconds = args.value(u"timeout"_s).toInt(&number);
        // toInt fails on "abc" and "1.5". An accepted value is never 0, which leaves 0 free to
        // mean that no timeout was given.
        if (!number || options.timeoutSeconds < 1 || options.timeoutSeconds > 600) {
            *problem = u"--timeout 须为 1 到 600 之间的整秒数."_s;
            return options;
        }
    }
    if (args.isSet(u"warning"_s)) {
        bool number = false;
        const double seconds = args.value(u"warning"_s).toDouble(&number);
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
    if (args.isSet(u"output"_s)) {
        if (options.format != CheckOptions::Format::Prometheus) {
            *problem = u"--output 只适用于 --format prometheus."_s;
            return options;
        }
        options.output = args.value(u"output"_s);
    }
    return options;
}

std::optional<int> pluginUsageError(const Arguments &args, const QString &problem)
{
    if (args.value(u"format"_s) != u"nagios")
        return std::nullopt;
    // Goes straight to stdout because run has created no Report yet when it meets a usage error.
    std::fputs((platform::health::pluginUnknown(u"用法错误: "_s + problem) + u'\n').toUtf8().constData(), stdout);
    return platform::health::pluginUnknownExit;
}

} // namespace norvixctl
