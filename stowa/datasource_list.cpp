#include "stowa/datasource_list.h"

#include "platform/files.h"
#include "platform/registry/odbc_keys.h"
#include "platform/registry/registry.h"
#include "stowa/parameter_files.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <future>
#include <thread>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace stowa {
namespace {

bool isAsciiText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t asciiLower(char16_t c)
{
    return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c;
}

// A name as the list box finds it, ignoring case. The usual ASCII name is kept
// as it stands and compared without a folded copy; any other is kept case
// folded, which may leave ASCII (the Kelvin sign folds to "k").
struct NameKey
{
    explicit NameKey(const QString &name)
        : text(isAsciiText(name) ? name : name.toCaseFolded())
        , ascii(isAsciiText(text))
    {
    }
    QString text;
    bool ascii;

    friend bool operator==(const NameKey &a, const NameKey &b)
    {
        return a.ascii == b.ascii && (a.ascii ? platform::sameIniName(a.text, b.text) : a.text == b.text);
    }
    friend size_t qHash(const NameKey &key, size_t seed)
    {
        if (!key.ascii)
            return qHash(key.text, seed);
        size_t h = seed ^ 0xcbf29ce484222325u; // FNV-1a over the lower-cased name
        for (const QChar c : key.text)
            h = (h ^ asciiLower(c.unicode())) * 0x100000001b3u;
        return h;
    }
};

// The name in upper case as the list box shows it; an ASCII name with no
// lower-case letter is already.
QString upperCased(const QString &name)
{
    const bool unchanged = std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 0x80 && !(c.unicode() >= 'a' && c.unicode() <= 'z');
    });
    return unchanged ? name : name.toUpper();
}

QString readOrEmpty(platform::Registry &registry, const QString &key, const QString &name)
{
    return registry.getString(key, name).value_or(QString());
}

QStringList registeredNames(const QList<platform::Registry::SubkeyString> &keys)
{
    QStringList names;
    for (const auto &[key, databaseName] : keys) {
        if (isLoaderDataSource(key, databaseName))
            names.append(key);
    }
    return names;
}

// The folder name of an lb_1 entry "[name]".
QString folderOf(const QString &entry)
{
    return entry.size() > 2 ? entry.sliced(1, entry.size() - 2) : QString();
}

// plb_1 while it is built. Each name chains its rows, so finding the first
// entry of a name, which the list box would search for, needs no scan.
class Rows
{
public:
    explicit Rows(qsizetype expected)
    {
        m_entries.reserve(expected);
        m_nextUnmoved.reserve(expected);
        m_movedBefore.reserve(expected);
        m_names.reserve(expected);
    }

    // Whether an entry of the name was appended (a move alone does not count).
    bool holds(const NameKey &key) const
    {
        const auto it = m_names.constFind(key);
        return it != m_names.cend() && it->listed;
    }

    void append(const ListEntry &entry, const NameKey &key)
    {
        const qsizetype row = m_entries.size();
        m_entries.append(entry);
        m_nextUnmoved.append(-1);
        m_movedBefore.append(-1);
        Chain &chain = m_names[key];
        chain.listed = true;
        if (chain.lastUnmoved >= 0)
            m_nextUnmoved[chain.lastUnmoved] = row;
        else
            chain.firstUnmoved = row;
        chain.lastUnmoved = row;
    }

    // Takes the first entry called key to the top, as name upper-cased.
    void moveToTop(const NameKey &key, const QString &name)
    {
        const auto it = m_names.find(key);
        if (it == m_names.end())
            return;
        // Moved entries stand above the others, the latest on top.
        qsizetype row = it->latestMoved;
        if (row >= 0) {
            it->latestMoved = m_movedBefore[row];
        } else if ((row = it->firstUnmoved) >= 0) {
            it->firstUnmoved = m_nextUnmoved[row];
            if (it->firstUnmoved < 0)
                it->lastUnmoved = -1;
        } else {
            return;
        }
        const QString upper = upperCased(name);
        // Upper case may fold differently beyond ASCII; the entry then goes by its new name.
        Chain &target = upper == name ? *it : m_names[NameKey(upper)];
        m_entries[row] = {upper, 1, name};
        m_movedBefore[row] = target.latestMoved;
        target.latestMoved = row;
        m_moves.append(row);
    }

    QList<ListEntry> ordered() const
    {
        QList<ListEntry> out;
        out.reserve(m_entries.size());
        QList<bool> placed(m_entries.size(), false);
        for (auto it = m_moves.crbegin(); it != m_moves.crend(); ++it) {
            if (!std::exchange(placed[*it], true))
                out.append(m_entries[*it]);
        }
        for (qsizetype row = 0; row < m_entries.size(); ++row) {
            if (!placed[row])
                out.append(m_entries[row]);
        }
        return out;
    }

private:
    struct Chain
    {
        qsizetype firstUnmoved = -1;
        qsizetype lastUnmoved = -1;
        qsizetype latestMoved = -1;
        bool listed = false;
    };
    QList<ListEntry> m_entries;
    QList<qsizetype> m_nextUnmoved; // per row: the next unmoved row of its name
    QList<qsizetype> m_movedBefore; // per row: the row of its name moved before it
    QList<qsizetype> m_moves; // rows in the order they were moved
    QHash<NameKey, Chain> m_names;
};

// Whether every registered name is ASCII and no two are the same ignoring
// case, as in the usual odbc.ini: their entries then need no chains. keys
// gets their names.
bool plainNames(const QStringList &plb_2, QSet<NameKey> *keys)
{
    keys->reserve(plb_2.size());
    for (const QString &name : plb_2) {
        if (!isAsciiText(name))
            return false;
        const NameKey key(name);
        if (keys->contains(key))
            return false;
        keys->insert(key);
    }
    return true;
}

// Appends the offered folders no entry is listed under yet.
template <typename Listed, typename Append>
void appendFolders(const Folders &folders, Listed listed, Append append)
{
    for (qsizetype i = 0; i < folders.lb_1.size(); ++i) {
        const QString name = upperCased(folderOf(folders.lb_1[i]));
        const NameKey key(name);
        if (folders.offered[i] && !listed(key))
            append(ListEntry{name, 2, name}, key);
    }
}

QString applicationText(platform::Registry &registry, const QString &is_con)
{
    // The product names the application of SALEABC001 under SALEABC_man.
    const QString model = is_con.size() > 3 ? is_con.chopped(3) : QString();
    const QString appName = readOrEmpty(
        registry, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models\\"_s + model + "_man"_L1, u"Appname"_s);
    return appName.isEmpty() ? u"相关应用不存在."_s : u"《"_s + appName + u"》 数据库"_s;
}

} // namespace

bool isLoaderDataSource(const QString &name, const std::optional<QString> &databaseName)
{
    return databaseName && platform::sameIniName(name, *databaseName);
}

QString dataSourcesKey()
{
    return platform::dataSourceKey(QString());
}

QString helpText()
{
    return u"当单机版数据库连接有问题时，或需要使用多个单机版数据库时, 或将单机版数据库文件集中存放在指定位置时，"
           u"将需要使用《stowa》。当需要使用网络数据库时，请使用《tethra》创建网络数据库连接。"_s;
}

std::optional<QStringList> registeredDataSources(platform::Registry &registry)
{
    const auto keys = registry.subkeyStrings(dataSourcesKey(), u"DatabaseName"_s);
    if (!keys)
        return std::nullopt;
    return registeredNames(*keys);
}

QStringList currentFolderEntries()
{
    // Listed by name, which a folder's brackets reorder: "[DB1]" shows before "[DB]".
    QStringList lb_1 = platform::files::listCurrentFolder(u"*."_s);
    std::stable_sort(lb_1.begin(), lb_1.end(), [](const QString &a, const QString &b) {
        return platform::files::compareIgnoringCase(a, b) < 0;
    });
    return lb_1;
}

Folders foldersOf(QStringList lb_1)
{
    // Each folder costs a parameter file opened and read, system calls that
    // do not wait for one another: many folders are read in parts at once,
    // and the window's first lists wait for the last of them.
    const qsizetype count = lb_1.size();
    QList<bool> offered(count, false);
    const auto readPart = [entries = std::as_const(lb_1).data(), flags = offered.data(), count](qsizetype part,
                                                                                             qsizetype parts) {
        for (qsizetype i = part * count / parts; i < (part + 1) * count / parts; ++i)
            flags[i] = isOfferedUnregistered(folderOf(entries[i]));
    };
    constexpr qsizetype foldersPerPart = 128;
    const qsizetype parts = std::clamp<qsizetype>(count / foldersPerPart, 1,
                                                  std::clamp<qsizetype>(std::thread::hardware_concurrency(), 1, 4));
    // A part that gets no thread runs deferred, in get() below.
    std::vector<std::future<void>> others;
    for (qsizetype part = 1; part < parts; ++part)
        others.push_back(std::async(std::launch::async | std::launch::deferred, readPart, part, parts));
    readPart(0, parts);
    for (std::future<void> &other : others)
        other.get();
    return {std::move(lb_1), std::move(offered)};
}

DataSourceList arrangeDataSourceList(std::optional<QStringList> registered, const std::shared_future<Folders> &folders)
{
    DataSourceList list;
    if (!registered)
        return list;
    list.plb_2 = std::move(*registered);
    // The registered entries come first and only they are moved, so they
    // stand before the folders are known; a folder is listed when no
    // registered entry was appended under its name.
    if (QSet<NameKey> keys; plainNames(list.plb_2, &keys)) {
        // Each entry goes to the top once, in turn: the last ends first.
        list.plb_1.reserve(list.plb_2.size());
        for (auto it = list.plb_2.crbegin(); it != list.plb_2.crend(); ++it)
            list.plb_1.append({upperCased(*it), 1, *it});
        appendFolders(folders.get(), [&](const NameKey &key) { return keys.contains(key); },
                      [&](const ListEntry &entry, const NameKey &key) {
                          list.plb_1.append(entry);
                          keys.insert(key);
                      });
    } else {
        Rows rows(list.plb_2.size());
        QList<NameKey> registeredKeys;
        registeredKeys.reserve(list.plb_2.size());
        for (const QString &name : std::as_const(list.plb_2)) {
            registeredKeys.append(NameKey(name));
            rows.append({name, 1, name}, registeredKeys.back());
        }
        for (qsizetype i = 0; i < list.plb_2.size(); ++i)
            rows.moveToTop(registeredKeys[i], list.plb_2[i]);
        appendFolders(folders.get(), [&](const NameKey &key) { return rows.holds(key); },
                      [&](const ListEntry &entry, const NameKey &key) { rows.append(entry, key); });
        list.plb_1 = rows.ordered();
    }
    list.selectedRow = list.plb_1.isEmpty() ? -1 : 0;
    list.raiseSelectionChanged = true;
    return list;
}

DataSourceList buildDataSourceList(platform::Registry &registry, const QStringList &lb_1)
{
    // A thousand folders are a thousand small files: read beside the data sources.
    const std::shared_future<Folders> folders = std::async(std::launch::async, foldersOf, lb_1).share();
    return arrangeDataSourceList(registeredDataSources(registry), folders);
}

bool isRegisteredName(const QStringList &plb_2, const QString &name)
{
    return std::any_of(plb_2.cbegin(), plb_2.cend(), [&](const QString &registered) {
        return QString::compare(registered, name, Qt::CaseInsensitive) == 0;
    });
}

DataSourceDetails dataSourceDetails(platform::Registry &registry, const QString &is_con)
{
    const QString key = dataSourcesKey() + is_con;
    // Firebird data sources keep their file under another value name.
    const bool firebird = readOrEmpty(registry, key, u"dbTYPE"_s).toUpper() == "FDB"_L1;
    DataSourceDetails details;
    details.st_2 = readOrEmpty(registry, key, firebird ? u"Dbname"_s : u"DatabaseFile"_s);
    details.st_11 = readOrEmpty(registry, key, u"DatabaseName"_s);
    details.st_8 = u"提示: "_s;
    return details;
}

SelectionTexts selectionTexts(platform::Registry &registry, const QString &selected, const QString &dataSource)
{
    SelectionTexts texts;
    texts.is_con = dataSource;
    texts.st_7 = applicationText(registry, selected);
    texts.st_2 = dataSourceDetails(registry, dataSource).st_2;
    // A new selection blanks the result of the last connection test.
    texts.st_8 = u"提示:"_s;
    return texts;
}

} // namespace stowa
