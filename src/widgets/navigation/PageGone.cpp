/*
 * Turns a page's disappearance into an awaitable event: destruction or loss of its window resolves
 * the wait, and a null page completes at once.
 */
#include "widgets/navigation/PageGone.h"

#include "data/sources/Completion.h"

#include <QQuickWindow>

#include <utility>

namespace tarvo::ui {

QCoro::Task<> pageGone(QQuickItem* page, QObject* context) {
    if (!page) co_return;
    Completion<bool> gone;
    QObject::connect(page, &QObject::destroyed, context, [gone]() mutable { gone.resolve(true); });
    QObject::connect(page, &QQuickItem::windowChanged, context, [gone](QQuickWindow* w) mutable {
        // Moving to another window also emits this signal, but with a non-null window.
        if (!w) gone.resolve(true);
    });
    auto waiting = gone.wait();
    co_await std::move(waiting);
}

} // namespace tarvo::ui
