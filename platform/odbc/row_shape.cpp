/*
 * Words the failures of a single-row query in the errorText layout, for a column count that does
 * not fit and for a second row.
 */
#include "platform/odbc/row_shape.h"

#include "platform/odbc/odbc_handle.h"

namespace platform {

std::optional<QString> rowShapeFailure(qsizetype columns, qsizetype wanted)
{
    // Tested first, because 0 columns against 2 variables would otherwise be reported as a 07002
    // count mismatch.
    if (columns == 0)
        return odbc::errorText({{QStringLiteral("07005"), QStringLiteral("语句没有返回可读取的行.")}});
    if (columns != wanted)
        return odbc::errorText({{QStringLiteral("07002"), QStringLiteral("查询返回 %1 列, 而接收变量有 %2 个.")
                                                              .arg(QString::number(columns), QString::number(wanted))}});
    return std::nullopt;
}

QString moreThanOneRow()
{
    return odbc::errorText({{QStringLiteral("21000"), QStringLiteral("查询返回了多于一行.")}});
}

} // namespace platform
