#pragma once

// The database work of one editing page, one step after the other in the order it was asked for.
// A step starts when the one before it has ended, whether that one succeeded or not, so two saves
// never overlap and never land out of order. The chain lives as long as a step holds it (a save
// queued by Back runs after the page is gone).

#include <QString>

#include <QCoroTask>

#include <deque>
#include <functional>
#include <memory>

namespace tarvo::features::favourites {

class WorkChain : public std::enable_shared_from_this<WorkChain> {
public:
    using Step = std::function<QCoro::Task<>()>;
    using OnError = std::function<void(const QString& error)>;

    [[nodiscard]] static std::shared_ptr<WorkChain> make() { return std::make_shared<WorkChain>(); }

    // `onError` hears a step that threw; the chain goes on with the next.
    void append(Step step, OnError onError = {});
    [[nodiscard]] bool idle() const { return !m_running && m_steps.empty(); }
    // Steps that have ended, successful or not.
    [[nodiscard]] int finished() const { return m_finished; }

private:
    struct Entry {
        Step step;
        OnError onError;
    };
    static QCoro::Task<> drain(std::shared_ptr<WorkChain> self);

    std::deque<Entry> m_steps;
    bool m_running{false};
    int m_finished{0};
};

} // namespace tarvo::features::favourites
