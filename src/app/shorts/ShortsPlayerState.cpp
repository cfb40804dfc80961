/*
 * Runs a list of clips through one player made in the constructor. Keys, wheel turns and taps end
 * in step() or toggle(), which update the shown state at once and send the player its command
 * without waiting for it. What the player reports comes back through playerStateChanged(), which
 * corrects the playing flag or starts an ended clip over. A step blocks that restart for
 * kSwitchMs, and once leave() has run, steps, toggles and player reports are ignored.
 */
#include "app/shorts/ShortsPlayerState.h"

#include "youtube_player/YoutubeHost.h"

#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace tarvo::app {

using youtube::PlayerState;

ShortsPlayerState::ShortsPlayerState(QList<ShortClip> clips, int startIndex, const VideoFactory& makeVideo,
                                     QObject* parent)
    : QObject(parent), m_clips(std::move(clips)) {
    if (m_clips.isEmpty()) return;
    // With 12 clips a start of 20 becomes 11 and -3 becomes 0. The empty check has to come first,
    // because std::clamp needs an upper bound that is not below the lower one.
    m_index = std::clamp(startIndex, 0, int(m_clips.size()) - 1);
    m_video = makeVideo(m_clips.at(m_index).id);
    if (m_video) m_video->onState([this](PlayerState state) { playerStateChanged(state); });
}

ShortsPlayerState::~ShortsPlayerState() { leave(); }

QString ShortsPlayerState::clipId() const { return m_clips.isEmpty() ? QString() : m_clips.at(m_index).id; }

QString ShortsPlayerState::channel() const { return m_clips.isEmpty() ? QString() : m_clips.at(m_index).channel; }

QString ShortsPlayerState::displayTitle() const {
    return m_clips.isEmpty() ? QString() : m_clips.at(m_index).displayTitle();
}

QString ShortsPlayerState::still() const {
    if (m_clips.isEmpty()) return {};
    // The clip record names the public host; the program's thumbnail host setting decides.
    QUrl url(m_clips.at(m_index).thumb());
    url.setHost(youtube::youtubeThumbnailHost());
    return url.toString();
}

QString ShortsPlayerState::position() const {
    return QStringLiteral("%1 / %2").arg(m_clips.isEmpty() ? 0 : m_index + 1).arg(m_clips.size());
}

QString ShortsPlayerState::hint() const { return m_index + 1 >= count() ? kHintLast : kHintMiddle; }

youtube::YoutubePlayerController* ShortsPlayerState::controller() const {
    return m_video ? m_video->controller() : nullptr;
}

QObject* ShortsPlayerState::controllerObject() const { return controller(); }

void ShortsPlayerState::step(int delta) {
    const int target = m_index + delta;
    if (m_left || target < 0 || target >= count()) return;
    m_index = target;
    // Index and flags all change before the first signal, so a handler of clipChanged sees the
    // complete new state. The old values tell whether a flag really changed: a second step during
    // the wait emits no further switchingChanged.
    const bool wasSwitching = std::exchange(m_switching, true);
    const bool wasPlaying = std::exchange(m_playing, true);
    if (m_video) {
        [[maybe_unused]] auto loading = m_video->load(m_clips.at(target).id);
    }
    // The wait runs from the latest step: an end reported by the clip being left must not
    // restart it while the next one loads.
    auto& clock = Clock::instance();
    // Steps at 0 ms and 600 ms end the switching at 1500 ms, not at 900 ms.
    if (m_switchTimer) clock.cancel(*m_switchTimer);
    m_switchTimer = clock.callLater(kSwitchMs, this, [this] {
        m_switchTimer.reset();
        m_switching = false;
        Q_EMIT switchingChanged();
    });
    Q_EMIT clipChanged();
    if (!wasSwitching) Q_EMIT switchingChanged();
    if (!wasPlaying) Q_EMIT playingChanged();
}

void ShortsPlayerState::toggle() {
    if (m_left) return;
    if (m_video) {
        // The command is picked from m_playing before the flag flips below; the other order would
        // send the opposite one.
        [[maybe_unused]] auto sending = m_playing ? m_video->pause() : m_video->play();
    }
    setPlaying(!m_playing);
}

bool ShortsPlayerState::handleKey(int key) {
    switch (key) {
    case Qt::Key_Down: step(+1); return true;
    case Qt::Key_Up: step(-1); return true;
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Space:
    case Qt::Key_MediaTogglePlayPause: toggle(); return true;
    // Claimed without any action, so the caller treats them as used.
    case Qt::Key_Left:
    case Qt::Key_Right: return true;
    default: return false;
    }
}

void ShortsPlayerState::wheel(int angleDeltaY) {
    if (angleDeltaY == 0) return;
    const qint64 now = Clock::instance().monotonicMs();
    const bool paused = !m_lastWheelMs || now - *m_lastWheelMs > kWheelPauseMs;
    // The stamp moves on turns that do not step, too, so events every 50 ms count as one spin
    // however long it lasts. A gap of exactly 250 ms still belongs to the spin, and the first
    // turn, with no stamp yet, steps.
    m_lastWheelMs = now;
    if (paused) step(angleDeltaY < 0 ? +1 : -1);
}

void ShortsPlayerState::leave() {
    // Raised before the player is closed, so a state reported during closing is ignored. The
    // destructor calls this again, which then returns here.
    if (std::exchange(m_left, true)) return;
    if (m_switchTimer) Clock::instance().cancel(*m_switchTimer);
    m_switchTimer.reset();
    if (m_video) m_video->close();
}

void ShortsPlayerState::playerStateChanged(PlayerState state) {
    if (m_left) return;
    if (state == PlayerState::ended && !m_switching && !m_restarting) {
        [[maybe_unused]] auto restarting = restart();
        return;
    }
    // Any state but `playing` shows as not playing, including an end that arrives while switching
    // or restarting.
    setPlaying(state == PlayerState::playing);
}

QCoro::Task<> ShortsPlayerState::restart() {
    if (!m_video) co_return;
    // The page's loop option repeats a single video only within a playlist: start it over here.
    QPointer<ShortsPlayerState> self(this);
    m_restarting = true;
    auto seeking = m_video->seekTo(0);
    co_await std::move(seeking);
    // The reel may be deleted during either wait, so `self` is tested before a member is read.
    // After leave() the flag stays set, which has no effect because reports are already ignored.
    if (!self || m_left) co_return;
    auto playing = m_video->play();
    co_await std::move(playing);
    if (!self) co_return;
    m_restarting = false;
}

void ShortsPlayerState::setPlaying(bool playing) {
    if (m_playing == playing) return;
    m_playing = playing;
    Q_EMIT playingChanged();
}

} // namespace tarvo::app
