/*
 * Runs queued coroutine steps one at a time. The first `append` on an idle chain starts a detached
 * drain loop, and later ones only add to the queue that loop is emptying.
 */
#include "features/favourites/WorkChain.h"

#include "core/utils/Detached.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

void WorkChain::append(Step step, OnError onError) {
    m_steps.push_back({std::move(step), std::move(onError)});
    if (m_running) return;
    m_running = true;
    // `shared_from_this` needs a chain owned by a shared_ptr, as `make` gives; the drain's copy
    // keeps it alive.
    runDetached(drain(shared_from_this()), u"workChain"_s);
}

QCoro::Task<> WorkChain::drain(std::shared_ptr<WorkChain> self) {
    while (!self->m_steps.empty()) {
        // Taken out before it runs, so a step may append others meanwhile.
        Entry entry = std::move(self->m_steps.front());
        self->m_steps.pop_front();
        QString error;
        try {
            auto running = entry.step();
            co_await std::move(running);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            // An empty text would count as success below.
            if (error.isEmpty()) error = u"failed"_s;
        } catch (...) {
            error = u"failed"_s;
        }
        ++self->m_finished;
        if (!error.isEmpty() && entry.onError) entry.onError(error);
    }
    self->m_running = false;
}

} // namespace tarvo::features::favourites
