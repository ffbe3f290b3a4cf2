#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

class Registry;
class RegistryBatch;

// Whether committing batch would change anything: a value it sets that does
// not read back as given (a number reads back as its decimal text, as the
// ODBC files keep it), or a key it deletes that exists.
bool changesRegistry(Registry &registry, const RegistryBatch &batch);

// The same for what batch does to key itself, not to other keys.
bool changesKey(Registry &registry, const RegistryBatch &batch, const QString &key);

// What committing batch would do to one key: add it, rewrite values of it, or
// remove it. Values are names only, never what they hold.
struct PendingChange
{
    enum class Action { Add, Rewrite, Remove };
    QString key; // as the batch spells it
    Action action = Action::Add;
    QStringList values; // the names of the values it would set, in batch order
};

// The changes of batch, a key at a time in the order the batch first names
// it; keys that batch leaves as they are do not appear.
std::vector<PendingChange> pendingChanges(Registry &registry, const RegistryBatch &batch);

} // namespace platform
