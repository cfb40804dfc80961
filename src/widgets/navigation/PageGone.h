#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQuickItem>

namespace tarvo::ui {

// Completes once `page` has left the window: popped off the navigator, or deleted. `context`
// owns the connections that watch it (a presenter that outlives the wait).
QCoro::Task<> pageGone(QQuickItem* page, QObject* context);

} // namespace tarvo::ui
