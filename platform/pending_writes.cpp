#include "platform/pending_writes.h"

#include "platform/registry/registry.h"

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
    if (operation.kind == Operation::Kind::DeleteKey)
        return registry.listSubkeys(operation.key).has_value();
    return registry.getString(operation.key, operation.name) != asText(operation.value);
}

// Keys compare as the registry compares them: ignoring case and a trailing "\".
bool sameKey(QString a, QString b)
{
    while (a.endsWith(u'\\'))
        a.chop(1);
    while (b.endsWith(u'\\'))
        b.chop(1);
    return a.compare(b, Qt::CaseInsensitive) == 0;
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

} // namespace platform
