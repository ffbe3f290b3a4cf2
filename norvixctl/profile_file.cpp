/*
 * Turns the administrator's INI text into profiles and back. Parsing decodes the whole text first,
 * then goes line by line: a section line starts a profile, and the key lines after it fill that
 * profile through field(). The first error ends the parse with its line number, and no profiles
 * are given. Formatting writes every field in a fixed order, so equal lists give equal bytes,
 * which lets the export see that a file is already up to date.
 */
#include "norvixctl/profile_file.h"

#include <QSet>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace norvixctl {
namespace {

// The profile's field for key, ignoring case; null for an unknown key.
QString *field(tethra::Profile &profile, const QString &key)
{
    // Points into the caller's profile, so assigning through the result sets the field; the
    // pointer is good only while that profile stays in place.
    const std::pair<QString, QString *> fields[] = {
        {u"ServerType"_s, &profile.serverType}, {u"User"_s, &profile.user},         {u"Password"_s, &profile.password},
        {u"Server"_s, &profile.server},         {u"Database"_s, &profile.database},
    };
    for (const auto &[name, value] : fields)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return nullptr;
}

} // namespace

std::optional<QList<NamedProfile>> parseProfiles(const QByteArray &bytes, QString *problem)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    // Tested after decoding, since the error shows only once the bytes have been read.
    if (decoder.hasError()) {
        *problem = u"不是 UTF-8 文本."_s;
        return std::nullopt;
    }
    QList<NamedProfile> profiles;
    QSet<QString> names; // of the sections so far, case folded
    QStringList seen; // keys of the current section
    const QStringList lines = text.split(u'\n');
    for (qsizetype number = 1; number <= lines.size(); ++number) {
        // Trimming also takes the carriage return of a CRLF file.
        const QString line = lines[number - 1].trimmed();
        const auto fail = [&](const QString &why) {
            *problem = u"第 "_s + QString::number(number) + u" 行: "_s + why;
            return std::nullopt;
        };
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            // The last bracket closes the name, so "[a]b]" names "a]b". It must also end the line:
            // "[a] x" is refused.
            const qsizetype end = line.lastIndexOf(u']');
            const QString name = line.mid(1, end - 1).trimmed();
            if (end != line.size() - 1 || name.isEmpty())
                return fail(u"节名应为 [数据库连接名称]."_s);
            if (names.contains(name.toCaseFolded()))
                return fail(u"数据库连接 "_s + name + u" 重复."_s);
            names.insert(name.toCaseFolded());
            profiles.append({name, {}});
            // Keys may repeat across sections, not within one.
            seen.clear();
            continue;
        }
        // The first equals sign splits the line, so "Password=a=b" gives the value "a=b".
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            return fail(u"应为 键=值."_s);
        if (profiles.isEmpty())
            return fail(u"键值须在某个 [数据库连接名称] 之下."_s);
        const QString key = line.left(equals).trimmed();
        QString *value = field(profiles.last().profile, key);
        if (!value)
            return fail(u"未知的键 "_s + key + u"; 可用的键: ServerType, User, Password, Server, Database."_s);
        // Ignores case, as field() does; otherwise "user" after "User" would silently replace its
        // value.
        if (seen.contains(key, Qt::CaseInsensitive))
            return fail(u"键 "_s + key + u" 重复."_s);
        seen.append(key);
        *value = line.mid(equals + 1).trimmed();
    }
    return profiles;
}

QByteArray formatProfiles(const QList<NamedProfile> &profiles)
{
    QString text;
    for (const NamedProfile &p : profiles) {
        text += u'[' + p.name + u"]\n"_s;
        text += u"ServerType="_s + p.profile.serverType + u'\n';
        text += u"User="_s + p.profile.user + u'\n';
        text += u"Password="_s + p.profile.password + u'\n';
        text += u"Server="_s + p.profile.server + u'\n';
        text += u"Database="_s + p.profile.database + u"\n\n"_s;
    }
    return text.toUtf8();
}

} // namespace norvixctl
