/*
 * Queues registry edits as operations at the end of one list, so the order of calls is the order
 * of the batch.
 */
#include "platform/registry/registry.h"

namespace platform {

void RegistryBatch::setString(const QString &key, const QString &name, const QString &text)
{
    m_operations.push_back({Operation::Kind::SetValue, key, name, {RegistryValue::Type::String, text, 0}});
}

void RegistryBatch::setNumber(const QString &key, const QString &name, quint32 number)
{
    // The text stays empty here; the type tells which of the two fields counts.
    m_operations.push_back({Operation::Kind::SetValue, key, name, {RegistryValue::Type::Number, {}, number}});
}

void RegistryBatch::deleteValue(const QString &key, const QString &name)
{
    m_operations.push_back({Operation::Kind::DeleteValue, key, name, {}});
}

void RegistryBatch::deleteKey(const QString &key)
{
    m_operations.push_back({Operation::Kind::DeleteKey, key, {}, {}});
}

// Copies other's operations behind those already queued and leaves other unchanged.
void RegistryBatch::append(const RegistryBatch &other)
{
    m_operations.insert(m_operations.end(), other.m_operations.begin(), other.m_operations.end());
}

} // namespace platform
