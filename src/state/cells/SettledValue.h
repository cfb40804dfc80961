#pragma once

// Awaiting an asynchronous cell from outside a build (a seam, a presenter, a flow): its value once
// it has one, none once it failed; with a bound, none also once the wait passed it.

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "state/cells/Cell.h"
#include "state/cells/NextChange.h"

#include <QPointer>

#include <QCoroTask>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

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

// How long a bounded wait may take in all, on the Clock; none waits as long as the container lives.
struct SettleBound {
    std::optional<qint64> limitMs;
};

template <typename P, typename... Key>
using CellStateOf = std::remove_cvref_t<decltype(std::declval<Container&>().read(std::declval<const P&>(),
                                                                                 std::declval<const Key&>()...))>;

// The state of an asynchronous cell once it stops loading (data or an error); none once the bound
// passed first or the container went away. It wakes on the cell's changes and also looks again
// every kSettlePollMs, so a change it missed between two looks cannot hold it until the bound.
inline constexpr qint64 kSettlePollMs = 100;

template <typename P, typename... Key>
QCoro::Task<std::optional<CellStateOf<P, Key...>>> settledState(QPointer<Container> container, SettleBound bound,
                                                                const P& provider, Key... key) {
    const qint64 started = Clock::instance().monotonicMs();
    while (container) {
        try {
            auto& cell = container->cell(provider, key...);
            const auto& value = cell.get();
            if (!value.isLoading()) {
                std::optional<CellStateOf<P, Key...>> out = value;
                co_return out;
            }
            qint64 step = kSettlePollMs;
            if (bound.limitMs) {
                const qint64 left = *bound.limitMs - (Clock::instance().monotonicMs() - started);
                if (left <= 0) break;
                step = std::min(step, left);
            }
            NextChange change(cell, step);
            co_await change;
        } catch (...) {
            log::caught(u"settled state");
            break;
        }
    }
    co_return std::nullopt;
}

// Its value: none on an error too.
template <typename P, typename... Key>
auto settledValue(QPointer<Container> container, SettleBound bound, const P& provider, Key... key)
    -> QCoro::Task<std::optional<std::remove_cvref_t<decltype(*std::declval<CellStateOf<P, Key...>>().value())>>> {
    using Value = std::remove_cvref_t<decltype(*std::declval<CellStateOf<P, Key...>>().value())>;
    auto settling = settledState(std::move(container), bound, provider, std::move(key)...);
    const auto state = co_await std::move(settling);
    std::optional<Value> out;
    if (state && state->value()) out = *state->value();
    co_return out;
}

} // namespace tarvo::state
