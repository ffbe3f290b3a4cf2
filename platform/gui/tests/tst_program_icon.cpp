/*
 * Checks which sizes the program icon offers when icon folders hold its picture, and what it falls
 * back to when they don't. The test builds a hicolor tree in a sandbox and points Qt's icon search
 * there while programIcon runs.
 */
#include "platform/gui/installation.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using platform::Picture;

class TestProgramIcon : public QObject
{
    Q_OBJECT

private slots:
    void sizesFromTheIconFolders_data();
    void sizesFromTheIconFolders();
};

void TestProgramIcon::sizesFromTheIconFolders_data()
{
    QTest::addColumn<QStringList>("folders"); // below share/icons/hicolor, each with apps/<name>.png
    QTest::addColumn<QList<QSize>>("sizes");

    // All six folders get the picture, but only the three plain square names count.
    QTest::newRow("square sizes only")
        << QStringList{u"16x16"_s, u"48x48"_s, u"256x256"_s, u"16x16@2"_s, u"scalable"_s, u"32x16"_s}
        << QList<QSize>{QSize(16, 16), QSize(48, 48), QSize(256, 256)};
    // Nothing installed: the picture built into the program.
    QTest::newRow("none installed") << QStringList{u"48x48"_s} << QList<QSize>{QSize(64, 64)};
}

void TestProgramIcon::sizesFromTheIconFolders()
{
    QFETCH(QStringList, folders);
    QFETCH(QList<QSize>, sizes);
    testsupport::Sandbox box;
    const QString icons = box.path(u"share/icons"_s);
    // The 64 by 64 row is the fallback: its folder holds only another program's picture, which
    // must not be taken.
    const bool installed = sizes.front() != QSize(64, 64);
    for (const QString &folder : folders) {
        const QString apps = icons + u"/hicolor/"_s + folder + u"/apps"_s;
        QVERIFY(QDir().mkpath(apps));
        // 8 by 8 in every folder, so the expected sizes can only come from the folder names.
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString name = installed ? u"cn.com.corvane.stowa.png"_s : u"another.program.png"_s;
        QVERIFY(image.save(apps + u'/' + name, "PNG"));
    }
    const QStringList searched = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({box.path(u"missing"_s), icons});
    const QIcon icon = platform::programIcon(Picture::LoaderIcon);
    // Put back before the checks, as a failing one leaves the function at once.
    QIcon::setThemeSearchPaths(searched);
    QList<QSize> available = icon.availableSizes();
    std::sort(available.begin(), available.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(available, sizes);
}

QTEST_MAIN(TestProgramIcon)
#include "tst_program_icon.moc"
