/*
 * Splits a command line into words and options in one pass from left to right. findOption supplies
 * the entry of each option, whose value field decides whether a value is needed. A fault does not
 * end the pass; the first one is kept for the caller.
 */
#include "norvixctl/arguments.h"

#include "norvixctl/command_table.h"

using namespace Qt::StringLiterals;

namespace norvixctl {

Arguments parseArguments(const QStringList &arguments)
{
    Arguments out;
    const auto fail = [&out](const QString &problem) {
        if (out.problem.isEmpty())
            out.problem = problem;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == u"--") {
            out.words += arguments.mid(i + 1);
            break;
        }
        if (!argument.startsWith(u'-') || argument == u"-") {
            out.words.append(argument);
            continue;
        }
        const QString body = argument.mid(argument.startsWith(u"--") ? 2 : 1);
        const qsizetype equals = body.indexOf(u'=');
        // Without "=", equals is -1 and left(-1) returns the whole body.
        const Option *option = findOption(body.left(equals));
        if (!option) {
            fail(u"未知的选项 "_s + argument + u'.');
            continue;
        }
        out.typed.insert(option->name, equals < 0 ? argument : argument.left(argument.indexOf(u'=')));
        if (option->value.isEmpty()) {
            if (equals >= 0)
                fail(u"选项 "_s + argument.left(argument.indexOf(u'=')) + u" 不带值."_s);
            out.values.insert(option->name, QString());
        } else if (equals >= 0) {
            // Only the first "=" splits: "--name=a=b" holds "a=b".
            out.values.insert(option->name, body.mid(equals + 1));
        } else if (i + 1 < arguments.size()) {
            // Takes the next argument even if it starts with "-"; ++i keeps it from being parsed
            // again.
            out.values.insert(option->name, arguments[++i]);
        } else {
            fail(u"选项 "_s + argument + u" 缺少 "_s + option->value + u'.');
        }
    }
    return out;
}

} // namespace norvixctl
