#pragma once

#include "platform/registry/registry.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace platform {

// A batch as ".reg" text, the form the privileged helper reads on its input:
// the header line, then "[KEY]" with "name"="text", "name"=dword:0000001a and
// "name"=- (delete the value), or "[-KEY]" (delete the key), in order, and last
// the comment line ";END <N>", N the number of bytes before that line, so a
// reader knows it has the whole batch. A name or text with a line break or NUL
// has no such form: nothing then, and the reason.
std::optional<QByteArray> batchToReg(const RegistryBatch &batch, QString *reason);

// The text of a batch before its ";END <N>" line; nothing, and the reason, when
// that line is missing or N is not the length of what came before it (a
// sender that died half-way).
std::optional<QByteArrayView> completeBatchText(QByteArrayView input, QString *reason);

// The batch that text describes; nothing, with the line and what is wrong with
// it, unless every line is well-formed. Comments and blank lines are skipped.
std::optional<RegistryBatch> batchFromReg(QByteArrayView text, QString *reason);

} // namespace platform
