/*
 * Pairs each direct subkey with one of its string values, using the subkeys() and stringValue()
 * that a concrete document supplies.
 */
#include "platform/registry/registry_document.h"

namespace platform {

std::optional<QList<RegistryDocument::SubkeyString>> RegistryDocument::subkeyStrings(const QStringList &key,
                                                                                   const QString &name) const
{
    const std::optional<QStringList> names = subkeys(key);
    if (!names)
        return std::nullopt;
    QList<SubkeyString> out;
    out.reserve(names->size());
    // The last element is a slot that each turn overwrites: for key {A} with subkeys X and Y,
    // stringValue() gets {A, X}, then {A, Y}.
    QStringList path = key;
    path.append(QString());
    for (const QString &subkey : *names) {
        path.back() = subkey;
        out.append({subkey, stringValue(path, name)});
    }
    return out;
}

} // namespace platform
