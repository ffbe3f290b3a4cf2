#include "platform/registry/ini_document.h"

#include "platform/registry/odbc_keys.h"
#include "platform/registry/registry.h"
#include "platform/registry/text.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// The driver manager reads lines in 1000-byte pieces; keep well inside that.
constexpr int maxLineBytes = 990;
constexpr int maxDsnBytes = 32;
constexpr char forbiddenDsnCharacters[] = "[]{}(),;?*=!@\\";

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// A name or value as the user knows it: the driver manager reads bytes, and a
// line saved on Chinese Windows holds GB18030.
QString decoded(QByteArrayView bytes)
{
    return isAscii(bytes) ? QString::fromLatin1(bytes) : decodeUtf8OrGb18030(bytes);
}

QByteArrayView contentOf(QByteArrayView line)
{
    qsizetype n = line.size();
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        --n;
    return line.first(n);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Without the blanks around it (line ends included): every line is looked at
// this way on every read, so it is done here rather than in calls into Qt.
QByteArrayView trimmedContent(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (end > 0 && isSpace(text[end - 1]))
        --end;
    while (begin < end && isSpace(text[begin]))
        ++begin;
    return text.sliced(begin, end - begin);
}

// Without the blanks before it: enough to tell a line's kind, and the usual
// line has none.
QByteArrayView leftTrimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    while (begin < text.size() && isSpace(text[begin]))
        ++begin;
    return text.sliced(begin);
}

qsizetype equalsAt(QByteArrayView trimmed)
{
    if (trimmed.isEmpty())
        return -1;
    const void *eq = std::memchr(trimmed.data(), '=', size_t(trimmed.size()));
    return eq ? static_cast<const char *>(eq) - trimmed.data() : -1;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    // Most names of a section differ in length: no need to compare them.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

// Whether a name as written is wanted (UTF-8); lines are scanned on every
// read, so the usual ASCII name is compared without a copy.
bool isWrittenName(QByteArrayView written, QByteArrayView wanted)
{
    return sameName(isAscii(written) ? written : QByteArrayView(decoded(written).toUtf8()), wanted);
}

bool endsLine(QByteArrayView line)
{
    return line.endsWith('\n');
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

enum class LineKind { Blank, Comment, Header, Entry };

LineKind kindOf(QByteArrayView trimmed)
{
    if (trimmed.isEmpty())
        return LineKind::Blank;
    if (trimmed[0] == '#' || trimmed[0] == ';')
        return LineKind::Comment;
    return trimmed[0] == '[' ? LineKind::Header : LineKind::Entry;
}

QByteArrayView entryKey(QByteArrayView trimmed)
{
    const qsizetype eq = equalsAt(trimmed);
    return trimmedContent(eq < 0 ? trimmed : trimmed.first(eq));
}

Status checkText(const QString &what, const QString &text)
{
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0)))
        return Status::failure(
            QStringLiteral("%1含有换行或 NUL 字符, ODBC 配置文件无法保存").arg(what));
    const QByteArray bytes = text.toUtf8();
    if (!bytes.isEmpty() && (isBlank(bytes.front()) || isBlank(bytes.back())))
        return Status::failure(
            QStringLiteral("%1首尾有空格, ODBC 读取时会将其去掉").arg(what));
    return {};
}

// The driver manager reads nothing of a file with such a line.
QString lineBeforeFirstSection(qsizetype number)
{
    return QStringLiteral("第 %1 行在第一个节之前, 却不是空行或注释, ODBC 不会读取这个文件").arg(number);
}

Status checkKey(const QString &name)
{
    const QString what = QStringLiteral("值名 \"%1\"").arg(name);
    if (name.isEmpty())
        return Status::failure(QStringLiteral("ODBC 配置文件无法保存没有名称的值"));
    if (name.contains(QLatin1Char('=')))
        return Status::failure(QStringLiteral("%1含有 \"=\", 在 ODBC 配置文件中它会截断名称").arg(what));
    if (name.startsWith(QLatin1Char('#')) || name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('[')))
        return Status::failure(
            QStringLiteral("%1以 \"%2\" 开头, ODBC 不会把它读作值").arg(what, name.left(1)));
    return checkText(what, name);
}

// The driver manager's own rule for a data-source name.
Status checkDataSourceSpelling(const QString &name)
{
    const QString what = QStringLiteral("名称 \"%1\"").arg(name);
    if (name.isEmpty())
        return Status::failure(QStringLiteral("数据源需要名称"));
    if (name.toUtf8().size() > maxDsnBytes)
        return Status::failure(
            QStringLiteral("%1超过数据源名称允许的 %2 个字节(约10个汉字)").arg(what, QString::number(maxDsnBytes)));
    for (const char *c = forbiddenDsnCharacters; *c; ++c)
        if (name.contains(QLatin1Char(*c)))
            return Status::failure(
                QStringLiteral("%1含有数据源名称不允许的字符 \"%2\"").arg(what, QChar::fromLatin1(*c)));
    return checkText(what, name);
}

} // namespace

bool operator==(const IniDocument::SectionKey &a, const IniDocument::SectionKey &b)
{
    return sameName(a.utf8, b.utf8);
}

size_t qHash(const IniDocument::SectionKey &key, size_t seed)
{
    // The bytes with ASCII letters in lower case, as they compare; names are
    // short, so they are lowered without a copy on the heap.
    char lowered[64];
    if (key.utf8.size() > qsizetype(sizeof lowered))
        return qHash(key.utf8.toLower(), seed);
    for (qsizetype i = 0; i < key.utf8.size(); ++i)
        lowered[i] = asciiLower(key.utf8[i]);
    return qHashBits(lowered, size_t(key.utf8.size()), seed);
}

namespace {

// A name as written: an ASCII one is its own key; one in GB18030 is looked up
// by its UTF-8 form.
IniDocument::SectionKey writtenKey(QByteArrayView written, bool copy)
{
    if (!isAscii(written))
        return {decoded(written).toUtf8()};
    return {copy ? written.toByteArray() : QByteArray::fromRawData(written.data(), written.size())};
}

} // namespace

std::unique_ptr<IniDocument> IniDocument::parse(const QByteArray &bytes, Names names, QString *reason)
{
    if (bytes.contains('\0')) {
        *reason = QStringLiteral("文件含有 NUL 字节, 不是 ODBC 配置文件");
        return nullptr;
    }
    std::unique_ptr<IniDocument> doc(new IniDocument(names));
    doc->m_text = bytes;
    if (!doc->index(reason))
        return nullptr;
    return doc;
}

template<typename Visit>
void IniDocument::forEachLine(const Section &s, Visit visit) const
{
    if (s.split) {
        for (int i = 0; i < s.lines.size(); ++i)
            if (!visit(i, text(s.lines[i])))
                return;
        return;
    }
    const char *const all = m_text.constData();
    int i = 0;
    for (qsizetype start = s.start; start < s.end; ++i) {
        const auto *nl = static_cast<const char *>(std::memchr(all + start, '\n', size_t(s.end - start)));
        const qsizetype end = nl ? nl - all + 1 : s.end;
        if (!visit(i, QByteArrayView(all + start, end - start)))
            return;
        start = end;
    }
}

// Where each section lies and which are read: nothing more, since a listing
// needs no more and an edit splits only the sections it touches.
bool IniDocument::index(QString *reason)
{
    m_sections = {Section{}};
    m_sections.front().live = m_sections.front().read = false;
    const char *const text = m_text.constData();
    int number = 0;
    for (qsizetype start = 0; start < m_text.size();) {
        const auto *nl = static_cast<const char *>(std::memchr(text + start, '\n', size_t(m_text.size() - start)));
        const qsizetype end = nl ? nl - text + 1 : m_text.size();
        const QByteArrayView written(text + start, end - start);
        if (++number == 1 && written.endsWith("\r\n"))
            m_eol = "\r\n";
        const QByteArrayView trimmed = leftTrimmed(written);
        const LineKind kind = kindOf(trimmed);
        // Before the first section the driver manager takes only blank lines,
        // comments and a "[" in the first column; anything else and it reads
        // nothing of the file.
        if (!m_sections.back().live
            && (kind == LineKind::Entry || (kind == LineKind::Header && !written.startsWith('[')))) {
            *reason = lineBeforeFirstSection(number);
            return false;
        }
        if (kind == LineKind::Header) {
            const qsizetype close = trimmed.indexOf(']');
            if (close < 0) {
                *reason = QStringLiteral("第 %1 行的节名缺少 \"]\"").arg(number);
                return false;
            }
            const QByteArrayView name = trimmedContent(trimmed.sliced(1, close - 1));
            m_sections.back().end = start;
            Section next;
            next.name = QByteArray::fromRawData(name.data(), name.size());
            next.start = start;
            m_sections.append(std::move(next));
        }
        start = end;
    }
    m_sections.back().end = m_text.size();
    // The first of several same-named sections is the one that is read; the
    // others are chained to it, the last of each chain kept while parsing.
    m_sectionIndex.reserve(m_sections.size());
    QHash<SectionKey, int> lastOfName; // names repeat seldom: only those are here
    for (int at = 1; at < m_sections.size(); ++at) {
        const SectionKey key = writtenKey(m_sections[at].name, false);
        const qsizetype known = m_sectionIndex.size();
        int &first = m_sectionIndex[key];
        m_sections[at].read = m_sectionIndex.size() != known;
        if (m_sections[at].read) {
            first = at;
            continue;
        }
        auto last = lastOfName.find(key);
        if (last == lastOfName.end())
            last = lastOfName.insert(key, first);
        m_sections[*last].nextSame = at;
        *last = at;
    }
    return true;
}

const IniDocument::Section *IniDocument::section(const QString &name) const
{
    const auto it = m_sectionIndex.constFind(SectionKey{name.toUtf8()});
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[*it];
}

IniDocument::Section *IniDocument::section(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).section(name));
}

// Its lines and the index of its names, for an edit.
IniDocument::Section &IniDocument::split(Section &s)
{
    if (s.split)
        return s;
    QList<Line> lines;
    QHash<SectionKey, int> entries;
    QHash<SectionKey, int> lastOfName;
    forEachLine(s, [&](int i, QByteArrayView written) {
        lines.append({written.data() - m_text.constData(), written.size(), {}, false});
        const QByteArrayView trimmed = trimmedContent(written);
        if (i == 0 || kindOf(trimmed) != LineKind::Entry)
            return true;
        s.lastEntry = i;
        const SectionKey key = writtenKey(entryKey(trimmed), false);
        const auto first = entries.constFind(key);
        if (first == entries.cend()) {
            entries.insert(key, i);
            return true;
        }
        auto last = lastOfName.find(key);
        if (last == lastOfName.end())
            last = lastOfName.insert(key, *first);
        s.nextEntry.insert(*last, i);
        *last = i;
        return true;
    });
    s.lines = std::move(lines);
    s.entries = std::move(entries);
    s.split = true;
    return s;
}

QByteArrayView IniDocument::text(const Line &line) const
{
    if (line.gone)
        return {};
    return line.own.isNull() ? QByteArrayView(m_text).sliced(line.start, line.size) : QByteArrayView(line.own);
}

QByteArrayView IniDocument::header(const Section &s) const
{
    QByteArrayView first;
    forEachLine(s, [&](int, QByteArrayView written) {
        first = written;
        return false;
    });
    return first;
}

bool IniDocument::holdsNothing(const Section &s) const
{
    return s.split ? s.lines.isEmpty() : s.start == s.end;
}

std::pair<int, QByteArrayView> IniDocument::entryLine(const Section &s, QByteArrayView key) const
{
    if (s.split) {
        const int at = s.entries.value(SectionKey{QByteArray::fromRawData(key.data(), key.size())}, -1);
        return {at, at < 0 ? QByteArrayView() : trimmedContent(text(s.lines[at]))};
    }
    // Sections are short and a read looks at few of their names: a scan, which
    // looks closer only at lines that begin as the name does.
    std::pair<int, QByteArrayView> found{-1, {}};
    // The usual name, compared where it stands in the line.
    const bool ascii = !key.isEmpty() && isAscii(key) && !key.contains('=') && trimmedContent(key).size() == key.size();
    forEachLine(s, [&](int i, QByteArrayView written) {
        const QByteArrayView start = leftTrimmed(written);
        if (i == 0 || kindOf(start) != LineKind::Entry)
            return true;
        if (ascii) {
            // The name, then blanks, then "=" or the line's end.
            if (start.size() >= key.size() && sameName(start.first(key.size()), key)) {
                const QByteArrayView rest = leftTrimmed(start.sliced(key.size()));
                if (rest.isEmpty() || rest[0] == '=') {
                    found = {i, trimmedContent(start)};
                    return false;
                }
            }
            // Another ASCII name; one with other bytes is decoded, which may
            // leave an ASCII name.
            const qsizetype eq = equalsAt(start);
            if (isAscii(eq < 0 ? start : start.first(eq)))
                return true;
        }
        if (!isWrittenName(entryKey(trimmedContent(start)), key))
            return true;
        found = {i, trimmedContent(start)};
        return false;
    });
    return found;
}

std::optional<QString> IniDocument::value(const Section &s, QByteArrayView key) const
{
    const auto [at, trimmed] = entryLine(s, key);
    if (at < 0)
        return std::nullopt;
    const qsizetype eq = equalsAt(trimmed);
    return eq < 0 ? QStringLiteral("") : decoded(trimmedContent(trimmed.sliced(eq + 1)));
}

std::unique_ptr<RegistryDocument> IniDocument::clone() const
{
    return std::unique_ptr<RegistryDocument>(new IniDocument(*this));
}

QByteArray IniDocument::serialize() const
{
    QByteArray out;
    out.reserve(m_text.size());
    for (const Section &s : m_sections) {
        if (!s.split) {
            out += QByteArrayView(m_text).sliced(s.start, s.end - s.start);
            continue;
        }
        for (const Line &line : s.lines)
            out += text(line);
    }
    return out;
}

std::optional<QString> IniDocument::stringValue(const QStringList &key, const QString &name) const
{
    if (key.size() != 1)
        return std::nullopt;
    const Section *s = section(key.front());
    return s ? value(*s, name.toUtf8()) : std::nullopt;
}

std::optional<QList<std::pair<QString, QString>>> IniDocument::sectionValues(const QString &name) const
{
    const Section *s = section(name);
    if (!s)
        return std::nullopt;
    QList<std::pair<QString, QString>> values;
    QHash<SectionKey, bool> seen; // the first of its name is the one read
    forEachLine(*s, [&](int i, QByteArrayView written) {
        const QByteArrayView trimmed = trimmedContent(written);
        if (i == 0 || kindOf(trimmed) != LineKind::Entry)
            return true;
        const QByteArrayView key = entryKey(trimmed);
        if (seen.contains(writtenKey(key, false)))
            return true;
        seen.insert(writtenKey(key, false), true);
        const qsizetype eq = equalsAt(trimmed);
        values.append({decoded(key), eq < 0 ? QStringLiteral("") : decoded(trimmedContent(trimmed.sliced(eq + 1)))});
        return true;
    });
    return values;
}

std::optional<QStringList> IniDocument::subkeys(const QStringList &key) const
{
    if (key.size() == 1)
        return section(key.front()) ? std::optional<QStringList>(QStringList()) : std::nullopt;
    if (!key.isEmpty())
        return std::nullopt;
    QStringList names;
    for (const Section &s : m_sections)
        if (s.live && s.read)
            names.append(decoded(s.name));
    return names;
}

std::optional<QList<IniDocument::SubkeyString>> IniDocument::subkeyStrings(const QStringList &key,
                                                                          const QString &name) const
{
    if (!key.isEmpty())
        return RegistryDocument::subkeyStrings(key, name);
    // Every section's value in one pass, rather than a look-up by name for each.
    const QByteArray wanted = name.toUtf8();
    QList<SubkeyString> out;
    out.reserve(m_sections.size());
    for (const Section &s : m_sections)
        if (s.live && s.read)
            out.append({decoded(s.name), value(s, wanted)});
    return out;
}

bool isReservedDataSourceName(const QString &name)
{
    // As the driver manager tells them apart: ASCII letters in either case.
    return sameIniName(name, QStringLiteral("ODBC Data Sources")) || sameIniName(name, QStringLiteral("Default"));
}

Status checkDataSourceName(const QString &name)
{
    if (isReservedDataSourceName(name))
        return Status::failure(
            QStringLiteral("名称 \"%1\" 是 ODBC 配置文件中有专门用途的节, 不能用作数据源名称").arg(name));
    return checkDataSourceSpelling(name);
}

Status IniDocument::checkSectionName(const QString &name) const
{
    const QString what = QStringLiteral("名称 \"%1\"").arg(name);
    if (name.isEmpty())
        return Status::failure(QStringLiteral("ODBC 配置文件的节需要名称"));
    // "ODBC Data Sources" is a section of its own here, so only the spelling is checked.
    if (m_names == Names::DataSources) {
        if (Status s = checkDataSourceSpelling(name); !s)
            return s;
    }
    if (name.contains(QLatin1Char(']')))
        return Status::failure(QStringLiteral("%1含有 \"]\", 在 ODBC 配置文件中它会截断节名").arg(what));
    if (QByteArray("[" + name.toUtf8() + "]").size() > maxLineBytes)
        return Status::failure(QStringLiteral("%1超出 ODBC 配置文件一行的长度").arg(what));
    return checkText(what, name);
}

IniDocument::Line IniDocument::ownBytes(const QByteArray &bytes)
{
    return {0, bytes.size(), bytes, false};
}

IniDocument::Line IniDocument::ownLine(const QByteArray &content) const
{
    return ownBytes(content + m_eol);
}

// Only the file's last line can lack its line end; a line put after it adds one.
void IniDocument::endLine(Line &line) const
{
    if (!endsLine(text(line)))
        line = ownLine(text(line).toByteArray());
}

void IniDocument::appendSection(const QByteArray &name, const QByteArray &entry)
{
    // A blank line between the last section and the new one.
    Section &tail = split(m_sections.back());
    if (!tail.lines.isEmpty()) {
        endLine(tail.lines.back());
        if (!trimmedContent(text(tail.lines.back())).isEmpty())
            tail.lines.append(ownLine({}));
    }
    m_sectionIndex.insert(writtenKey(name, true), int(m_sections.size()));
    Section added;
    added.name = name;
    added.split = true;
    added.lines = {ownLine('[' + name + ']'), ownLine(entry)};
    added.entries.insert(writtenKey(entry.first(entry.indexOf('=')), true), 1);
    added.lastEntry = 1;
    m_sections.append(std::move(added));
}

Status IniDocument::setValue(const QStringList &key, const QString &name, const RegistryValue &value)
{
    if (key.isEmpty())
        return Status::failure(QStringLiteral("ODBC 配置文件中的值必须属于某个节"));
    if (key.size() > 1)
        return Status::failure(QStringLiteral("\"%1\" 是 ODBC 配置文件中的节, 不能包含子键 \"%2\"")
                                   .arg(key.front(), key.mid(1).join(QLatin1Char('\\'))));
    const QString written = value.type == RegistryValue::Type::Number ? QString::number(value.number) : value.text;
    for (const Status &check : {checkSectionName(key.front()), checkKey(name),
                                checkText(QStringLiteral("\"%1\" 的值").arg(name), written)}) {
        if (!check)
            return check;
    }
    const QByteArray keyBytes = name.toUtf8();
    const QByteArray valueBytes = written.toUtf8();
    Section *s = section(key.front());
    const int at = s ? entryLine(split(*s), keyBytes).first : -1;
    QByteArray newContent = keyBytes + '=' + valueBytes;
    if (at >= 0) {
        // Keep the line's own spacing around "=".
        const QByteArray old = contentOf(text(s->lines[at])).toByteArray();
        qsizetype eq = old.indexOf('=');
        QByteArray prefix;
        if (eq < 0) {
            prefix = old;
            while (!prefix.isEmpty() && isBlank(prefix.back()))
                prefix.chop(1);
            prefix += '=';
        } else {
            while (eq + 1 < old.size() && isBlank(old[eq + 1]))
                ++eq;
            prefix = old.left(eq + 1);
        }
        newContent = prefix + valueBytes;
    }
    if (newContent.size() > maxLineBytes)
        return Status::failure(QStringLiteral("\"%1\" 的值超出 ODBC 配置文件一行的长度").arg(name));

    if (at >= 0) {
        const QByteArrayView old = text(s->lines[at]);
        s->lines[at] = ownBytes(newContent + old.sliced(contentOf(old).size()).toByteArray());
        return {};
    }
    if (s) {
        // Below the last entry only other kinds of lines move: no index changes.
        const int after = (s->lastEntry >= 0 ? s->lastEntry : 0) + 1;
        endLine(s->lines[after - 1]);
        s->lines.insert(after, ownLine(newContent));
        s->entries.insert(writtenKey(keyBytes, true), after);
        s->lastEntry = after;
        return {};
    }
    appendSection(key.front().toUtf8(), newContent);
    return {};
}

Status IniDocument::removeKey(const QStringList &key)
{
    if (key.isEmpty())
        return Status::failure(QStringLiteral("不能把整个 ODBC 配置文件当作一个键删除"));
    if (key.size() > 1)
        return {}; // sections hold no subkeys, so there is nothing to remove
    const auto it = m_sectionIndex.constFind(SectionKey{key.front().toUtf8()});
    if (it == m_sectionIndex.cend())
        return {};
    for (int at = *it; at >= 0; at = m_sections[at].nextSame) {
        Section &s = split(m_sections[at]);
        // Comments stay: they may describe what follows.
        s.lines.removeIf([&](const Line &line) { return kindOf(trimmedContent(text(line))) != LineKind::Comment; });
        s.live = false;
        s.lastEntry = -1;
        s.entries.clear();
        s.nextEntry.clear();
    }
    m_sectionIndex.erase(it);
    // What is left of the last sections holds nothing: dropped, so that a new
    // section goes after the file's real last line.
    while (m_sections.size() > 1 && !m_sections.back().live && holdsNothing(m_sections.back()))
        m_sections.removeLast();
    m_firstLive = std::min(m_firstLive, int(m_sections.size())); // a new section goes where those were
    if (Status s = checkFirstHeader(); !s)
        return Status::failure(QStringLiteral("删除节 \"%1\" 后 ODBC 配置文件将无法使用: %2").arg(key.front(), s.reason()));
    return {};
}

// An indented section header may now come first, which the driver manager refuses.
Status IniDocument::checkFirstHeader()
{
    while (m_firstLive < m_sections.size() && !m_sections[m_firstLive].live)
        ++m_firstLive;
    if (m_firstLive >= m_sections.size() || header(m_sections[m_firstLive]).startsWith('['))
        return {};
    qsizetype number = 1;
    for (int at = 0; at < m_firstLive; ++at)
        forEachLine(m_sections[at], [&](int, QByteArrayView written) {
            number += !written.isEmpty();
            return true;
        });
    return Status::failure(lineBeforeFirstSection(number));
}

Status IniDocument::removeValue(const QStringList &key, const QString &name)
{
    if (key.size() != 1)
        return {}; // only sections hold values
    Section *s = section(key.front());
    if (!s)
        return {};
    split(*s);
    const auto first = s->entries.constFind(SectionKey{name.toUtf8()});
    if (first == s->entries.cend())
        return {};
    // Repeated names: the driver manager would read the next one, so all go.
    for (int at = *first; at >= 0;) {
        s->lines[at].gone = true;
        const auto next = s->nextEntry.constFind(at);
        const int following = next == s->nextEntry.cend() ? -1 : *next;
        if (following >= 0)
            s->nextEntry.erase(next);
        at = following;
    }
    s->entries.erase(first);
    while (s->lastEntry > 0
           && (s->lines[s->lastEntry].gone
               || kindOf(trimmedContent(text(s->lines[s->lastEntry]))) != LineKind::Entry))
        --s->lastEntry;
    if (s->lastEntry == 0)
        s->lastEntry = -1;
    // The last line is never a gap, so that what follows it knows its line end.
    while (s->lines.size() > 1 && s->lines.back().gone)
        s->lines.removeLast();
    return {};
}

} // namespace platform
