#pragma once

// Sends each property's own change signal only when its value moved. An owner whose properties
// all change along one road (a key press moves a cursor, a list arrives) calls announce() after
// each change: with one NOTIFY signal for all of them, every binding to any of them runs again on
// every key press, and so does every binding those feed.

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarvo {

class ChangeAnnouncer {
public:
    // `read` gives the property's value, `notify` sends its signal. The first announce() sends it
    // too: what a view read before that is not known here.
    template <class Read, class Notify>
    void watch(Read read, Notify notify) {
        using Value = std::decay_t<std::invoke_result_t<Read&>>;
        m_steps.emplace_back(
            [read = std::move(read), notify = std::move(notify), last = std::optional<Value>()]() mutable {
                Value now = read();
                if (last && *last == now) return;
                last = std::move(now);
                notify();
            });
    }

    // The same with one of `owner`'s signals.
    template <class Read, class Owner>
    void watch(Read read, Owner* owner, void (Owner::*signal)()) {
        watch(std::move(read), [owner, signal] { (owner->*signal)(); });
    }

    void announce() {
        for (auto& step : m_steps) step();
    }

private:
    std::vector<std::function<void()>> m_steps;
};

} // namespace tarvo
