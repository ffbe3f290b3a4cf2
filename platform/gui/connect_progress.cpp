#include "platform/gui/connect_progress.h"

#include "platform/gui/widgets.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// Touched on the GUI thread only; the work just posts to it.
struct Waiting
{
    bool over = false;
    QEventLoop *loop = nullptr;
    QDialog *dialog = nullptr;
};

// Told by the thread or process when the work is over; from then on the
// waiting ends.
std::shared_ptr<Waiting> watch(Pending &pending)
{
    auto waiting = std::make_shared<Waiting>();
    pending.whenFinished([waiting] {
        QMetaObject::invokeMethod(
            qApp,
            [waiting] {
                waiting->over = true;
                if (waiting->loop)
                    waiting->loop->quit();
                if (waiting->dialog)
                    waiting->dialog->accept();
            },
            Qt::QueuedConnection);
    });
    return waiting;
}

// Until the work is over or the time is up, the window paints but takes no input.
void waitQuietly(Waiting &waiting, std::chrono::milliseconds limit)
{
    if (waiting.over)
        return;
    QEventLoop loop;
    waiting.loop = &loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    waiting.loop = nullptr;
}

void buildProgressWindow(QDialog &dialog, const QString &what)
{
    dialog.setObjectName(u"w_connecting"_s);
    dialog.setWindowTitle(u"提示"_s);
    dialog.setModal(true);
    auto *text = new QLabel(what, &dialog);
    text->setObjectName(u"st_connecting"_s);
    text->setFont(arial(9));
    text->setAccessibleName(text->text());
    auto *cancel = new QPushButton(u"取消"_s, &dialog);
    cancel->setObjectName(u"cb_cancel"_s);
    cancel->setFont(arial(9));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addLayout(buttons);
    dialog.setFixedSize(dialog.sizeHint().expandedTo(QSize(300, 0)));
}

} // namespace

ConnectProgress::ConnectProgress(std::chrono::milliseconds delay, std::chrono::milliseconds grace)
    : m_delay(delay)
    , m_grace(grace)
{
}

bool ConnectProgress::wait(Pending &pending, const QString &what)
{
    const std::shared_ptr<Waiting> waiting = watch(pending);
    // Most work ends before anything needs showing.
    waitQuietly(*waiting, m_delay);
    if (waiting->over)
        return true;
    QDialog dialog(QApplication::activeWindow());
    buildProgressWindow(dialog, what);
    waiting->dialog = &dialog;
    dialog.exec();
    waiting->dialog = nullptr;
    return waiting->over;
}

bool ConnectProgress::settle(Pending &pending)
{
    const std::shared_ptr<Waiting> waiting = watch(pending);
    waitQuietly(*waiting, m_grace);
    return waiting->over;
}

} // namespace platform
