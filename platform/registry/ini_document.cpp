#include "platform/registry/ini_document.h"

#include "platform/registry/registry.h"
#include "platform/registry/text.h"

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

// A section name as written: an ASCII one is its own key; one in GB18030 is
// looked up by its UTF-8 form.
IniDocument::SectionKey writtenKey(const QByteArray &written)
{
    return {isAscii(written) ? written : decoded(written).toUtf8()};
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
    const char *const text = bytes.constData();
    for (qsizetype start = 0; start < bytes.size();) {
        doc->m_starts.append(start);
        const auto *nl = static_cast<const char *>(std::memchr(text + start, '\n', size_t(bytes.size() - start)));
        start = nl ? nl - text + 1 : bytes.size();
    }
    doc->m_starts.append(bytes.size());
    if (doc->lineCount() > 0 && doc->line(0).endsWith("\r\n"))
        doc->m_eol = "\r\n";
    if (!doc->index(reason))
        return nullptr;
    return doc;
}

bool IniDocument::index(QString *reason)
{
    m_sections.clear();
    m_sectionIndex.clear();
    for (int i = 0; i < lineCount(); ++i) {
        const QByteArrayView trimmed = trimmedContent(line(i));
        const LineKind kind = kindOf(trimmed);
        // Before the first section the driver manager takes only blank lines,
        // comments and a "[" in the first column; anything else and it reads
        // nothing of the file.
        if (m_sections.isEmpty()
            && (kind == LineKind::Entry || (kind == LineKind::Header && !line(i).startsWith('[')))) {
            if (reason)
                *reason = QStringLiteral("第 %1 行在第一个节之前, 却不是空行或注释, ODBC 不会读取这个文件").arg(i + 1);
            return false;
        }
        if (kind == LineKind::Header) {
            const qsizetype close = trimmed.indexOf(']');
            if (close < 0) {
                if (reason)
                    *reason = QStringLiteral("第 %1 行的节名缺少 \"]\"").arg(i + 1);
                return false;
            }
            if (!m_sections.isEmpty())
                m_sections.back().end = i;
            m_sections.append({trimmedContent(trimmed.sliced(1, close - 1)).toByteArray(), i, lineCount(), -1});
        } else if (kind == LineKind::Entry) {
            m_sections.back().lastEntry = i;
        }
    }
    // The first of several same-named sections is the one that is read.
    m_sectionIndex.reserve(m_sections.size());
    for (qsizetype at = 0; at < m_sections.size(); ++at) {
        const qsizetype known = m_sectionIndex.size();
        int &first = m_sectionIndex[writtenKey(m_sections[at].name)];
        m_sections[at].read = m_sectionIndex.size() != known;
        if (m_sections[at].read)
            first = int(at);
    }
    return true;
}

const IniDocument::Section *IniDocument::section(const QString &name) const
{
    const auto it = m_sectionIndex.constFind(SectionKey{name.toUtf8()});
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[*it];
}

QByteArrayView IniDocument::line(int i) const
{
    return QByteArrayView(m_text).sliced(m_starts[i], m_starts[i + 1] - m_starts[i]);
}

// key in UTF-8.
int IniDocument::entryLine(const Section &s, QByteArrayView key) const
{
    // Sections are short: a scan beats keeping an index of every line.
    for (int i = s.header + 1; i <= s.lastEntry; ++i) {
        const QByteArrayView trimmed = trimmedContent(line(i));
        if (kindOf(trimmed) == LineKind::Entry && isWrittenName(entryKey(trimmed), key))
            return i;
    }
    return -1;
}

std::optional<QString> IniDocument::value(const Section &s, QByteArrayView key) const
{
    const int at = entryLine(s, key);
    if (at < 0)
        return std::nullopt;
    const QByteArrayView trimmed = trimmedContent(line(at));
    const qsizetype eq = equalsAt(trimmed);
    return eq < 0 ? QStringLiteral("") : decoded(trimmedContent(trimmed.sliced(eq + 1)));
}

std::unique_ptr<RegistryDocument> IniDocument::clone() const
{
    return std::unique_ptr<RegistryDocument>(new IniDocument(*this));
}

QByteArray IniDocument::serialize() const
{
    return m_text;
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
    for (int i = s->header + 1; i <= s->lastEntry; ++i) {
        const QByteArrayView trimmed = trimmedContent(line(i));
        if (kindOf(trimmed) != LineKind::Entry)
            continue;
        const QString key = decoded(entryKey(trimmed));
        const QByteArray utf8 = key.toUtf8();
        if (entryLine(*s, utf8) == i) // the first of its name is the one read
            values.append({key, *value(*s, utf8)});
    }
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
        if (s.read)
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
        if (s.read)
            out.append({decoded(s.name), value(s, wanted)});
    return out;
}

bool isReservedDataSourceName(const QString &name)
{
    return name.compare(QLatin1String("ODBC Data Sources"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0;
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

void IniDocument::moveStarts(int from, qsizetype by)
{
    for (qsizetype j = from; j < m_starts.size(); ++j)
        m_starts[j] += by;
}

void IniDocument::replaceLine(int i, const QByteArray &bytes)
{
    const qsizetype old = m_starts[i + 1] - m_starts[i];
    m_text.replace(m_starts[i], old, bytes);
    moveStarts(i + 1, bytes.size() - old);
}

void IniDocument::removeLine(int i)
{
    const qsizetype old = m_starts[i + 1] - m_starts[i];
    m_text.remove(m_starts[i], old);
    m_starts.removeAt(i);
    moveStarts(i, -old);
}

void IniDocument::insertLine(int at, const QByteArray &content)
{
    // The line before may be the last one, without its line end yet.
    const QByteArray before = at > 0 && !endsLine(line(at - 1)) ? m_eol : QByteArray();
    const qsizetype where = m_starts[at];
    m_text.insert(where, before + content + m_eol);
    moveStarts(at, before.size() + content.size() + m_eol.size());
    m_starts.insert(at, where + before.size());
    // The index moves with the lines: the new line belongs to the section of
    // the line before it. Sections lie in file order, so those that end
    // before the new line, and all before them, stay as they are: a batch
    // that appends is not slowed by the sections above.
    for (qsizetype s = m_sections.size() - 1; s >= 0 && m_sections[s].end >= at; --s) {
        for (int *line : {&m_sections[s].header, &m_sections[s].end, &m_sections[s].lastEntry}) {
            if (*line >= at)
                ++*line;
        }
    }
}

Status IniDocument::setValue(const QStringList &key, const QString &name, const RegistryValue &value)
{
    if (key.isEmpty())
        return Status::failure(QStringLiteral("ODBC 配置文件中的值必须属于某个节"));
    if (key.size() > 1)
        return Status::failure(QStringLiteral("\"%1\" 是 ODBC 配置文件中的节, 不能包含子键 \"%2\"")
                                   .arg(key.front(), key.mid(1).join(QLatin1Char('\\'))));
    const QString text = value.type == RegistryValue::Type::Number ? QString::number(value.number) : value.text;
    for (const Status &check : {checkSectionName(key.front()), checkKey(name),
                                checkText(QStringLiteral("\"%1\" 的值").arg(name), text)}) {
        if (!check)
            return check;
    }
    const QByteArray keyBytes = name.toUtf8();
    const QByteArray valueBytes = text.toUtf8();
    const Section *s = section(key.front());
    const int at = s ? entryLine(*s, keyBytes) : -1;
    QByteArray newContent = keyBytes + '=' + valueBytes;
    if (at >= 0) {
        // Keep the line's own spacing around "=".
        const QByteArray old = contentOf(line(at)).toByteArray();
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
        const QByteArrayView old = line(at);
        replaceLine(at, newContent + old.sliced(contentOf(old).size()).toByteArray());
        return {};
    }
    if (s) {
        const int after = (s->lastEntry >= 0 ? s->lastEntry : s->header) + 1;
        const qsizetype edited = s - m_sections.constData(); // s is gone once the index moves
        insertLine(after, newContent);
        m_sections[edited].lastEntry = after;
        return {};
    }
    if (lineCount() > 0 && !trimmedContent(line(lineCount() - 1)).isEmpty())
        insertLine(lineCount(), QByteArray());
    const int header = lineCount();
    const QByteArray sectionName = key.front().toUtf8();
    insertLine(header, '[' + sectionName + ']');
    insertLine(header + 1, newContent);
    if (!m_sections.isEmpty())
        m_sections.back().end = header;
    m_sectionIndex.insert(writtenKey(sectionName), int(m_sections.size()));
    m_sections.append({sectionName, header, header + 2, header + 1, true});
    return {};
}

Status IniDocument::removeKey(const QStringList &key)
{
    if (key.isEmpty())
        return Status::failure(QStringLiteral("不能把整个 ODBC 配置文件当作一个键删除"));
    if (key.size() > 1)
        return {}; // sections hold no subkeys, so there is nothing to remove
    const SectionKey wanted{key.front().toUtf8()};
    for (int s = int(m_sections.size()) - 1; s >= 0; --s) {
        if (!(writtenKey(m_sections[s].name) == wanted))
            continue;
        // Comments stay: they may describe what follows.
        for (int i = m_sections[s].end - 1; i >= m_sections[s].header; --i)
            if (kindOf(trimmedContent(line(i))) != LineKind::Comment)
                removeLine(i);
    }
    // An indented section header may now come first, which the driver manager refuses.
    if (QString why; !index(&why))
        return Status::failure(QStringLiteral("删除节 \"%1\" 后 ODBC 配置文件将无法使用: %2").arg(key.front(), why));
    return {};
}

Status IniDocument::removeValue(const QStringList &key, const QString &name)
{
    if (key.size() != 1)
        return {}; // only sections hold values
    for (;;) { // repeated names: the driver manager would read the next one
        const Section *s = section(key.front());
        const int at = s ? entryLine(*s, name.toUtf8()) : -1;
        if (at < 0)
            return {};
        removeLine(at);
        if (QString why; !index(&why))
            return Status::failure(QStringLiteral("删除 \"%1\" 后 ODBC 配置文件将无法使用: %2").arg(name, why));
    }
}

} // namespace platform
