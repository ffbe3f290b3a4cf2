/*
 * Holds a registry store file in memory: parse builds it from text, the setters and removers edit
 * it, and serialize writes it back with comments and undecodable lines preserved. m_keys lists the
 * keys in file order and m_index maps each live key's case-folded path to its position there.
 * Parents refer to children by the same positions, so entries are never erased or moved: a removed
 * key is only flagged and dropped from m_index. A line holds either a comment or a value, and a
 * value's original bytes win over its decoded form until setValue changes it.
 */
#include "platform/registry/reg_document.h"

#include "platform/registry/reg_text.h"
#include "platform/registry/text.h"

#include <algorithm>

namespace platform {
namespace {

const QByteArray header = "Windows Registry Editor Version 5.00";

QString foldedPath(const QStringList &path)
{
    // Lookups ignore case through this form only; Key::path keeps the spelling that serialize
    // writes.
    return path.join(QLatin1Char('\\')).toCaseFolded();
}

Status checkText(const QString &what, const QString &text)
{
    // parse splits at line feeds before it looks at quotes, and refuses a whole file for one NUL,
    // so raw ones must not get in.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0)))
        return Status::failure(QStringLiteral("%1含有换行或 NUL 字符, 注册表存储文件无法把它保存为字符串")
                                   .arg(what));
    return {};
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Whether text is a run of hex bytes "01,02", which may end in "," and, when
// the value goes on in the next line, in "\".
bool isHexRun(QStringView text, bool *continues)
{
    text = text.trimmed();
    *continues = text.endsWith(u'\\');
    if (*continues)
        text = text.chopped(1).trimmed();
    if (text.endsWith(u','))
        text.chop(1);
    // No bytes at all is valid: "hex:" may be an empty value, or have its first bytes on the next
    // line. For "01,02,\" the backslash sets continues, the comma goes, and "01" and "02" are
    // checked.
    if (text.isEmpty())
        return true;
    for (QStringView byte : text.split(u',')) {
        byte = byte.trimmed();
        if (byte.size() != 2 || !isHexDigit(byte[0]) || !isHexDigit(byte[1]))
            return false;
    }
    return true;
}

// The bytes of a value typed "hex:" or "hex(n):"; nothing for any other data.
std::optional<QStringView> hexBytes(QStringView data)
{
    if (data.startsWith(u"hex:"))
        return data.sliced(4);
    const qsizetype close = data.indexOf(u"):");
    // In "hex(7):" close is 5, so the type is the 1 character from index 4 and the bytes start at
    // 7. A close of 4 means an empty type, and -1 that there is no "):".
    if (!data.startsWith(u"hex(") || close <= 4)
        return std::nullopt;
    for (const QChar c : data.sliced(4, close - 4))
        if (!isHexDigit(c))
            return std::nullopt;
    return data.sliced(close + 2);
}

// A line without the carriage returns before its line feed: kept, they would
// come back as line ends of their own.
QByteArray withoutCr(QByteArray line)
{
    while (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// A line's text, as UTF-8 or else GB18030 (as odbc.ini is read); bytes gets
// the line when it is not UTF-8, so that it can be written back unchanged.
QString decodedLine(const QByteArray &line, QByteArray *bytes)
{
    const QString utf8 = QString::fromUtf8(line);
    // fromUtf8 puts a replacement character where bytes are invalid, so encoding again gives the
    // same line only if it was UTF-8.
    if (utf8.toUtf8() == line)
        return utf8;
    *bytes = line;
    return decodeUtf8OrGb18030(line);
}

} // namespace

std::unique_ptr<RegDocument> RegDocument::parse(const QByteArray &bytes, QString *reason)
{
    std::unique_ptr<RegDocument> doc(new RegDocument);
    if (bytes.contains('\0')) {
        *reason = QStringLiteral("注册表存储文件含有 NUL 字节, 不是文本");
        return nullptr;
    }
    QList<QByteArray> lines = bytes.split('\n');
    // split returns at least one element, even for empty input, so back() has something to look
    // at.
    if (lines.back().isEmpty())
        lines.removeLast(); // what follows the last line end
    // The first line decides for the whole file: serialize ends every line with m_eol, so mixed
    // line ends come out alike.
    if (!lines.isEmpty() && lines.front().endsWith('\r'))
        doc->m_eol = "\r\n";
    bool sawHeader = false;
    int current = -1;
    QList<QByteArray> comments; // waiting for what they stand above
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray line = withoutCr(lines[n]);
        QByteArray notUtf8;
        const QString trimmed = decodedLine(line, &notUtf8).trimmed();
        // Comments followed by a blank line close what is above them; those
        // right above a key's header belong to that key.
        if (trimmed.isEmpty()) {
            doc->keepComments(current, std::exchange(comments, {}));
            continue;
        }
        if (trimmed.startsWith(QLatin1Char(';'))) {
            (sawHeader ? comments : doc->m_head).append(line);
            continue;
        }
        const auto fail = [&](const QString &what) {
            *reason = QStringLiteral("注册表存储文件第 %1 行%2").arg(QString::number(n + 1), what);
            return nullptr;
        };
        if (!sawHeader) {
            if (trimmed != QString::fromLatin1(header))
                return fail(QStringLiteral("不是文件头 \"%1\"").arg(QString::fromLatin1(header)));
            doc->m_head.append(line);
            sawHeader = true;
        } else if (trimmed.startsWith(QLatin1Char('['))) {
            if (!trimmed.endsWith(QLatin1Char(']')))
                return fail(QStringLiteral("的键名缺少 \"]\""));
            const QStringList path = trimmed.mid(1, trimmed.size() - 2).split(QLatin1Char('\\'));
            // An empty string equals QString(), so this catches "[]", "[A\\B]" and a backslash at
            // either end.
            if (path.contains(QString()))
                return fail(QStringLiteral("的键名中有空的部分"));
            // A key whose header appears twice is one entry: its values are gathered under the
            // first header's position and spelling.
            current = doc->ensureKey(path);
            if (!notUtf8.isEmpty())
                doc->m_keys[current].header = notUtf8;
            doc->m_keys[current].comments += comments;
            comments.clear();
        } else {
            if (current < 0)
                return fail(QStringLiteral("的值不属于任何键"));
            Value v;
            qsizetype pos = 0;
            if (trimmed.startsWith(QLatin1Char('@'))) {
                // The default value has an empty name, which serialize turns back into "@".
                pos = 1;
            } else if (auto name = trimmed.startsWith(QLatin1Char('"')) ? regUnquoted(trimmed, pos) : std::nullopt) {
                v.name = *name;
            } else {
                return fail(QStringLiteral("既不是键也不是值"));
            }
            if (pos >= trimmed.size() || trimmed[pos] != QLatin1Char('='))
                return fail(QStringLiteral("的值名后缺少 \"=\""));
            QString data = trimmed.mid(pos + 1);
            if (data.startsWith(QLatin1Char('"'))) {
                qsizetype p = 0;
                const auto s = regUnquoted(data, p);
                if (!s || p != data.size())
                    return fail(QStringLiteral("的字符串缺少结束引号"));
                v.text = *s;
            } else if (data.startsWith(QStringLiteral("dword:"))) {
                bool ok = false;
                v.kind = Value::Kind::Dword;
                v.number = data.mid(6).toUInt(&ok, 16);
                // The length demands 8 characters after the 6 of "dword:", so a shortened
                // "dword:1" is an error.
                if (!ok || data.size() != 14)
                    return fail(QStringLiteral("的 dword 值不是 8 位十六进制数"));
            } else {
                // Binary and other types: kept as written, continuation lines included.
                bool continues = false;
                const auto hex = hexBytes(data);
                if (!hex || !isHexRun(*hex, &continues))
                    return fail(QStringLiteral("的值既不是字符串, 也不是 dword 或 hex 数据"));
                while (continues) {
                    // Advancing n here makes the outer loop resume after the continuation lines,
                    // and makes fail name the line that is wrong. A blank line passes isHexRun as
                    // an empty run and ends the data.
                    if (++n == lines.size())
                        return fail(QStringLiteral("的 hex 数据在文件末尾中断"));
                    const QByteArray next = withoutCr(lines[n]);
                    // Hex data is ASCII: anything else would not read back as it was written.
                    const bool ascii = std::all_of(next.cbegin(), next.cend(), [](char c) { return uchar(c) < 0x80; });
                    if (!ascii || !isHexRun(QString::fromLatin1(next), &continues))
                        return fail(QStringLiteral("不是上一行 hex 数据的续行"));
                    data += QLatin1Char('\n') + QString::fromLatin1(next.trimmed());
                    // Hex data is ASCII, so only the name can have made the first line non-UTF-8.
                    // The raw copy then has to take in the continuation lines too, as serialize
                    // writes it instead of text.
                    if (!notUtf8.isEmpty())
                        notUtf8 += '\n' + next;
                }
                v.kind = Value::Kind::Other;
                v.text = data;
            }
            // Comments waiting above a value go in before it, which keeps their order in the key's
            // lines.
            doc->keepComments(current, std::exchange(comments, {}));
            doc->m_keys[current].lines.append({v, {}, notUtf8});
        }
    }
    // Anything but comments and blank lines would have failed above, so an empty file gets here
    // and becomes a new document with a header.
    if (!sawHeader)
        doc->m_head.append(header);
    doc->keepComments(current, comments);
    return doc;
}

void RegDocument::keepComments(int key, const QList<QByteArray> &comments)
{
    // Before the first key there is no entry to hold comments, so they join the head, after the
    // header line.
    for (const QByteArray &comment : comments) {
        if (key < 0)
            m_head.append(comment);
        else
            m_keys[key].lines.append({std::nullopt, comment, {}});
    }
}

int RegDocument::findKey(const QStringList &path) const
{
    return m_index.value(foldedPath(path), -1);
}

int RegDocument::ensureKey(const QStringList &path)
{
    if (const int found = findKey(path); found >= 0)
        return found;
    // Missing keys along the path are created, each before its children.
    int parent = -1;
    // Stops one short of the full path: for "A\B\C" it finds or makes "A", then "A\B", and the
    // append below adds "C" under the latter.
    for (qsizetype depth = 1; depth < path.size(); ++depth) {
        const QStringList above = path.mid(0, depth);
        const int found = findKey(above);
        parent = found >= 0 ? found : appendKey(above, parent);
    }
    return appendKey(path, parent);
}

int RegDocument::appendKey(const QStringList &path, int parent)
{
    const int at = int(m_keys.size());
    // A key made again after removal gets a new entry at the end, without its old lines. Its
    // parent's children then hold both positions, which is why readers of that list check removed.
    m_keys.append({path, {}, {}, {}, {}, false});
    m_index.insert(foldedPath(path), at);
    if (parent >= 0)
        m_keys[parent].children.append(at);
    return at;
}

std::unique_ptr<RegistryDocument> RegDocument::clone() const
{
    // Keys refer to each other by position, not by pointer, so a plain copy is complete in itself.
    return std::unique_ptr<RegistryDocument>(new RegDocument(*this));
}

QByteArray RegDocument::serialize() const
{
    QByteArray out;
    for (const QByteArray &line : m_head)
        out += line + m_eol;
    for (const Key &key : m_keys) {
        if (key.removed)
            continue;
        // parse drops blank lines; this one, before each key, also keeps the key's comments apart
        // from what is above them when read again.
        out += m_eol;
        for (const QByteArray &comment : key.comments)
            out += comment + m_eol;
        const QString written = QLatin1Char('[') + key.path.join(QLatin1Char('\\')) + QLatin1Char(']');
        out += key.header.isEmpty() ? written.toUtf8() : key.header;
        out += m_eol;
        for (const Line &line : key.lines) {
            if (!line.value) {
                out += line.comment + m_eol;
                continue;
            }
            if (!line.bytes.isEmpty()) {
                // replace works in place, so it gets a copy and the stored line keeps its plain
                // line feeds.
                out += QByteArray(line.bytes).replace('\n', m_eol) + m_eol;
                continue;
            }
            const Value &v = *line.value;
            QString text = v.name.isEmpty() ? QStringLiteral("@") : regQuoted(v.name);
            text += QLatin1Char('=');
            switch (v.kind) {
            case Value::Kind::String: text += regQuoted(v.text); break;
            case Value::Kind::Dword: text += QStringLiteral("dword:%1").arg(v.number, 8, 16, QLatin1Char('0')); break;
            case Value::Kind::Other: text += v.text; break;
            }
            // The line feeds replaced here are those parse put between the lines of hex data.
            out += text.toUtf8().replace('\n', m_eol) + m_eol;
        }
    }
    return out;
}

std::optional<QString> RegDocument::stringValue(const QStringList &key, const QString &name) const
{
    const int k = findKey(key);
    if (k < 0)
        return std::nullopt;
    // The first line with the name decides, as in setValue; parse keeps repeated names, so both
    // have to search from the same end. A number or hex value reads as nothing, like a missing
    // one.
    for (const Line &line : m_keys[k].lines)
        if (line.value && line.value->name.compare(name, Qt::CaseInsensitive) == 0)
            return line.value->kind == Value::Kind::String ? std::optional<QString>(line.value->text) : std::nullopt;
    return std::nullopt;
}

std::optional<QStringList> RegDocument::subkeys(const QStringList &key) const
{
    const int k = findKey(key);
    // Nothing means that the key is missing; a key without subkeys gives an empty list.
    if (k < 0)
        return std::nullopt;
    QStringList names;
    for (const int child : m_keys[k].children)
        if (!m_keys[child].removed)
            names.append(m_keys[child].path.back());
    return names;
}

Status RegDocument::setValue(const QStringList &key, const QString &name, const RegistryValue &value)
{
    // All checks come before ensureKey, so a refused value leaves no new keys behind.
    for (const QString &part : key)
        if (Status s = checkText(QStringLiteral("键名 \"%1\"").arg(part), part); !s)
            return s;
    if (Status s = checkText(QStringLiteral("值名 \"%1\"").arg(name), name); !s)
        return s;
    if (Status s = checkText(QStringLiteral("\"%1\" 的值").arg(name), value.text); !s)
        return s;
    Value v;
    v.name = name;
    if (value.type == RegistryValue::Type::Number) {
        v.kind = Value::Kind::Dword;
        v.number = value.number;
    } else {
        v.text = value.text;
    }
    // The reference holds because nothing below appends to m_keys.
    QList<Line> &lines = m_keys[ensureKey(key)].lines;
    for (Line &old : lines) {
        if (old.value && old.value->name.compare(name, Qt::CaseInsensitive) == 0) {
            // An existing value keeps its spelling and its place among the lines.
            v.name = old.value->name;
            old.value = v;
            // Left in place, the old bytes would be written by serialize instead of the new value.
            old.bytes.clear();
            return {};
        }
    }
    lines.append({v, {}, {}});
    return {};
}

Status RegDocument::removeKey(const QStringList &key)
{
    // The key and all below it, without a look at the rest: a batch that
    // removes many keys costs what it removes.
    QList<int> pending;
    if (const int k = findKey(key); k >= 0)
        pending.append(k);
    while (!pending.isEmpty()) {
        Key &gone = m_keys[pending.takeLast()];
        // A child removed earlier is still listed by its parent; what was below it went at that
        // time.
        if (gone.removed)
            continue;
        gone.removed = true;
        // Without this, findKey would still return the flagged entry, and values set later would
        // go into a key that is never written.
        m_index.remove(foldedPath(gone.path));
        pending += gone.children;
    }
    return {};
}

Status RegDocument::removeValue(const QStringList &key, const QString &name)
{
    const int k = findKey(key);
    // A missing key or value counts as success. Every line with the name goes, so no repeated one
    // comes to light afterwards.
    if (k >= 0)
        m_keys[k].lines.removeIf([&](const Line &line) {
            return line.value && line.value->name.compare(name, Qt::CaseInsensitive) == 0;
        });
    return {};
}

QByteArray RegDocument::exportKey(const QStringList &key) const
{
    // Only serialize runs on this document, so it needs neither m_index nor children. Line ends
    // are the default ones, not this file's.
    RegDocument out;
    out.m_head = {header};
    const QString folded = foldedPath(key);
    // The trailing backslash keeps "A\BC" out when "A\B" is exported.
    const QString below = folded + QLatin1Char('\\');
    for (const Key &k : m_keys) {
        if (k.removed)
            continue;
        const QString f = foldedPath(k.path);
        if (f == folded || f.startsWith(below))
            out.m_keys.append({k.path, {}, k.lines, k.header, {}, false});
    }
    for (Key &k : out.m_keys) // comments are the file's, not the values'
        k.lines.removeIf([](const Line &line) { return !line.value; });
    return out.serialize();
}

} // namespace platform
