#pragma once

// Zapping through a channel list while channels are still opening: only the latest target is
// opened. A zap that arrives while a channel opens moves the target and returns; when the open
// completes the running loop goes straight to the latest target, so the channels passed over on
// the way are never opened.

#include "data/playback/Playable.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::features::player {

class ZapCoalescer {
public:
    struct Hooks {
        // The screen is still shown and not leaving.
        std::function<bool()> running;
        // The zap context playing now (or being opened).
        std::function<std::optional<playback::LiveZapContext>()> context;
        // Make `next` the zap context and its channel the playable; `keepUi`: keep the controls up.
        std::function<void(playback::LiveZapContext next, bool keepUi)> moveTo;
        // Opens the current channel.
        std::function<QCoro::Task<>()> open;
    };

    explicit ZapCoalescer(Hooks hooks) : m_hooks(std::move(hooks)) {}

    // Asks for channel `index` of the context. Completes when the loop this call started has
    // settled, or at once when another call's loop is running (that loop picks the target up).
    // An index outside the list does nothing: there is no wrap-around.
    QCoro::Task<> zapTo(qsizetype index, bool keepUi);

    [[nodiscard]] bool zapping() const { return m_zapping; }
    [[nodiscard]] qsizetype target() const { return m_target; }
    // The guide resets it when it switches to another channel list.
    void resetTarget() { m_target = 0; }

private:
    Hooks m_hooks;
    qsizetype m_target{0};
    bool m_zapping{false};
    // Lets a loop resumed after its owner is gone stop without touching it.
    std::shared_ptr<int> m_life{std::make_shared<int>(0)};
};

} // namespace tarvo::features::player
