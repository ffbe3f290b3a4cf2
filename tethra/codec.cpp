#include "tethra/codec.h"

#include <cmath>

namespace tethra {

namespace {

// group = K * (code + M * position - D). For codes 32..126 at positions
// 1..20 a group lies between 5 and 760.
constexpr int K = 5;
constexpr int M = 3;
constexpr int D = 34;

// Other programs read the store into 20 cells.
constexpr qsizetype maxCharacters = 20;

// Codes and groups are 16-bit signed integers, and wrap as such.
qint16 group(QChar character, qsizetype position)
{
    const auto code = qint16(character.unicode());
    return qint16(K * qint16(code + M * int(position) - D));
}

// The display format "000": at least three digits, the sign before them.
QString threeDigits(qint16 value)
{
    const QString digits = QString::number(std::abs(int(value))).rightJustified(3, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// A group's text as a number; text that is no number counts as 0.
int groupValue(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

QString uf_encode(const QString &as_code)
{
    QString result;
    for (qsizetype i = 1; i <= as_code.size(); ++i)
        result += threeDigits(group(as_code.at(i - 1), i));
    return result;
}

QString uf_decode(const QString &as_code)
{
    const qsizetype n = as_code.size() / 3;
    QString result;
    QStringView remaining = as_code;
    for (qsizetype i = 1; i <= n; ++i) {
        const int v = groupValue(remaining.first(3));
        const auto code = int(std::trunc(double(v) / K + D - M * double(i)));
        // A code of 0 would end the text in the programs that share the store.
        if (code != 0)
            result += QChar(char16_t(code));
        // The rest are the last 3 * (n - i) characters, so whatever followed
        // the first group beyond whole groups is skipped.
        remaining = remaining.last(3 * (n - i));
    }
    return result;
}

bool encodesFaithfully(const QString &as_code)
{
    if (as_code.size() > maxCharacters)
        return false;
    for (qsizetype i = 1; i <= as_code.size(); ++i) {
        const int code = as_code.at(i - 1).unicode();
        const int value = K * (code + M * int(i) - D);
        if (code == 0 || value < 0 || value > 999)
            return false;
    }
    return true;
}

} // namespace tethra
