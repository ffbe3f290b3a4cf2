#include "platform/files.h"

#include "platform/registry/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform::files {
namespace {

constexpr auto everyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// The entry of folder that is name ignoring case; among several, the first in
// byte order, so the choice does not depend on the order the folder lists in.
QString foldedMatch(const QString &folder, const QString &name)
{
    QString best;
    QByteArray bestBytes;
    QDirIterator it(folder, everyEntry);
    while (it.hasNext()) {
        it.next();
        const QString candidate = it.fileName();
        if (candidate == name)
            return candidate; // a broken link: exists() misses it, but it is there
        if (QString::compare(candidate, name, Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray bytes = QFile::encodeName(candidate);
        if (best.isNull() || bytes < bestBytes) {
            best = candidate;
            bestBytes = bytes;
        }
    }
    return best;
}

// '*' and '?' over case-folded text.
bool wildcardMatch(QStringView name, QStringView pattern)
{
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// Windows reads a trailing "." as "no extension", and "x.*" as also matching
// "x" without one.
bool matchesPattern(const QString &name, const QString &pattern)
{
    const QString folded = name.toCaseFolded();
    const QString wanted = pattern.toCaseFolded();
    const bool hasDot = name.contains(u'.');
    if (wanted.endsWith(u'.'))
        return !hasDot && wildcardMatch(folded, QStringView(wanted).chopped(1));
    if (wanted.endsWith(".*"_L1) && !hasDot && wildcardMatch(folded, QStringView(wanted).chopped(2)))
        return true;
    return wildcardMatch(folded, wanted);
}

// The bytes of a regular file: a pipe or a device under a text file's name
// would block the reader or never end.
std::optional<QByteArray> readRegularFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        // One byte more than the file holds: a read that falls short of the
        // buffer has met the end, so no second read is needed to see it.
        QByteArray buffer(qsizetype(status.st_size) + 1, Qt::Uninitialized);
        qsizetype got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data() + got, size_t(buffer.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            got += n;
            if (got < buffer.size()) {
                buffer.truncate(got);
                bytes = std::move(buffer);
                break;
            }
            buffer.resize(got + 4096); // the file grew meanwhile
        }
    }
    ::close(fd);
    return bytes;
}

QString decodeText(QByteArray bytes)
{
    // Notepad's "Unicode" files announce themselves with a byte order mark.
    if (const auto bom = QStringConverter::encodingForData(bytes); bom && *bom != QStringConverter::Utf8)
        return QStringDecoder(*bom).decode(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return decodeUtf8OrGb18030(bytes);
}

} // namespace

QString resolvePath(const QString &path)
{
    const QString given = QString(path).replace(u'\\', u'/');
    if (given.isEmpty() || QFileInfo::exists(given))
        return given;
    const QStringList parts = given.split(u'/');
    QString resolved;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            resolved += u'/';
        const QString &part = parts.at(i);
        if (part.isEmpty() || part == "."_L1 || part == ".."_L1 || QFileInfo::exists(resolved + part)) {
            resolved += part;
            continue;
        }
        const QString found = foldedMatch(resolved.isEmpty() ? u"."_s : resolved, part);
        if (found.isEmpty())
            return resolved + parts.sliced(i).join(u'/');
        resolved += found;
    }
    return resolved;
}

bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(resolvePath(path)).isFile();
}

bool folderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(resolvePath(path)).isDir();
}

QString readTextFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    // The name as given first: finding it in another case lists folders.
    const QString given = QString(path).replace(u'\\', u'/');
    std::optional<QByteArray> bytes = readRegularFile(given);
    if (!bytes) {
        const QString resolved = resolvePath(given);
        if (resolved != given)
            bytes = readRegularFile(resolved);
    }
    return bytes ? decodeText(*bytes) : QString();
}

int compareIgnoringCase(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80)
            return QString::compare(a, b, Qt::CaseInsensitive);
        const int lx = x >= 'A' && x <= 'Z' ? x + ('a' - 'A') : x;
        const int ly = y >= 'A' && y <= 'Z' ? y + ('a' - 'A') : y;
        if (lx != ly)
            return lx - ly;
    }
    return int(a.size() - b.size());
}

QStringList listCurrentFolder(const QString &pattern)
{
    // "." and ".." stay out: Windows would list "[..]", but callers take every
    // bracketed name for a data folder.
    struct Entry
    {
        QString name;
        bool folder;
    };
    QList<Entry> entries;
    for (const QFileInfo &info : QDir::current().entryInfoList(everyEntry, QDir::Unsorted)) {
        QString name = info.fileName();
        if (matchesPattern(name, pattern))
            entries.append({std::move(name), info.isDir()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const int folded = compareIgnoringCase(a.name, b.name);
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    QStringList names;
    names.reserve(entries.size());
    for (const Entry &entry : entries)
        names.append(entry.folder ? u'[' + entry.name + u']' : entry.name);
    return names;
}

QString currentFolder()
{
    return QDir::currentPath();
}

QString programFile()
{
    return QCoreApplication::applicationFilePath();
}

QString programFolder()
{
    QString folder = QFileInfo(programFile()).path();
    if (folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

SystemFamily systemFamily()
{
    return SystemFamily::Unix;
}

} // namespace platform::files
