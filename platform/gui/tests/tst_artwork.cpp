#include "platform/gui/artwork.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;
using platform::Picture;

namespace {

// The largest difference in one channel between two pictures of the same size, both compared
// premultiplied: how a pixmap holds them. Converting back and forth rounds by a unit or so, and
// differently from one build of the drawing routines to another.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            largest = std::max({largest, std::abs(qAlpha(p[col]) - qAlpha(q[col])),
                                std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                std::abs(qBlue(p[col]) - qBlue(q[col]))});
    }
    return largest;
}

QImage readPng(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false); // no plugins: see noImagePluginIsLoaded
    return reader.read();
}

} // namespace

// Runs on a screen of pixel ratio 2, where icons take their "@2x" drawings.
class TestArtwork : public QObject
{
    Q_OBJECT

private slots:
    void pictureSizes_data();
    void pictureSizes();
    void iconsTakeTheirDoubleDrawing_data();
    void iconsTakeTheirDoubleDrawing();
    void noImagePluginIsLoaded();
};

void TestArtwork::pictureSizes_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QSize>("size");

    QTest::newRow("loader banner") << Picture::LoaderBanner << QSize(400, 40);
    QTest::newRow("manager banner") << Picture::ManagerBanner << QSize(400, 40);
    QTest::newRow("loader icon") << Picture::LoaderIcon << QSize(64, 64);
    QTest::newRow("select table") << Picture::SelectTable << QSize(16, 16);
    QTest::newRow("exit") << Picture::Exit << QSize(16, 16);
}

void TestArtwork::pictureSizes()
{
    QFETCH(Picture, picture);
    QFETCH(QSize, size);
    const QPixmap pixmap = platform::loadPicture(platform::picturePath(picture));
    QCOMPARE(pixmap.size(), size);
    QCOMPARE(pixmap.devicePixelRatio(), 1.0);
}

void TestArtwork::iconsTakeTheirDoubleDrawing_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QString>("doubled");
    QTest::addColumn<QList<QSize>>("sizes");

    const QList<QSize> both{QSize(16, 16), QSize(32, 32)};
    QTest::newRow("connected") << Picture::ConnectedDatabase << u":/norvix/database_connected@2x.png"_s << both;
    QTest::newRow("profile") << Picture::DatabaseProfile << u":/norvix/database_profile@2x.png"_s << both;
    QTest::newRow("no double drawing") << Picture::LoaderIcon << QString() << QList<QSize>{QSize(64, 64)};
}

void TestArtwork::iconsTakeTheirDoubleDrawing()
{
    QFETCH(Picture, picture);
    QFETCH(QString, doubled);
    QFETCH(QList<QSize>, sizes);
    const QIcon icon = platform::pictureIcon(picture);
    QCOMPARE(icon.availableSizes(), sizes);
    if (doubled.isEmpty())
        return;
    // Drawn at 16 by 16 on this screen: the 32-pixel drawing itself, not the small one scaled.
    const QPixmap shown = icon.pixmap(QSize(16, 16));
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    const QImage expected = readPng(doubled);
    QVERIFY(!expected.isNull());
    QCOMPARE_LE(largestDifference(shown.toImage(), expected), 2);
    // The small drawing scaled up, as an icon without the double drawing shows it, is far from that.
    const QImage scaled = readPng(platform::picturePath(picture)).scaled(32, 32, Qt::IgnoreAspectRatio,
                                                                        Qt::SmoothTransformation);
    QCOMPARE_GT(largestDifference(scaled, expected), 2);
}

// Reading the pictures asks no image plugin (the SVG one loads Qt Svg).
void TestArtwork::noImagePluginIsLoaded()
{
    for (const Picture picture : {Picture::LoaderBanner, Picture::ConnectedDatabase, Picture::Exit})
        QVERIFY(!platform::pictureIcon(picture).pixmap(QSize(16, 16)).isNull());
    QFile maps(u"/proc/self/maps"_s);
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(!mapped.contains("/imageformats/"));
}

int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QGuiApplication app(argc, argv);
    TestArtwork test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_artwork.moc"
