/*
 * Turns key presses into play, pause and seek commands for an embedded player. keyPressEvent()
 * asks handleKey(), which maps the key to an action and starts a coroutine for it without waiting.
 * The coroutines hold the controller in a QPointer and catch their own exceptions, since the key
 * may long have been answered when a command ends or fails.
 */
#include "PcYoutubeKeys.h"

#include "core/utils/Log.h"

#include <QKeyEvent>

#include <algorithm>

namespace tarvo::youtube {

std::optional<PcYoutubeKey> pcYoutubeKeyAction(int key, bool selectToggles, bool arrowsSeek) {
    if (key == Qt::Key_Space || key == Qt::Key_MediaTogglePlayPause) return PcYoutubeKey::playPause;
    if (selectToggles && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select))
        return PcYoutubeKey::playPause;
    if (arrowsSeek && key == Qt::Key_Left) return PcYoutubeKey::back;
    if (arrowsSeek && key == Qt::Key_Right) return PcYoutubeKey::forward;
    return std::nullopt;
}

namespace {

QCoro::Task<> toggle(QPointer<YoutubePlayerController> controller) {
    try {
        if (!controller) co_return;
        // Buffering counts as playing, so a press during a stall pauses instead of asking to play
        // again.
        const PlayerState state = controller->value().playerState;
        QCoro::Task<> command = state == PlayerState::playing || state == PlayerState::buffering
                                    ? controller->pauseVideo()
                                    : controller->playVideo();
        co_await std::move(command);
    } catch (...) {
        log::caught(u"youtube-keys-toggle");
    }
}

QCoro::Task<> seekBy(QPointer<YoutubePlayerController> controller, double delta) {
    try {
        if (!controller) co_return;
        QCoro::Task<double> reading = controller->currentTime();
        const double now = co_await std::move(reading);
        if (!controller) co_return;
        // Seeking back stops at the start: at 4 s a step of -10 gives -6, which becomes 0.
        QCoro::Task<> seeking = controller->seekTo(std::max(0.0, now + delta));
        co_await std::move(seeking);
    } catch (...) {
        log::caught(u"youtube-keys-seek");
    }
}

} // namespace

PcYoutubeKeys::PcYoutubeKeys(QQuickItem* parent) : QQuickItem(parent) {}

void PcYoutubeKeys::setController(YoutubePlayerController* controller) {
    if (m_controller == controller) return;
    m_controller = controller;
    Q_EMIT controllerChanged();
}

void PcYoutubeKeys::setAutofocus(bool on) {
    if (m_autofocus == on) return;
    m_autofocus = on;
    setActiveFocusOnTab(on);
    // Before the element is complete, focus isn't requested here; componentComplete() does it
    // then. Turning autofocus off leaves the present focus as it is.
    if (on && isComponentComplete()) setFocus(true);
    Q_EMIT autofocusChanged();
}

void PcYoutubeKeys::componentComplete() {
    QQuickItem::componentComplete();
    setActiveFocusOnTab(m_autofocus);
    if (m_autofocus) setFocus(true);
}

bool PcYoutubeKeys::handleKey(int key, bool autoRepeat) {
    const auto action = pcYoutubeKeyAction(key, m_selectToggles, m_arrowsSeek);
    if (!action) return false;
    // The commands run on their own; the key is handled at once.
    if (*action == PcYoutubeKey::playPause) {
        // A repeat of a held key does nothing but still returns true below, so it doesn't travel
        // on to the screen.
        if (!autoRepeat) {
            [[maybe_unused]] auto toggling = toggle(m_controller);
        }
    } else {
        const double delta = *action == PcYoutubeKey::forward ? kSeekStepSeconds : -kSeekStepSeconds;
        [[maybe_unused]] auto seeking = seekBy(m_controller, delta);
    }
    return true;
}

void PcYoutubeKeys::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event->key(), event->isAutoRepeat())) event->accept();
    else event->ignore();
}

} // namespace tarvo::youtube
