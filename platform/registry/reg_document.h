#pragma once

#include "platform/registry/registry_document.h"

#include <QHash>
#include <QList>

#include <optional>

namespace platform {

// The machine store: registry keys in the text form of a ".reg" export, UTF-8.
// A line that is not UTF-8 (edited on Chinese Windows) is read as GB18030 and
// written back with its bytes while it is not changed. Strings are "name"="text", numbers dword:0000001a; hex values of any other
// type are kept as found, and so are comments and CRLF line ends. Keys are full
// paths starting with HKEY_LOCAL_MACHINE.
class RegDocument : public RegistryDocument
{
public:
    static std::unique_ptr<RegDocument> parse(const QByteArray &bytes, QString *reason);

    std::unique_ptr<RegistryDocument> clone() const override;
    QByteArray serialize() const override;
    std::optional<QString> stringValue(const QStringList &key, const QString &name) const override;
    std::optional<QStringList> subkeys(const QStringList &key) const override;
    Status setValue(const QStringList &key, const QString &name, const RegistryValue &value) override;
    Status removeKey(const QStringList &key) override;
    Status removeValue(const QStringList &key, const QString &name) override;

    // The key and everything below it as a file of its own; only the header
    // when the key does not exist.
    QByteArray exportKey(const QStringList &key) const;

private:
    struct Value
    {
        QString name; // empty: the key's default value
        enum class Kind { String, Dword, Other } kind = Kind::String;
        QString text; // String: the text; Other: the data as written after "=", lines joined by "\n"
        quint32 number = 0;
    };
    // A value, or a comment kept as written.
    struct Line
    {
        std::optional<Value> value;
        QByteArray comment;
        QByteArray bytes; // a value's lines as read when they were not UTF-8, joined by "\n"
    };
    struct Key
    {
        QStringList path; // spelling of its creation
        QList<QByteArray> comments; // the comment lines just above its header
        QList<Line> lines;
        QByteArray header; // the header line as read when it was not UTF-8
        QList<int> children; // in file order, removed ones included
        bool removed = false; // kept in place so that no index moves
    };

    RegDocument() = default;
    int findKey(const QStringList &path) const;
    int ensureKey(const QStringList &path);
    int appendKey(const QStringList &path, int parent);
    // Adds comment lines to the end of a key, or of the head before any key.
    void keepComments(int key, const QList<QByteArray> &comments);

    QList<QByteArray> m_head; // the header line with the comments before it and after it
    QByteArray m_eol = "\n"; // as the file has them
    QList<Key> m_keys; // file order, a parent before its children
    QHash<QString, int> m_index; // folded path -> key, removed keys left out
};

} // namespace platform
