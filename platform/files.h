#pragma once

#include <QString>
#include <QStringList>

// Files and folders as the tools expect them: they were written for a
// case-insensitive file system with '\' separators.
namespace platform::files {

// Resolves each component of path against what is on disk, ignoring case
// where the exact spelling is missing. An exact match wins; otherwise the
// first case-insensitive match in byte order of the names. From the first
// component that matches nothing the rest is returned as given, so the
// result is still a sensible (non-existent) path.
// '\' counts as a separator and comes back as '/'. A relative path is looked
// up from the current folder and stays relative.
QString resolvePath(const QString &path);

bool fileExists(const QString &path);
bool folderExists(const QString &path);

// The whole content of a text file: UTF-8, or GB18030 when the bytes are not
// valid UTF-8; UTF-16 when it starts with a UTF-16 byte order mark. A leading
// byte order mark is dropped. Empty when the file cannot be read.
QString readTextFile(const QString &path);

// Names in the current folder matching pattern ('*' and '?', ignoring case),
// sorted ignoring case; folders appear as "[name]". As on Windows, a pattern
// ending in "." matches names without a dot ("*." lists the sub-folders of
// the data folder, and any file that has no dot), and one ending in ".*" also
// matches names without a dot. "." and ".." are never listed.
QStringList listCurrentFolder(const QString &pattern);

// As QString::compare(a, b, Qt::CaseInsensitive), quicker on ASCII names:
// folder listings of a thousand names are sorted with it.
int compareIgnoringCase(const QString &a, const QString &b);

QString currentFolder();

// The running program's full path. Needs the application object.
QString programFile();

// The running program's folder, never ending in '/': a program in '/' gives
// "", so that programFolder() + "/name" is still "/name".
QString programFolder();

enum class SystemFamily { WindowsNT, Windows9x, Unix };
SystemFamily systemFamily();

} // namespace platform::files
