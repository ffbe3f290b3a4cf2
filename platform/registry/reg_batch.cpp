/*
 * Turns a RegistryBatch into text for another process, and back. batchToReg writes the operations
 * in order and closes with a line that counts the bytes before it. The receiver calls
 * completeBatchText first, which checks that count and cuts the line off, and then batchFromReg on
 * what is left. batchFromReg alone would skip the closing line as a comment and could not tell a
 * short batch from a whole one. A function that fails returns nothing and writes through reason,
 * which must point to a string.
 */
#include "platform/registry/reg_batch.h"

#include "platform/registry/reg_text.h"

#include <QStringDecoder>

namespace platform {
namespace {

const QLatin1String header("Windows Registry Editor Version 5.00");

bool breaksLine(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

// "name"=data of one value line; nothing when the line is not one.
std::optional<std::pair<QString, QString>> valueLine(const QString &line)
{
    qsizetype pos = 0;
    const auto name = line.startsWith(QLatin1Char('"')) ? regUnquoted(line, pos) : std::nullopt;
    if (!name || pos >= line.size() || line[pos] != QLatin1Char('='))
        return std::nullopt;
    return std::pair(*name, line.mid(pos + 1));
}

} // namespace

std::optional<QByteArray> batchToReg(const RegistryBatch &batch, QString *reason)
{
    using Op = RegistryBatch::Operation;
    QString out = header + QLatin1Char('\n');
    const QString *open = nullptr; // the key whose header was written last
    for (const Op &op : batch.operations()) {
        for (const QString *text : {&op.key, &op.name, &op.value.text}) {
            if (breaksLine(*text)) {
                *reason = QStringLiteral("\"%1\" 含有换行或 NUL 字符, 无法交给管理员权限的助手程序").arg(op.key);
                return std::nullopt;
            }
        }
        if (op.kind == Op::Kind::DeleteKey) {
            out += QStringLiteral("\n[-%1]\n").arg(op.key);
            // batchFromReg forgets its key at a deletion, so a value that follows needs its header
            // written again, even for the same key.
            open = nullptr;
            continue;
        }
        if (!open || *open != op.key) // the key exactly as the batch names it
            out += QStringLiteral("\n[%1]\n").arg(op.key);
        open = &op.key;
        out += regQuoted(op.name) + QLatin1Char('=');
        if (op.kind == Op::Kind::DeleteValue)
            out += QLatin1Char('-');
        else if (op.value.type == RegistryValue::Type::Number)
            out += QStringLiteral("dword:%1").arg(op.value.number, 8, 16, QLatin1Char('0'));
        else
            out += regQuoted(op.value.text);
        out += QLatin1Char('\n');
    }
    // Counted after encoding, as the reader compares bytes, not characters. An empty batch is the
    // 36-character header and a line feed, so it ends in ";END 37".
    QByteArray bytes = out.toUtf8();
    return bytes + ";END " + QByteArray::number(bytes.size()) + '\n';
}

std::optional<QByteArrayView> completeBatchText(QByteArrayView input, QString *reason)
{
    QByteArrayView rest = input;
    if (rest.endsWith('\n'))
        rest.chop(1);
    // With no line feed left, lastIndexOf gives -1 and start is 0. For an empty batch start is 37,
    // both the offset of ";END" and the length it must state.
    const qsizetype start = rest.lastIndexOf('\n') + 1;
    const QByteArrayView last = rest.sliced(start);
    bool number = false;
    const qsizetype length = last.startsWith(";END ") ? last.sliced(5).toLongLong(&number) : -1;
    // Comparing with the number written out again refuses other spellings of it, such as "037" or
    // "+37".
    if (!number || length != start || last.sliced(5) != QByteArray::number(length)) {
        *reason = QStringLiteral("输入不完整: 最后一行不是 \";END 字节数\", 或者字节数与前面的内容不符 (发送方可能中途退出)");
        return std::nullopt;
    }
    // This is a view into input and lasts only as long as the caller's buffer.
    return input.first(start);
}

std::optional<RegistryBatch> batchFromReg(QByteArrayView text, QString *reason)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens as the result becomes a QString, so hasError is meaningful only after this
    // line. Stateless makes a sequence cut short at the end an error too.
    const QString decoded = utf8.decode(text);
    if (utf8.hasError() || decoded.contains(QChar(0))) {
        *reason = QStringLiteral("输入不是 UTF-8 文本");
        return std::nullopt;
    }
    RegistryBatch batch;
    bool sawHeader = false;
    QString key; // of the values that follow; empty after a deletion
    const QStringList lines = decoded.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const auto fail = [&](const QString &what) {
            *reason = QStringLiteral("第 %1 行%2").arg(QString::number(n + 1), what);
            return std::nullopt;
        };
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (!sawHeader) {
            if (line != header)
                return fail(QStringLiteral("不是文件头 \"%1\"").arg(header));
            sawHeader = true;
        } else if (line.startsWith(QLatin1String("[-")) && line.endsWith(QLatin1Char(']')) && line.size() > 3) {
            // "[-A\B]" has 6 characters, so 3 from index 2 give "A\B". This form is tested before
            // the plain key, whose test it would pass as well.
            batch.deleteKey(line.mid(2, line.size() - 3));
            key.clear();
        } else if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() > 2) {
            key = line.mid(1, line.size() - 2);
        } else if (const auto value = valueLine(line)) {
            if (key.isEmpty())
                return fail(QStringLiteral("的值不属于任何键"));
            const auto &[name, data] = *value;
            qsizetype end = 0;
            bool hex = false;
            // Computed before the type is known, and used only if data starts with "dword:" and is
            // 14 long, 6 plus 8 characters; "dword:1a" is refused.
            const quint32 number = data.mid(6).toUInt(&hex, 16);
            if (data == QLatin1String("-"))
                batch.deleteValue(key, name);
            else if (data.startsWith(QLatin1String("dword:")) && data.size() == 14 && hex)
                batch.setNumber(key, name, number);
            else if (const auto s = data.startsWith(QLatin1Char('"')) ? regUnquoted(data, end) : std::nullopt;
                     s && end == data.size())
                batch.setString(key, name, *s);
            else
                return fail(QStringLiteral("的值既不是字符串, 也不是 dword 或 -"));
        } else {
            return fail(QStringLiteral("既不是键也不是值"));
        }
    }
    if (!sawHeader) {
        *reason = QStringLiteral("没有文件头 \"%1\"").arg(header);
        return std::nullopt;
    }
    return batch;
}

} // namespace platform
