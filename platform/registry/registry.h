#pragma once

#include "platform/registry/registry_document.h"
#include "platform/registry/status.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// "ODBC Data Sources" and "Default", in any case: odbc.ini sections with a
// meaning of their own (the list of data sources, the default data source).
bool isReservedDataSourceName(const QString &name);

// Whether the driver manager takes name as a data-source name: 1 to 32 bytes,
// none of []{}(),;?*=!@\, no line break and no blank at either end, and not
// a reserved name.
Status checkDataSourceName(const QString &name);

// Writes that belong together (one registration, one profile save): committed
// under one lock and with one atomic replace per file.
class RegistryBatch
{
public:
    struct Operation
    {
        enum class Kind { SetValue, DeleteValue, DeleteKey };
        Kind kind = Kind::SetValue;
        QString key;
        QString name;
        RegistryValue value;
    };

    void setString(const QString &key, const QString &name, const QString &text);
    void setNumber(const QString &key, const QString &name, quint32 number);
    void deleteValue(const QString &key, const QString &name);
    void deleteKey(const QString &key);
    // Other's operations after this batch's own, to be committed with them.
    void append(const RegistryBatch &other);

    const std::vector<Operation> &operations() const { return m_operations; }
    bool isEmpty() const { return m_operations.empty(); }

private:
    std::vector<Operation> m_operations;
};

// Reaches the files that only root may write, or the keys that only root may
// read, for a process that is not root: a privileged helper, asked once per
// batch or read.
class Elevation
{
public:
    virtual ~Elevation() = default;
    // Commits the batch as a whole, or nothing of it.
    virtual Status commit(const RegistryBatch &batch) = 0;
    // The machine store's key with everything below it, as ".reg" text.
    virtual std::optional<QByteArray> read(const QString &key, QString *reason) = 0;
};

// The machine registry. Keys are "HKEY_LOCAL_MACHINE\..." texts, names ignore
// case, a trailing "\" is ignored. ODBC.INI and ODBCINST.INI are the driver
// manager's own files, so what is written there is at once a real data source or
// driver; everything else lives in the machine store.
class Registry
{
public:
    struct Files
    {
        QString odbcIni; // system data sources
        QString odbcinstIni; // drivers
        QString store; // the rest of HKEY_LOCAL_MACHINE
        // From ODBCSYSINI, ODBCINSTINI and NORVIX_REGISTRY, with the system defaults.
        static Files fromEnvironment();
        // The system's own locations, whatever the environment says.
        static Files system();
        bool operator==(const Files &) const = default;
    };

    explicit Registry(Files files = Files::fromEnvironment(), std::unique_ptr<Elevation> elevation = nullptr);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    const Files &files() const { return m_files; }

    // From now on, a commit made as root first checks the environment's
    // locations again and the batch against what root writes
    // (checkRootBatch): the rule of every program of the tools.
    void checkCommitsAsRoot() { m_checkAsRoot = true; }

    std::optional<QString> getString(const QString &key, const QString &name);
    // Direct subkeys in creation order, or nothing when the key cannot be opened.
    std::optional<QStringList> listSubkeys(const QString &key);
    // The direct subkeys as listSubkeys gives them, each with its string value
    // name as getString reads it, from one look at the file.
    using SubkeyString = RegistryDocument::SubkeyString;
    std::optional<QList<SubkeyString>> subkeyStrings(const QString &key, const QString &name);
    // Why the file that holds key cannot be read, or nothing when it can (a
    // missing key in a readable file is no reason).
    std::optional<QString> unreadable(const QString &key);

    Status setString(const QString &key, const QString &name, const QString &text);
    Status setNumber(const QString &key, const QString &name, quint32 number);
    Status deleteKey(const QString &key);
    // All or nothing per file; a refused name or value stops the batch before
    // any file is written.
    Status commit(const RegistryBatch &batch);

private:
    class StoredFile;
    struct Route
    {
        StoredFile *file = nullptr;
        QStringList path; // below the file's root
    };
    std::optional<Route> route(const QString &key, QString *reason);
    static Status apply(RegistryDocument &doc, const QStringList &path, const RegistryBatch::Operation &op);
    // As root: a data source the batch touches keeps only values of its
    // driver (checkKeptValues), as the edited documents hold them.
    Status checkKeptValues(const RegistryBatch &batch, const std::vector<Route> &routes,
                           const std::map<StoredFile *, std::unique_ptr<RegistryDocument>> &edited);
    // The file's document as it reads now; of a store only the helper reads,
    // as much as reading key needs.
    const RegistryDocument *current(StoredFile &file, const QString &key, QString *reason);
    // The document holding key as it reads now, and the route to the key in
    // it; nothing (and the reason) when either cannot be had.
    const RegistryDocument *read(const QString &key, Route *to, QString *reason);

    Files m_files;
    std::vector<std::unique_ptr<StoredFile>> m_stored;
    std::unique_ptr<Elevation> m_elevation;
    bool m_checkAsRoot = false;
};

} // namespace platform
