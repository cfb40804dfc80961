#pragma once

// Awaiting a future cell from outside a build (a seam, a presenter): its value once it has one,
// none once it failed.

#include "state/cells/Cell.h"
#include "state/cells/NextChange.h"

#include <QPointer>

#include <QCoroTask>

#include <optional>

namespace tarvo::state {

template <typename T>
QCoro::Task<std::optional<T>> settledValue(QPointer<FutureCell<T>> cell) {
    for (;;) {
        if (!cell) co_return std::nullopt;
        // Reading builds the cell again after a change marked it dirty.
        const auto& value = cell->get();
        if (const T* data = value.value()) co_return *data;
        if (value.hasError()) co_return std::nullopt;
        NextChange change(*cell);
        co_await change;
    }
}

template <typename K, typename T>
QCoro::Task<std::optional<T>> settledValue(Container& container, const Family<K, FutureProvider<T>>& family, K key) {
    QPointer<FutureCell<T>> cell(&container.cell(family, std::move(key)));
    auto settling = settledValue<T>(std::move(cell));
    std::optional<T> value = co_await std::move(settling);
    co_return value;
}

} // namespace tarvo::state
