#include "platform/gui/artwork.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTest>

using namespace Qt::StringLiterals;
using platform::Picture;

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
    QImageReader reader(doubled, "png");
    reader.setAutoDetectImageFormat(false); // no plugins: see noImagePluginIsLoaded
    const QImage expected = reader.read();
    QVERIFY(!expected.isNull());
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
             expected.convertToFormat(QImage::Format_ARGB32));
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
