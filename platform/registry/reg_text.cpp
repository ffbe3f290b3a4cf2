/*
 * Escapes text into quoted form and scans it back one character at a time, leaving pos unmoved on
 * failure.
 */
#include "platform/registry/reg_text.h"

namespace platform {

QString regQuoted(const QString &text)
{
    QString out = text;
    // Backslashes go first; otherwise the one added before a quote would itself be doubled.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

std::optional<QString> regUnquoted(const QString &line, qsizetype &pos)
{
    QString out;
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"')) {
            pos = i + 1;
            return out;
        }
        if (c == QLatin1Char('\\')) {
            // The character after a backslash is taken literally, so \" does not close the text
            // and \n gives n.
            if (++i == line.size())
                return std::nullopt;
        }
        out += line[i];
    }
    return std::nullopt;
}

} // namespace platform
