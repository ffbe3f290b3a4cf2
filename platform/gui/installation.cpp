/*
 * Ties a running program to its installed desktop entry and icons, and checks the environment when
 * it runs as root. installedName supplies the name that the desktop entry and the icon lookups
 * share. useInstallation sets the theme search paths that programIcon and logShown walk later, so
 * it has to run before them. When no installed icon is found, programIcon falls back to the
 * built-in picture.
 */
#include "platform/gui/installation.h"

#include "platform/gui/qt_texts.h"
#include "platform/registry/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcInstallation, "norvix.installation", QtWarningMsg)

namespace platform {

QString installedName(Picture programIcon)
{
    // Any picture other than ManagerIcon counts as the loader.
    const QString program = programIcon == Picture::ManagerIcon ? u"tethra"_s : u"stowa"_s;
    return QStringLiteral(NORVIX_ID_PREFIX) + u'.' + program;
}

void useInstallation(Picture programIcon)
{
    QGuiApplication::setDesktopFileName(installedName(programIcon));
    QStringList paths = QIcon::themeSearchPaths();
    // The system's folders too: some platforms (offscreen) search none, and
    // the theme's index.theme lies there (hicolor-icon-theme).
    QStringList dataFolders = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    if (dataFolders.isEmpty())
        dataFolders = {u"/usr/local/share"_s, u"/usr/share"_s};
    // Put first so that the program's own installation wins over the system's folders.
    dataFolders.prepend(QCoreApplication::applicationDirPath() + u"/../share"_s);
    // Walked backwards because each folder is prepended: for A, B, C the order of prepending is C,
    // B, A, and the list ends up starting A, B, C. Removing a path first moves it forward instead
    // of listing it twice.
    for (qsizetype i = dataFolders.size() - 1; i >= 0; --i) {
        const QString icons = QDir::cleanPath(dataFolders[i] + u"/icons"_s);
        if (QFileInfo(icons).isDir()) {
            paths.removeAll(icons);
            paths.prepend(icons);
        }
    }
    QIcon::setThemeSearchPaths(paths);
    // Without a desktop's theme the icons are still found in the fallback.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(u"hicolor"_s);
}

bool acceptRootEnvironment()
{
    const Status status = checkRootEnvironment();
    if (!status) {
        useChineseQtTexts(); // the program ends after this box, before its own start-up
        QMessageBox::critical(nullptr, u"提示"_s, status.reason());
    }
    return status.ok();
}

QIcon programIcon(Picture programIcon)
{
    // The icon theme's files are looked up directly: asking the theme parses
    // its whole index.theme, a sixth of the loader's start-up for one icon.
    const QString file = u"/apps/"_s + installedName(programIcon) + u".png"_s;
    for (const QString &folder : QIcon::themeSearchPaths()) {
        const QDir hicolor(folder + u"/hicolor"_s);
        QIcon icon;
        for (const QString &size : hicolor.entryList({u"*x*"_s}, QDir::Dirs)) {
            // "48x48", not "48x48@2" and the like
            const QStringList sides = size.split(u'x');
            // "48x48" splits into two equal sides and gives 48. "48x48@2" gives "48" and "48@2",
            // which differ, so the width is 0 and the folder is skipped.
            const int width = sides.size() == 2 && sides[0] == sides[1] ? sides[0].toInt() : 0;
            const QString path = hicolor.filePath(size) + file;
            if (width > 0 && QFileInfo::exists(path))
                icon.addFile(path, QSize(width, width));
        }
        // The first search path holding any size supplies the whole icon; sizes from different
        // installations are not mixed.
        if (!icon.isNull())
            return icon;
    }
    return pictureIcon(programIcon);
}

void logShown(Picture programIcon, const QWidget &window)
{
    // Leaves early so that a normal start does not pay for the file lookups below.
    if (!lcInstallation().isInfoEnabled())
        return;
    const QString name = installedName(programIcon);
    QString from = u"built in"_s;
    for (const QString &path : QIcon::themeSearchPaths()) {
        if (QFileInfo::exists(path + u"/hicolor/256x256/apps/"_s + name + u".png"_s)) {
            from = path;
            break;
        }
    }
    QList<int> widths;
    // The qualified name is needed because the parameter programIcon hides the function.
    for (const QSize &size : platform::programIcon(programIcon).availableSizes())
        widths << size.width();
    // std::unique drops only neighbouring duplicates, so the widths are sorted first.
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    QStringList sizes;
    for (const int width : widths)
        sizes << QString::number(width);
    qCInfo(lcInstallation).noquote() << name << "window" << window.windowTitle() << "shown,"
                                     << (window.isVisible() ? "visible;" : "hidden;") << "icon from" << from
                                     << "sizes" << sizes.join(u' ');
}

} // namespace platform
