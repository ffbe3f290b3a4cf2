#include "platform/gui/connect_progress.h"

#include "platform/gui/widgets.h"
#include "platform/odbc/connect_attempt.h"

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

// Touched on the GUI thread only; the connect's thread just posts to it.
struct Waiting
{
    bool over = false;
    QEventLoop *loop = nullptr;
    QDialog *dialog = nullptr;
};

void buildProgressWindow(QDialog &dialog, const QString &name)
{
    dialog.setObjectName(u"w_connecting"_s);
    dialog.setWindowTitle(u"提示"_s);
    dialog.setModal(true);
    auto *text = new QLabel(u"正在连接 "_s + name + u" …"_s, &dialog);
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

ConnectProgress::ConnectProgress(std::chrono::milliseconds delay)
    : m_delay(delay)
{
}

bool ConnectProgress::wait(ConnectAttempt &attempt, const QString &name)
{
    auto waiting = std::make_shared<Waiting>();
    attempt.whenFinished([waiting] {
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
    {
        // Most connects end before anything needs showing; until then the
        // window paints but takes no input.
        QEventLoop loop;
        waiting->loop = &loop;
        QTimer::singleShot(m_delay, &loop, &QEventLoop::quit);
        if (!waiting->over)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        waiting->loop = nullptr;
    }
    if (waiting->over)
        return true;
    QDialog dialog(QApplication::activeWindow());
    buildProgressWindow(dialog, name);
    waiting->dialog = &dialog;
    dialog.exec();
    waiting->dialog = nullptr;
    return waiting->over;
}

} // namespace platform
