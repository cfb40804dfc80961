/*
 * Offers the next episode near the end of the current one and carries out the switch. onTick()
 * shows the card, updates its countdown and, at the threshold or the end, starts advance(), which
 * builds the request and hands it to the host; playNow() starts the same path early. m_advancing
 * is set before advance() runs and blocks a second start from a tick or a key. m_dismissed holds
 * the offer back until resetForItem().
 */
#include "features/player/UpNextState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Log.h"

#include <QPointer>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

UpNextState::UpNextState(Host host, EpisodeBuilder builder, std::optional<state::EpisodeQueue> queue, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_builder(std::move(builder)), m_queue(std::move(queue)) {
    // The headline is translated: a change of language redraws it.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this, &UpNextState::changed);
}

QString UpNextState::imageUrl() const {
    if (!m_queue) return {};
    return m_queue->nextImage().value_or(QString());
}

QString UpNextState::headline() const {
    const QString word = i18n::LocaleController::instance().tr(u"next_episode"_s).toUpper();
    return word + u" · "_s + QString::number(std::clamp(m_seconds, 0, 99)) + u's';
}

void UpNextState::resetForItem() {
    // Compared before the reset so that an already fresh state emits nothing. m_advancing is left
    // alone, because advance() itself clears it.
    const bool differs = m_visible || m_label || m_dismissed || m_focus != 0 || m_seconds != kCountdownSeconds;
    m_visible = false;
    m_label.reset();
    m_dismissed = false;
    m_focus = 0;
    m_seconds = kCountdownSeconds;
    if (differs) Q_EMIT changed();
}

void UpNextState::setVisible(bool visible) {
    if (m_visible == visible) return;
    m_visible = visible;
    Q_EMIT changed();
}

// True means the end was taken over here, by advancing or by leaving the player.
bool UpNextState::onTick(const Tick& tick) {
    // A dismissed offer stops here even when the tick says ended, so no advance follows.
    if (!tick.isEpisode || !hasNext() || m_advancing || m_dismissed || !m_host.shown()) {
        setVisible(false);
        return false;
    }
    const qint64 left = tick.durationMs - tick.positionMs;
    const bool show = tick.durationMs > 0 && left > 0 && left <= kOfferMs;
    bool differs = show != m_visible;
    if (show) {
        // Focus is chosen only as the card appears: -1 leaves the highlight on visible controls, 0
        // puts it on the card. Later ticks keep what the viewer selected.
        if (!m_visible) {
            const int focus = m_host.controlsVisible && m_host.controlsVisible() ? -1 : 0;
            differs = differs || focus != m_focus;
            m_focus = focus;
        }
        if (!m_label) {
            m_label = m_queue->nextLabel();
            differs = true;
        }
        // Counts down to the advance, not to the end of the episode. Whole seconds are cut, not
        // rounded: 2,900 ms above kAdvanceMs gives 2 before the clamp.
        const int seconds = int(std::clamp<qint64>((left - kAdvanceMs) / 1000, 0, kCountdownSeconds));
        differs = differs || seconds != m_seconds;
        m_seconds = seconds;
    }
    m_visible = show;
    if (differs) Q_EMIT changed();
    // The ended case needs no visible card, since with no time left `show` is false.
    if ((show && tick.playbackBegan && left <= kAdvanceMs) || tick.ended) return endOutcome(tick);
    return false;
}

bool UpNextState::endOutcome(const Tick& tick) {
    if (tick.endedFarTooEarly) {
        // Later ticks now stop at the guard in onTick(), so the message is not repeated.
        m_dismissed = true;
        setVisible(false);
        Q_EMIT changed();
        log::line(u"PLAYBACK"_s, {{u"upNext"_s, u"episode not available"_s}});
        m_host.snack(i18n::trKey(u"episode_not_from_provider"_s));
        m_host.exit();
        return true;
    }
    m_advancing = true;
    setVisible(false);
    // A QCoro task starts at once and keeps running after its handle is destroyed, so the local
    // may go out of scope.
    auto advancing = advance();
    return true;
}

void UpNextState::playNow() {
    // Only the card's own button and keys reach here, so a press after the card went is stale.
    if (m_advancing || !m_visible || !m_host.shown()) return;
    m_advancing = true;
    setVisible(false);
    auto advancing = advance();
}

void UpNextState::dismiss() {
    if (m_dismissed && !m_visible) return;
    m_dismissed = true;
    m_visible = false;
    Q_EMIT changed();
}

void UpNextState::swapFocus() {
    if (m_focus < 0) return;
    // Swaps 0 and 1; the guard above keeps -1 from becoming 2.
    m_focus = 1 - m_focus;
    Q_EMIT changed();
}

bool UpNextState::handleKey(int key, bool isRepeat) {
    if (!holdsHighlight()) return false;
    switch (key) {
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
        // A held key is consumed but triggers nothing.
        if (isRepeat) return true;
        if (m_focus == 1) {
            dismiss();
        } else {
            playNow();
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: swapFocus(); return true;
    case Qt::Key_Down: dismiss(); return true;
    case Qt::Key_Up:
        if (m_host.showControls) m_host.showControls();
        return true;
    default: return false;
    }
}

void UpNextState::highlightToControls() {
    if (!m_visible || m_focus < 0) return;
    m_focus = -1;
    Q_EMIT changed();
}

void UpNextState::highlightToCard() {
    if (!m_visible || m_focus >= 0) return;
    m_focus = 0;
    Q_EMIT changed();
}

QCoro::Task<> UpNextState::advance() {
    // This object may be destroyed while the coroutine is suspended, so `self` is tested after
    // each wait before a member is touched.
    QPointer<UpNextState> self(this);
    const std::optional<Episode> next = m_queue ? m_queue->nextEpisode() : std::nullopt;
    if (!next) {
        m_advancing = false;
        Q_EMIT changed();
        m_host.exit();
        co_return;
    }
    std::optional<playback::Playable> request;
    // A builder that throws leaves `request` empty and takes the same exit as one that returns
    // nothing.
    try {
        auto building = m_builder(*next, m_queue->series());
        request = co_await std::move(building);
    } catch (...) {
        log::caught(u"next episode request");
    }
    if (!self || !m_host.shown()) co_return;
    if (!request) {
        m_advancing = false;
        Q_EMIT changed();
        m_host.exit();
        co_return;
    }
    // The queue moves only once a request exists, and before the switch, so it already points past
    // the episode being started.
    m_queue = m_queue->advance();
    m_visible = false;
    m_label.reset();
    Q_EMIT changed();
    // The next episode always starts from its beginning, whatever the history remembers of it.
    const playback::Playable fromStart = request->startAtMs() > 0 ? request->copyWith(std::nullopt, 0) : *request;
    log::line(u"PLAYBACK"_s, {{u"upNext"_s, u"advance"_s}, {u"episode"_s, fromStart.contentId().value_or(QString())}});
    auto switching = m_host.switchTo(fromStart);
    co_await std::move(switching);
    if (!self) co_return;
    // Cleared only after the switch has finished, so ticks arriving during it cannot start another
    // advance.
    m_advancing = false;
    Q_EMIT changed();
}

} // namespace tarvo::features::player
