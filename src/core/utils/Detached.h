#pragma once

#include "core/utils/Log.h"

#include <QString>

#include <QCoroTask>

#include <utility>

namespace tarvo {

// Runs `task` to its end with no one waiting on it: a failure is logged as caught at `where`
// and goes no further. Call it on a task that was started already (`runDetached(start(), …)`).
inline QCoro::Task<> runDetached(QCoro::Task<> task, QString where) {
    try {
        co_await std::move(task);
    } catch (...) {
        log::caught(where);
    }
}

} // namespace tarvo
