#pragma once

#include <QString>

#include <optional>

namespace platform {

// A text in the quotes of a ".reg" file, with "\" and quotes escaped.
QString regQuoted(const QString &text);

// Reads the quoted text that starts at pos (the opening quote) and moves pos
// past its closing quote; nothing when the quote is not closed.
std::optional<QString> regUnquoted(const QString &line, qsizetype &pos);

} // namespace platform
