#pragma once

// Waiting outside a build for a cell's next change, with a time limit when one is wanted (see
// NextSignal for why not QCoro's qCoro(cell, &CellBase::changed)).

#include "core/utils/NextSignal.h"
#include "state/cells/Cell.h"

#include <coroutine>
#include <optional>

namespace tarvo::state {

// `co_await NextChange(cell)`, or `NextChange(cell, limitMs)`: true after the cell's next change,
// false once the limit passed on the Clock first or the cell went away. Resumes from the event
// loop, never inside the cell's signal.
class NextChange {
public:
    explicit NextChange(CellBase& cell, std::optional<qint64> limitMs = std::nullopt)
        : m_next(&cell, &CellBase::changed, limitMs) {}

    bool await_ready() const noexcept { return m_next.await_ready(); }
    void await_suspend(std::coroutine_handle<> handle) { m_next.await_suspend(handle); }
    bool await_resume() noexcept { return m_next.await_resume().has_value(); }

private:
    NextSignal<> m_next;
};

} // namespace tarvo::state
