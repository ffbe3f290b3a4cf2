#pragma once

#include "platform/registry/status.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace platform {

// A registry value to store: a string, or a 32-bit number.
struct RegistryValue
{
    enum class Type { String, Number };
    Type type = Type::String;
    QString text;
    quint32 number = 0;
};

// One file's part of the registry, parsed. Keys are paths relative to the part's
// root; names compare ignoring case.
class RegistryDocument
{
public:
    virtual ~RegistryDocument() = default;
    virtual std::unique_ptr<RegistryDocument> clone() const = 0;
    virtual QByteArray serialize() const = 0;

    virtual std::optional<QString> stringValue(const QStringList &key, const QString &name) const = 0;
    // Direct subkeys in file order, or nothing when the key does not exist.
    virtual std::optional<QStringList> subkeys(const QStringList &key) const = 0;
    // The direct subkeys as subkeys() gives them, each with its string value
    // name as stringValue() reads it.
    using SubkeyString = std::pair<QString, std::optional<QString>>;
    virtual std::optional<QList<SubkeyString>> subkeyStrings(const QStringList &key, const QString &name) const;
    virtual Status setValue(const QStringList &key, const QString &name, const RegistryValue &value) = 0;
    // Removes the key with everything below it; a missing key is no error.
    virtual Status removeKey(const QStringList &key) = 0;
    // Removes one value; a missing key or value is no error.
    virtual Status removeValue(const QStringList &key, const QString &name) = 0;
};

} // namespace platform
