#pragma once

#include <QString>

#include <optional>

namespace platform {

// Why a query's columns do not fit the caller's variables, if they do not.
std::optional<QString> rowShapeFailure(qsizetype columns, qsizetype wanted);
// The failure of a single-row query that returned a second row.
QString moreThanOneRow();

} // namespace platform
