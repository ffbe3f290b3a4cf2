/*
 * Compares a batch with the registry as it stands, so that callers can tell what committing it
 * would alter. A single operation is judged by changes, and the public functions build on it: two
 * ask whether any operation alters something, and pendingChanges gathers those that do into one
 * entry for each key. The registry is only read here.
 */
#include "platform/pending_writes.h"

#include "platform/registry/registry.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace platform {
namespace {

using Operation = RegistryBatch::Operation;

QString asText(const RegistryValue &value)
{
    return value.type == RegistryValue::Type::Number ? QString::number(value.number) : value.text;
}

bool changes(Registry &registry, const Operation &operation)
{
    // A key exists when its subkeys can be listed, even if the list is empty.
    if (operation.kind == Operation::Kind::DeleteKey)
        return registry.listSubkeys(operation.key).has_value();
    return registry.getString(operation.key, operation.name) != asText(operation.value);
}

// A key as the registry compares it: ignoring case and a trailing "\".
QString keyIndex(const QString &key)
{
    QString index = key.toLower();
    while (index.endsWith(u'\\'))
        index.chop(1);
    return index;
}

bool sameKey(const QString &a, const QString &b)
{
    return keyIndex(a) == keyIndex(b);
}

} // namespace

bool changesRegistry(Registry &registry, const RegistryBatch &batch)
{
    return std::ranges::any_of(batch.operations(),
                               [&registry](const Operation &operation) { return changes(registry, operation); });
}

bool changesKey(Registry &registry, const RegistryBatch &batch, const QString &key)
{
    return std::ranges::any_of(batch.operations(), [&](const Operation &operation) {
        return sameKey(operation.key, key) && changes(registry, operation);
    });
}

std::vector<PendingChange> pendingChanges(Registry &registry, const RegistryBatch &batch)
{
    std::vector<PendingChange> result;
    // Indexes rather than pointers, as result may move its elements when it grows.
    QHash<QString, size_t> at; // a key's place in result
    // The subkeys of each parent met, listed once: a batch of many keys below
    // one parent (an import of many profiles) stays linear.
    QHash<QString, QSet<QString>> below;
    const auto exists = [&](QString key) {
        while (key.endsWith(u'\\'))
            key.chop(1);
        const qsizetype cut = key.lastIndexOf(u'\\');
        // A key with no parent to list counts as not existing.
        if (cut <= 0)
            return false;
        const QString parent = key.left(cut);
        auto children = below.constFind(parent.toLower());
        if (children == below.constEnd()) {
            QSet<QString> names;
            // A parent that cannot be listed is remembered as having no subkeys, so it is not
            // asked again.
            for (const QString &name : registry.listSubkeys(parent).value_or(QStringList()))
                names.insert(name.toLower());
            children = below.insert(parent.toLower(), names);
        }
        return children->contains(key.mid(cut + 1).toLower());
    };
    for (const Operation &operation : batch.operations()) {
        if (!changes(registry, operation))
            continue;
        const QString index = keyIndex(operation.key);
        auto place = at.constFind(index);
        if (place == at.constEnd()) {
            using Action = PendingChange::Action;
            result.push_back({operation.key, exists(operation.key) ? Action::Rewrite : Action::Add, {}});
            place = at.insert(index, result.size() - 1);
        }
        PendingChange &change = result[*place];
        if (operation.kind == Operation::Kind::DeleteKey)
            change.action = PendingChange::Action::Remove;
        else if (!change.values.contains(operation.name, Qt::CaseInsensitive))
            change.values.append(operation.name);
    }
    return result;
}

} // namespace platform
