#pragma once

#include "platform/registry/registry.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace platform {

// A batch as ".reg" text, the form the privileged helper reads on its input:
// the header line, then "[KEY]" with "name"="text", "name"=dword:0000001a and
// "name"=- (delete the value), or "[-KEY]" (delete the key), in order. A name or
// text with a line break or NUL has no such form: nothing then, and the reason.
std::optional<QByteArray> batchToReg(const RegistryBatch &batch, QString *reason);

// The batch that text describes; nothing, with the line and what is wrong with
// it, unless every line is well-formed. Comments and blank lines are skipped.
std::optional<RegistryBatch> batchFromReg(QByteArrayView text, QString *reason);

} // namespace platform
