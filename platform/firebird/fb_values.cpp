/*
 * Holds the descriptor and buffers for a statement's result row and turns fetched values into
 * text. The statement is described into get(); if needsRoom() then holds, makeRoom() swaps in a
 * larger, blank descriptor and the describe is repeated. bind() then attaches the buffers, each
 * fetch fills them, and text() reads one column by its type.
 */
#include "platform/firebird/fb_values.h"

#include "platform/firebird/fb_client.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstring>
#include <ctime>

namespace platform::firebird {

namespace {

// An exact numeric with its scale, digit for digit.
QString scaled(ISC_INT64 value, short scale)
{
    // A positive scale appends zeros: 12 with scale 2 gives "1200".
    if (scale >= 0)
        return QString::number(value) + QString(scale, QLatin1Char('0'));
    const bool negative = value < 0;
    // The sign is set aside so that padding counts digits only. For -5 with scale -2, "5" is
    // padded to "005", the point goes in before the last two digits, and the result is "-0.05".
    QString digits = QString::number(value).remove(QLatin1Char('-'));
    const int places = -scale;
    if (digits.size() <= places)
        digits.prepend(QString(places - digits.size() + 1, QLatin1Char('0')));
    digits.insert(digits.size() - places, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + digits : digits;
}

// Firebird keeps times in units of 100 microseconds.
QString clock(ISC_TIME time)
{
    // 123456 units are 12345 ms, shown as 00:00:12; the remainder 3456 is padded to four digits,
    // giving "00:00:12.3456".
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(time / 10));
    const unsigned fraction = time % 10000;
    QString text = t.toString(QStringLiteral("HH:mm:ss"));
    if (fraction)
        text += QStringLiteral(".%1").arg(fraction, 4, 10, QLatin1Char('0'));
    return text;
}

QString day(ISC_DATE date)
{
    tm parts{};
    client().isc_decode_sql_date(&date, &parts);
    // tm counts years from 1900 and months from 0, so 124, 0, 5 becomes 2024-01-05.
    return QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday).toString(Qt::ISODate);
}

template <typename T>
T read(const char *data)
{
    // Copied rather than cast, because a value in a char buffer need not be aligned for T.
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

} // namespace

Columns::Columns(int room)
    : m_sqlda(static_cast<XSQLDA *>(::operator new(XSQLDA_LENGTH(std::max(room, 1)))))
{
    std::memset(m_sqlda.get(), 0, XSQLDA_LENGTH(std::max(room, 1)));
    m_sqlda->version = SQLDA_VERSION1;
    // sqln tells the client how many column entries fit; the zeroed sqld keeps count() at 0 until
    // a describe.
    m_sqlda->sqln = short(std::max(room, 1));
}

void Columns::bind()
{
    const int n = count();
    m_data.assign(size_t(n), {});
    // Sized in full before the loop, since sqlind points into this vector and growing it later
    // would leave those pointers dangling.
    m_nulls.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR &column = m_sqlda->sqlvar[i];
        const int type = column.sqltype & ~1;
        // A varying value is stored behind a short holding its length, so sqllen 10 needs 12
        // bytes.
        const size_t size = type == SQL_VARYING ? size_t(column.sqllen) + sizeof(short) : size_t(column.sqllen);
        m_data[size_t(i)].assign(std::max<size_t>(size, 1), 0);
        column.sqldata = m_data[size_t(i)].data();
        column.sqlind = &m_nulls[size_t(i)];
        // The low bit marks a column as nullable; setting it has the client report NULL through
        // sqlind, which text() checks first.
        column.sqltype = short(type | 1);
    }
}

std::optional<QString> Columns::text(int i) const
{
    const XSQLVAR &column = m_sqlda->sqlvar[i];
    if (m_nulls[size_t(i)] == -1)
        return QString();
    const char *data = column.sqldata;
    switch (column.sqltype & ~1) {
    case SQL_TEXT: {
        // CHAR(n) comes padded with blanks to its length in bytes.
        qsizetype length = column.sqllen;
        while (length > 0 && data[length - 1] == ' ')
            --length;
        return QString::fromUtf8(data, length);
    }
    case SQL_VARYING:
        return QString::fromUtf8(data + sizeof(short), read<short>(data));
    case SQL_SHORT:
        return scaled(read<short>(data), column.sqlscale);
    case SQL_LONG:
        return scaled(read<ISC_LONG>(data), column.sqlscale);
    case SQL_INT64:
        return scaled(read<ISC_INT64>(data), column.sqlscale);
    case SQL_FLOAT:
        return QString::number(read<float>(data), 'g', QLocale::FloatingPointShortest);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QString::number(read<double>(data), 'g', QLocale::FloatingPointShortest);
    case SQL_BOOLEAN:
        return QString(read<FB_BOOLEAN>(data) ? QLatin1Char('1') : QLatin1Char('0'));
    case SQL_TYPE_DATE:
        return day(read<ISC_DATE>(data));
    case SQL_TYPE_TIME:
        return clock(read<ISC_TIME>(data));
    case SQL_TIMESTAMP: {
        const auto stamp = read<ISC_TIMESTAMP>(data);
        return day(stamp.timestamp_date) + QLatin1Char(' ') + clock(stamp.timestamp_time);
    }
    default:
        return std::nullopt;
    }
}

} // namespace platform::firebird
