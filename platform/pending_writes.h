#pragma once

#include <QString>

namespace platform {

class Registry;
class RegistryBatch;

// Whether committing batch would change anything: a value it sets that does
// not read back as given (a number reads back as its decimal text, as the
// ODBC files keep it), or a key it deletes that exists.
bool changesRegistry(Registry &registry, const RegistryBatch &batch);

// The same for what batch does to key itself, not to other keys.
bool changesKey(Registry &registry, const RegistryBatch &batch, const QString &key);

} // namespace platform
