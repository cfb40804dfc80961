/*
 * One loop at a time works through the zaps: the call that finds none running opens channels until
 * the playing index equals the target, while later calls only move that target.
 */
#include "features/player/ZapCoalescer.h"

#include <exception>

namespace tarvo::features::player {

QCoro::Task<> ZapCoalescer::zapTo(qsizetype index, bool keepUi) {
    const auto context = m_hooks.context();
    if (!context || index < 0 || index >= context->items().size()) co_return;
    m_target = index;
    if (m_zapping) co_return;
    m_zapping = true;
    const std::weak_ptr<int> life = m_life;
    std::exception_ptr failure;
    try {
        while (m_hooks.running()) {
            const auto current = m_hooks.context();
            if (!current || current->index() == m_target) break;
            m_hooks.moveTo(current->at(m_target), keepUi);
            auto opening = m_hooks.open();
            co_await opening;
            if (life.expired()) co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (life.expired()) co_return;
    // Cleared before a failed open is rethrown; otherwise every later zap would return early.
    m_zapping = false;
    if (failure) std::rethrow_exception(failure);
}

} // namespace tarvo::features::player
