#pragma once

#include <QEventLoop>
#include <QMetaObject>

#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace platform {

// Runs work that waits on children or servers on a thread of its own, while
// the windows go on painting and answering the desktop (input held back), and
// gives its result. The work must not touch widgets.
template <typename Work>
std::invoke_result_t<Work> besideWindow(Work work)
{
    std::optional<std::invoke_result_t<Work>> result;
    QEventLoop loop;
    std::thread worker([&] {
        result.emplace(work());
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return std::move(*result);
}

} // namespace platform
