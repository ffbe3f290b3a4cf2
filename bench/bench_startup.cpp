// The loader's start-up up to its first painted window, and its floor:
//   bench_startup           what stowa's main runs; quits when the main window
//                           is first painted
//   bench_startup --floor   the same program showing a window of the same
//                           size and flags with the loader's texts, fonts,
//                           pictures and controls but none of its work (no
//                           data sources read, nothing listed); quits the
//                           same way
#include "platform/gui/artwork.h"
#include "platform/gui/widgets.h"
#include "platform/settings.h"
#include "stowa/application.h"
#include "stowa/datasource_list.h"
#include "stowa/globals.h"
#include "stowa/uo_pcb.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QListView>

#include <cstring>

namespace {

// Ends the event loop once the first top-level window has been painted: the
// whole window is painted and shown in that one pass, children included, and
// the quit waits for the pass to end.
class QuitOnFirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow())
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return false;
    }
};

// What the loader's window shows, each piece made as the window makes it and
// where the window puts it.
void showFloor(QWidget *window)
{
    using namespace Qt::StringLiterals;
    using platform::Picture;
    window->setFont(platform::arial(9));
    platform::useButtonFace(window);
    auto *banner = platform::place<QLabel>(window, u"p_1"_s, 0, 0, 1829, 160);
    banner->setPixmap(platform::loadPicture(platform::picturePath(Picture::LoaderBanner)));
    banner->setScaledContents(true);
    int x = 50;
    for (const auto &[caption, picture] : {std::pair(u"选择"_s, Picture::SelectTable), {u"加载"_s, Picture::ConnectedDatabase},
                                           {u"卸载"_s, Picture::DatabaseAdministration}, {u"测试"_s, Picture::DeclareProcedure},
                                           {u"关闭"_s, Picture::Exit}}) {
        auto *button = new stowa::uo_pcb(caption, platform::picturePath(picture), 306, window);
        button->move(platform::xPixels(x), platform::yPixels(188));
        x += 352;
    }
    platform::pictureListBox(window, u"plb_1"_s, 27, 388, 489, 680);
    // Each text in the box and with the words the loader's window shows
    // once its list is filled: the glyphs painted are most of a first paint.
    struct Text
    {
        QString text;
        int x, y, width, height;
    };
    for (const Text &t : {Text{u"== 数据库列表 =="_s, 37, 324, 439, 64}, {u"数据库名称："_s, 567, 324, 389, 60},
                          {u"相关应用不存在."_s, 581, 396, 1207, 68}, {stowa::helpText(), 603, 492, 1157, 352},
                          {u"数据库名称:"_s, 626, 908, 297, 60}, {u"数据库版本号:"_s, 571, 984, 352, 60},
                          {u"数据库位置:"_s, 46, 1092, 311, 68}, {u"提示:"_s, 14, 1300, 1815, 80},
                          {u"版本: 5.6 B20151120"_s, 1211, 1408, 608, 60}})
        platform::staticText(window, QString(), t.text, t.x, t.y, t.width, t.height);
    const platform::Settings settings(u"stowa"_s);
    platform::hyperlink(window, QString(), settings.brand(), 91, 1416, 361, 64, [] {});
    platform::hyperlink(window, QString(), settings.rightsNotice(), 23, 1480, 1655, 64, [] {});
    platform::groupBox(window, u"gb_2"_s, u" 连接测试结果 "_s, 8, 553, 844, 1216, 224);
    platform::groupBox(window, u"gb_1"_s, QString(), 10, 0, 1408, 1861, 48);
}

} // namespace

int main(int argc, char *argv[])
{
    const bool floor = argc > 1 && std::strcmp(argv[1], "--floor") == 0;
    QApplication app(argc, argv);
    QuitOnFirstPaint quit;
    app.installEventFilter(&quit);
    if (floor) {
        QWidget window(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        showFloor(&window);
        platform::fixAndCentre(&window, 1847, 1632);
        window.show();
        return app.exec();
    }
    static auto *const loader = new stowa::Application;
    loader->open();
    const int code = app.exec();
    stowa::sqlca.reset();
    return code;
}
