#include "platform/registry/registry.h"

#include "platform/registry/allowlist.h"
#include "platform/registry/environment.h"
#include "platform/registry/ini_document.h"
#include "platform/registry/locked_file.h"
#include "platform/registry/odbc_keys.h"
#include "platform/registry/reg_document.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <map>

#include <unistd.h>

namespace platform {

class Registry::StoredFile
{
public:
    enum class Format { DataSources, Drivers, Store };
    StoredFile(QString path, Format format)
        : path(std::move(path))
        , format(format)
    {
    }

    std::unique_ptr<RegistryDocument> parse(const QByteArray &bytes, QString *reason) const
    {
        if (format == Format::Store)
            return RegDocument::parse(bytes, reason);
        return IniDocument::parse(bytes, format == Format::DataSources ? IniDocument::Names::DataSources
                                                                       : IniDocument::Names::Plain,
                                  reason);
    }

    // Drivers are named by data sources, so they are replaced before them.
    int replaceRank() const
    {
        switch (format) {
        case Format::Drivers: return 0;
        case Format::Store: return 1;
        case Format::DataSources: break;
        }
        return 2;
    }

    const QString path;
    const Format format;
    bool loaded = false;
    FileStamp stamp;
    std::unique_ptr<RegistryDocument> document; // null when the file cannot be used
    QByteArray serialized; // what document serializes to
    QString problem; // why it cannot be used
    QString reached; // the key the helper gave of an unreadable store; empty: all of it
};

namespace {

QString environmentOr(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// Whether the key is the prefix key or lies below it, names compared as the
// driver manager compares them (ASCII letters without case).
bool startsWithKey(QStringView key, QStringView prefix)
{
    return key.size() >= prefix.size() && sameIniName(key.first(prefix.size()), prefix)
        && (key.size() == prefix.size() || key[prefix.size()] == QLatin1Char('\\'));
}

// What of an unreadable store to ask the helper for, to read key: the
// applications need no password, the rest of the tools' keys do.
QString reachFor(QStringView key)
{
    return startsWithKey(key, applicationsKey()) ? applicationsKey() : toolsKey();
}

} // namespace

Registry::Files Registry::Files::fromEnvironment()
{
    const QDir odbc(environmentOr("ODBCSYSINI", QStringLiteral("/etc")));
    return {odbc.filePath(QStringLiteral("odbc.ini")),
            odbc.filePath(environmentOr("ODBCINSTINI", QStringLiteral("odbcinst.ini"))),
            environmentOr("NORVIX_REGISTRY", QStringLiteral("/etc/norvix/registry.reg"))};
}

Registry::Files Registry::Files::system()
{
    return {QStringLiteral("/etc/odbc.ini"), QStringLiteral("/etc/odbcinst.ini"),
            QStringLiteral("/etc/norvix/registry.reg")};
}

Registry::Registry(Files files, std::unique_ptr<Elevation> elevation)
    : m_files(std::move(files))
    , m_elevation(std::move(elevation))
{
    m_stored.push_back(std::make_unique<StoredFile>(m_files.odbcIni, StoredFile::Format::DataSources));
    m_stored.push_back(std::make_unique<StoredFile>(m_files.odbcinstIni, StoredFile::Format::Drivers));
    m_stored.push_back(std::make_unique<StoredFile>(m_files.store, StoredFile::Format::Store));
}

Registry::~Registry() = default;

std::optional<Registry::Route> Registry::route(const QString &key, QString *reason)
{
    QStringView path(key);
    if (path.size() > 1 && path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    if (path.isEmpty() || path.startsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('\\'))
        || path.contains(QLatin1String("\\\\"))) {
        *reason = QStringLiteral("注册表键 \"%1\" 的路径中有空的名称").arg(key);
        return std::nullopt;
    }
    if (!startsWithKey(path, u"HKEY_LOCAL_MACHINE")) {
        *reason = QStringLiteral("注册表键 \"%1\" 不在 HKEY_LOCAL_MACHINE 之下").arg(key);
        return std::nullopt;
    }
    const QStringView roots[] = {u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI",
                                 u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI"};
    for (int i = 0; i < 2; ++i) {
        if (startsWithKey(path, roots[i])) {
            const QStringView below = path.sliced(std::min(path.size(), roots[i].size() + 1));
            return Route{m_stored[i].get(), below.isEmpty() ? QStringList() : below.toString().split(QLatin1Char('\\'))};
        }
    }
    return Route{m_stored[2].get(), path.toString().split(QLatin1Char('\\'))};
}

const RegistryDocument *Registry::current(StoredFile &file, const QString &key, QString *reason)
{
    const FileStamp now = fileStamp(file.path);
    const QString reach = reachFor(key);
    const bool reached = file.reached.isEmpty() || file.reached == reach || file.reached == toolsKey();
    if (!file.loaded || now != file.stamp || !reached) {
        // Parse only when the file changed since we last saw it.
        FileContent content = readWholeFile(file.path);
        file.reached.clear();
        if (content.state == FileContent::State::Unreadable && file.format == StoredFile::Format::Store
            && m_elevation) {
            // The store holds credentials and only root reads it: what the tools
            // keep there comes through the helper.
            const auto text = m_elevation->read(reach, &content.reason);
            file.reached = reach;
            if (text) {
                content.state = FileContent::State::Read;
                content.bytes = *text;
                content.stamp = now;
            }
        }
        file.loaded = true;
        file.stamp = content.state == FileContent::State::Read ? content.stamp : now;
        file.problem.clear();
        if (content.state == FileContent::State::Unreadable) {
            file.document.reset();
            file.problem = content.reason;
        } else {
            QString why;
            file.document = file.parse(content.bytes, &why);
            if (!file.document)
                file.problem = QStringLiteral("%1 无法使用: %2").arg(file.path, why);
            else // an INI document keeps every byte it read; the store is written anew
                file.serialized = file.format == StoredFile::Format::Store ? file.document->serialize() : content.bytes;
        }
    }
    if (!file.document && reason)
        *reason = file.problem;
    return file.document.get();
}

const RegistryDocument *Registry::read(const QString &key, Route *to, QString *reason)
{
    const std::optional<Route> r = route(key, reason);
    if (!r)
        return nullptr;
    *to = *r;
    return current(*r->file, key, reason);
}

std::optional<QString> Registry::getString(const QString &key, const QString &name)
{
    Route r;
    QString reason;
    const RegistryDocument *doc = read(key, &r, &reason);
    return doc ? doc->stringValue(r.path, name) : std::nullopt;
}

std::optional<QStringList> Registry::listSubkeys(const QString &key)
{
    Route r;
    QString reason;
    const RegistryDocument *doc = read(key, &r, &reason);
    if (!doc)
        return std::nullopt;
    if (r.path.isEmpty() && r.file->format != StoredFile::Format::Store)
        return doc->subkeys({}); // a missing INI file is an empty key
    return doc->subkeys(r.path);
}

std::optional<QList<Registry::SubkeyString>> Registry::subkeyStrings(const QString &key, const QString &name)
{
    Route r;
    QString reason;
    const RegistryDocument *doc = read(key, &r, &reason);
    return doc ? doc->subkeyStrings(r.path, name) : std::nullopt;
}

std::optional<QString> Registry::unreadable(const QString &key)
{
    Route r;
    QString reason;
    if (read(key, &r, &reason))
        return std::nullopt;
    return reason;
}

Status Registry::setString(const QString &key, const QString &name, const QString &text)
{
    RegistryBatch batch;
    batch.setString(key, name, text);
    return commit(batch);
}

Status Registry::setNumber(const QString &key, const QString &name, quint32 number)
{
    RegistryBatch batch;
    batch.setNumber(key, name, number);
    return commit(batch);
}

Status Registry::deleteKey(const QString &key)
{
    RegistryBatch batch;
    batch.deleteKey(key);
    return commit(batch);
}

Status Registry::commit(const RegistryBatch &batch)
{
    using Op = RegistryBatch::Operation;
    std::vector<Route> routes;
    for (const Op &op : batch.operations()) {
        QString reason;
        auto r = route(op.key, &reason);
        if (!r)
            return Status::failure(reason);
        if (op.kind == Op::Kind::DeleteKey && r->file->format == StoredFile::Format::Store && r->path.size() < 2)
            return Status::failure(QStringLiteral("不能删除 HKEY_LOCAL_MACHINE 本身"));
        routes.push_back(*r);
    }
    if (m_checkAsRoot && ::geteuid() == 0) {
        if (Status s = checkRootEnvironment(); !s)
            return s;
        if (Status s = checkRootBatch(batch); !s)
            return s;
    }
    if (m_elevation) {
        const Status s = m_elevation->commit(batch);
        for (const Route &r : routes)
            r.file->loaded = false; // read again what the helper wrote
        return s;
    }

    // Lock in one fixed order, so two writers of the same files cannot deadlock.
    std::vector<StoredFile *> files;
    for (const Route &r : routes)
        if (std::find(files.begin(), files.end(), r.file) == files.end())
            files.push_back(r.file);
    std::sort(files.begin(), files.end(), [](auto *a, auto *b) { return a->path < b->path; });
    std::vector<std::unique_ptr<FileWriteLock>> locks;
    std::map<StoredFile *, std::unique_ptr<RegistryDocument>> edited;
    for (StoredFile *file : files) {
        // Only someone who may write the file may hold its lock.
        if (Status s = mayReplace(file->path); !s)
            return s;
        QDir().mkpath(QFileInfo(file->path).absolutePath());
        locks.push_back(std::make_unique<FileWriteLock>(file->path));
        if (Status s = locks.back()->acquire(); !s)
            return s;
        QString reason;
        const RegistryDocument *doc = current(*file, QString(), &reason);
        if (!doc)
            return Status::failure(reason);
        edited[file] = doc->clone();
    }

    for (size_t i = 0; i < routes.size(); ++i)
        if (Status s = apply(*edited[routes[i].file], routes[i].path, batch.operations()[i]); !s)
            return s;
    if (m_checkAsRoot && ::geteuid() == 0)
        if (Status s = checkKeptValues(batch, routes, edited); !s)
            return s;

    // What is referred to lands first: a crash between two replaces may leave an
    // unused driver entry, never a data source whose driver is missing. So
    // driver entries a batch removes go last, after the data sources that
    // no longer name them: the drivers file is replaced twice then.
    std::stable_sort(files.begin(), files.end(), [](auto *a, auto *b) { return a->replaceRank() < b->replaceRank(); });
    std::vector<std::pair<StoredFile *, std::unique_ptr<RegistryDocument>>> steps;
    StoredFile *drivers = m_stored[1].get();
    const bool removesDrivers = std::any_of(routes.begin(), routes.end(), [&](const Route &r) {
        return r.file == drivers && batch.operations()[size_t(&r - routes.data())].kind != Op::Kind::SetValue;
    });
    for (StoredFile *file : files) {
        if (file != drivers || !removesDrivers || !edited.count(m_stored[0].get())) {
            steps.emplace_back(file, std::move(edited[file]));
            continue;
        }
        auto additions = current(*file, QString(), nullptr)->clone();
        for (size_t i = 0; i < routes.size(); ++i)
            if (routes[i].file == file && batch.operations()[i].kind == Op::Kind::SetValue)
                apply(*additions, routes[i].path, batch.operations()[i]);
        steps.emplace_back(file, std::move(additions));
    }
    if (removesDrivers && edited.count(m_stored[0].get()) && edited.count(drivers))
        steps.emplace_back(drivers, std::move(edited[drivers]));

    // Nothing is written when a file would grow past what the tools read back.
    std::vector<QByteArray> contents;
    for (const auto &[file, doc] : steps) {
        contents.push_back(doc->serialize());
        if (contents.back().size() > maxStoredFileBytes)
            return Status::failure(QStringLiteral("写入后 %1 将有 %2 字节, 超过本工具能读取的 %3 字节; 没有写入任何文件")
                                       .arg(file->path, QString::number(contents.back().size()),
                                            QString::number(maxStoredFileBytes)));
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        StoredFile *file = steps[i].first;
        const QByteArray &bytes = contents[i];
        if (bytes == file->serialized)
            continue; // nothing changed: leave the file as it is
        // The store holds encoded credentials: only its owner may read it.
        const auto mode = file->format == StoredFile::Format::Store ? std::optional<int>(0600) : std::nullopt;
        if (Status s = replaceFile(file->path, bytes, mode); !s)
            return s;
        file->document = std::move(steps[i].second);
        file->serialized = bytes;
        file->stamp = fileStamp(file->path);
    }
    return {};
}

Status Registry::apply(RegistryDocument &doc, const QStringList &path, const RegistryBatch::Operation &op)
{
    using Op = RegistryBatch::Operation;
    return op.kind == Op::Kind::SetValue      ? doc.setValue(path, op.name, op.value)
           : op.kind == Op::Kind::DeleteValue ? doc.removeValue(path, op.name)
                                              : doc.removeKey(path);
}

Status Registry::checkKeptValues(const RegistryBatch &batch, const std::vector<Route> &routes,
                                 const std::map<StoredFile *, std::unique_ptr<RegistryDocument>> &edited)
{
    // Every data source the batch touches, with the driver the edited file
    // gives it: a batch may also remove or never set Driver, and the driver
    // manager then takes [Default]'s.
    std::vector<DataSourceAfter> sources;
    QSet<QString> seen; // by iniNameKey
    const RegistryDocument *doc = edited.count(m_stored[0].get()) ? edited.at(m_stored[0].get()).get() : nullptr;
    for (size_t i = 0; doc && i < routes.size(); ++i) {
        const Route &r = routes[i];
        if (r.file != m_stored[0].get() || r.path.size() != 1 || sameIniName(r.path[0], QStringLiteral("ODBC Data Sources")))
            continue;
        const QString key = iniNameKey(r.path[0]);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const QStringList path = r.path;
        sources.push_back({batch.operations()[i].key, doc->stringValue(path, QStringLiteral("Driver")).value_or(QString()),
                           [doc, path](const QString &name) { return doc->stringValue(path, name); }});
    }
    return platform::checkKeptValues(sources);
}

} // namespace platform
