// The player screen's keys and transport: zapping, play and pause, skipping and seeking,
// catch-up slices, the volume with its badge and the picture's aspect.

#include "features/player/FirstDone.h"
#include "features/player/PlayerScreenState.h"

#include "core/WindowBridge.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Log.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

using tarvo::player::PcVolume;

namespace {

// Calling an empty std::function throws, so a seam that was not installed answers with the
// fallback instead.
template <typename T>
T ask(const std::function<T()>& seam, T fallback) {
    return seam ? seam() : fallback;
}

void run(const std::function<void()>& seam) {
    if (seam) seam();
}

} // namespace

// The key router's actions on one screen.
class ScreenKeyActions final : public PlayerKeyActions {
public:
    explicit ScreenKeyActions(PlayerScreenState& screen) : m_screen(screen) {}
    void zapNext() override { m_screen.zapNext(); }
    void zapPrev() override { m_screen.zapPrev(); }
    void togglePlayPause() override { m_screen.togglePlayPause(); }
    void skip(int seconds) override { m_screen.skip(seconds); }
    void setVolume(PcVolume volume) override { m_screen.setVolume(volume); }
    // An installed seam replaces the desktop window's own toggle; the two never both run for one
    // key.
    void toggleFullscreen() override {
        if (m_screen.m_seams.toggleFullscreen) {
            m_screen.m_seams.toggleFullscreen();
        } else {
            auto toggling = DesktopWindow::toggleFullscreen(u"player key"_s);
        }
    }
    void showControls() override { run(m_screen.m_seams.showControls); }
    void showControlsOnLiveRow() override { run(m_screen.m_seams.showControlsOnLiveRow); }
    void scheduleHide() override { run(m_screen.m_seams.scheduleHide); }
    void openLiveGuide() override { run(m_screen.m_seams.openLiveGuide); }
    void upNextPlayNow() override { run(m_screen.m_seams.upNextPlayNow); }
    void upNextDismiss() override { run(m_screen.m_seams.upNextDismiss); }
    void setUpNextFocus(int focus) override {
        if (m_screen.m_seams.setUpNextFocus) m_screen.m_seams.setUpNextFocus(focus);
    }
    void guideKey(const PlayerKey& key) override {
        if (m_screen.m_seams.guideKey) m_screen.m_seams.guideKey(key);
    }

private:
    PlayerScreenState& m_screen;
};

// ---- keys -----------------------------------------------------------------------------------------

bool PlayerScreenState::handleKey(int key, int modifiers, bool autoRepeat, bool surfaceFocus, bool playPauseFocus) {
    // False tells the caller that the key was not handled here.
    if (!shown()) return false;
    const Seams& s = m_seams;
    // The router decides on this one snapshot of the screen. Seams that are not installed read as
    // closed or hidden, the up-next focus as -1, and a missing zap list as 0 channels.
    PlayerKeyView view{
        .kind = m_playable.kind(),
        .seekable = seekable(),
        .zapChannels = m_zap ? int(m_zap->items().size()) : 0,
        .guideOpen = ask(s.guideOpen, false),
        .errorShown = hasError(),
        .upNextVisible = ask(s.upNextVisible, false),
        .upNextFocus = ask(s.upNextFocus, -1),
        .casting = ask(s.casting, false),
        .controlsVisible = ask(s.controlsVisible, false),
        .modalOpen = ask(s.modalOpen, false),
        .surfaceFocus = surfaceFocus,
        .playPauseFocus = playPauseFocus,
    };
    // Lives on the stack for this one key, so the router must not keep a reference to it after
    // returning.
    ScreenKeyActions actions(*this);
    return routePlayerKey({key, Qt::KeyboardModifiers(modifiers), autoRepeat ? KeyPhase::repeat : KeyPhase::down}, view,
                          actions);
}

void PlayerScreenState::keepControls() { run(m_seams.keepControls); }

void PlayerScreenState::snack(const QString& text) { m_controls->snack(text); }

// ---- zapping --------------------------------------------------------------------------------------

ZapCoalescer::Hooks PlayerScreenState::zapHooks() {
    return {
        .running = [this] { return shown() && !m_exiting; },
        .context = [this] { return m_zap; },
        .moveTo =
            [this](playback::LiveZapContext next, bool keepUi) {
                // The playable is taken from the new context before that context is moved into
                // m_zap; the other way round would read a moved-from object. Item and zap list
                // change together, before changed() is emitted.
                m_playable = next.current();
                m_zap = std::move(next);
                if (keepUi) keepControls();
                Q_EMIT changed();
            },
        .open = [this] { return openCurrent(); },
    };
}

QCoro::Task<> PlayerScreenState::zapTo(qsizetype index, bool keepUi) {
    // Repeated here although the coalescer's hooks check most of it too, so a refused zap never
    // reaches the coalescer.
    if (!m_zap || !shown() || m_exiting) co_return;
    // The recording holds the line to this channel.
    if (m_seams.recordingChannel && m_seams.recordingChannel(m_playable)) co_return;
    auto zapping = m_zapper.zapTo(index, keepUi);
    co_await zapping;
}

void PlayerScreenState::zapNext() {
    if (m_zap) auto zapping = zapTo(m_zap->index() + 1);
}

void PlayerScreenState::zapPrev() {
    // On the first channel this passes -1, and zapNext passes the list's size on the last one;
    // what happens at the ends is left to the coalescer.
    if (m_zap) auto zapping = zapTo(m_zap->index() - 1);
}

void PlayerScreenState::onVerticalDrag(double velocity) {
    // Screen coordinates grow downwards, so a negative velocity is an upward swipe and goes to the
    // next channel. A drag at or below the threshold in either direction does nothing.
    if (velocity < -kSwipeVelocity) {
        zapNext();
    } else if (velocity > kSwipeVelocity) {
        zapPrev();
    }
}

// ---- play, pause and seeking ------------------------------------------------------------------------

qint64 PlayerScreenState::effectiveDurationMs() const { return barLengthMs(m_engine ? m_engine->durationMs() : 0); }

qint64 PlayerScreenState::viewerPositionMs() const {
    const qint64 engineMs = m_engine ? m_engine->positionMs() : 0;
    // The engine counts from the start of the open slice, so the slice's offset is added: a base
    // of 600,000 ms and an engine position of 15,000 give 615,000 in the programme.
    return m_playable.catchup() ? m_catchupBaseMs + engineMs : engineMs;
}

void PlayerScreenState::togglePlayPause() {
    if (!shown() || m_exiting) return;
    keepControls();
    // Live has no pause here: the key opens the channel again, whether or not it is playing.
    if (isLive()) {
        auto reopening = openCurrent();
        return;
    }
    if (!m_engine->isPlaying()) {
        auto playing = m_engine->play();
        return;
    }
    auto pausing = m_engine->pause();
    // Only pausing records the history from here; resuming returns earlier.
    m_reporting->maybeRecordHistory(true);
}

void PlayerScreenState::skip(int seconds) {
    if (!shown() || !seekable()) return;
    keepControls();
    const qint64 stepMs = qint64(seconds) * 1000;
    if (m_playable.catchup()) {
        // Steps add up on a seek that is still pending. With the viewer at 600 s and a pending
        // target of 630 s, another +30 aims at 660 s; counting from the viewer's position would
        // lose the first step.
        seekCatchup(m_catchupSeeker.pendingMs().value_or(viewerPositionMs()) + stepMs);
        return;
    }
    // Clamped to the item: 5 s in, a skip of -10 lands on 0. The upper bound applies only when the
    // length is known, since clamping to a length of 0 would send every skip to the start.
    qint64 target = std::max<qint64>(0, viewerPositionMs() + stepMs);
    const qint64 length = effectiveDurationMs();
    if (length > 0) target = std::min(target, length);
    auto seeking = m_engine->seek(target);
}

// The position is on the viewer's timeline, for catch-up the whole programme rather than the open
// slice, so it goes to seekCatchup without being converted.
void PlayerScreenState::seekTo(qint64 positionMs) {
    if (!shown() || m_exiting || !seekable()) return;
    keepControls();
    if (m_playable.catchup()) {
        seekCatchup(positionMs);
        return;
    }
    auto seeking = m_engine->seek(std::max<qint64>(positionMs, 0));
}

// ---- catch-up slices --------------------------------------------------------------------------------

void PlayerScreenState::seekCatchup(qint64 positionMs) {
    if (!m_playable.catchup()) return;
    m_catchupSeeker.seek(*m_playable.catchup(), positionMs);
}

// Returns the position the engine still has to start from. After a reslice the stream itself
// begins at the wanted point, so that is 0 and the base carries the offset; otherwise nothing
// changes and startMs comes back.
qint64 PlayerScreenState::resliceAtOpen(qint64 startMs) {
    auto resliced = resliceCatchup(m_playable, m_catchupBaseMs, startMs);
    if (!resliced) return startMs;
    m_playable = std::move(resliced->playable);
    m_catchupBaseMs = resliced->baseMs;
    return 0;
}

QCoro::Task<> PlayerScreenState::openCatchupSlice(playback::CatchupSlice slice) {
    if (!shown()) co_return;
    auto moved = playableAtSlice(m_playable, slice);
    if (!moved) {
        // The seeker is finished on this way out as well, since no open follows that would do it.
        m_catchupSeeker.finish();
        co_return;
    }
    // The screen can be destroyed during the wait below, so members may be touched afterwards only
    // once this pointer has been checked.
    QPointer<PlayerScreenState> self(this);
    m_playable = std::move(*moved);
    // Must change together with the playable: viewerPositionMs adds this base to the engine's
    // position, and an old base would show the wrong place in the programme.
    m_catchupBaseMs = slice.offsetMs();
    m_sawFirstFrame = false;
    // A retry still waiting for the stream left behind stops.
    ++m_openGeneration;
    m_catchupSeeker.opening();

    QList<tarvo::player::SubtitleSource> subtitles;
    for (const auto& file : m_playable.subtitles()) subtitles.append({file.url, file.language});
    // Shared by the open and the timer, and whichever ends first resumes the coroutine. Shared
    // ownership keeps it valid for the one that comes later, even when this coroutine has already
    // ended.
    auto limit = std::make_shared<FirstDone>();
    // The start position passed is 0 because the slice already begins at the point sought.
    auto watching = finishWhenDone(
        m_engine->open(m_playable.url(), m_playable.headers(), m_playable.uaFallback(), 0, subtitles), limit);
    // A slow open is left to the engine's own error reporting.
    const Clock::TimerId timer = Clock::instance().callLater(kCatchupOpenLimitMs, this, [limit] { limit->finish(); });
    FirstDone::Awaiter opened{limit};
    co_await opened;
    if (!self) co_return;
    // Cancelled after the check on self; if the timer fired first, there is nothing left to stop.
    Clock::instance().cancel(timer);
    if (shown()) m_catchupSeeker.finish();
    // Rethrown last, so a failed open has cancelled the timer and finished the seeker before the
    // caller sees the error. When the time limit ends the wait with no failure recorded, the
    // coroutine returns normally.
    if (limit->failure) std::rethrow_exception(limit->failure);
}

// ---- volume and picture ----------------------------------------------------------------------------

void PlayerScreenState::applyVolume() {
    if (!m_engine) return;
    // Engine and level are parameters, not captures: the lambda object is gone after this
    // statement, while parameters are copied into the coroutine's frame and survive the wait.
    // Nobody awaits the task, so errors are caught and logged inside it.
    [](PlayerEngine* engine, double level) -> QCoro::Task<> {
        try {
            auto setting = engine->setVolume(level);
            co_await setting;
        } catch (...) {
            log::caught(u"player volume");
        }
    }(m_engine.get(), double(PcVolume::session().effectiveLevel()));
}

void PlayerScreenState::setVolume(PcVolume volume) {
    if (!shown()) return;
    // The session level is stored first because applyVolume reads it back from there, as does the
    // badge.
    PcVolume::setSession(volume);
    applyVolume();
    // Drops the previous countdown, so with quick repeated changes the badge stays for the full
    // time after the last one.
    cancel(m_volumeBadgeTimer);
    m_volumeBadgeVisible = true;
    Q_EMIT changed();
    m_volumeBadgeTimer = Clock::instance().callLater(kVolumeBadgeMs, this, [this] {
        m_volumeBadgeTimer = 0;
        if (!shown()) return;
        m_volumeBadgeVisible = false;
        Q_EMIT changed();
    });
}

int PlayerScreenState::volumeBadgeLevel() const { return PcVolume::session().effectiveLevel(); }

namespace {
// Each mode's name and the video view's fit for it, in the order of the modes.
struct AspectNames {
    const char* name;
    const char* fit;
};
// Indexed by the AspectMode value, so a new mode needs its row at the same place. "fill" appears
// in both columns with different meanings: the mode "fill" uses the fit "cover", and the mode
// "stretch" uses the fit "fill".
constexpr AspectNames kAspects[] = {{"fit", "contain"}, {"fill", "cover"}, {"stretch", "fill"}};
} // namespace

QString PlayerScreenState::aspectName() const { return QLatin1String(kAspects[int(m_aspect)].name); }

QString PlayerScreenState::videoFit() const { return QLatin1String(kAspects[int(m_aspect)].fit); }

void PlayerScreenState::cycleAspect() {
    if (!shown()) return;
    // Wraps by the table's size: after index 2 comes (2 + 1) % 3 = 0.
    m_aspect = AspectMode((int(m_aspect) + 1) % int(std::size(kAspects)));
    Q_EMIT changed();
    const auto& tr = i18n::LocaleController::instance();
    // The name is read after the change, so the message shows the new mode; "fill" looks up the
    // text "aspect_fill".
    snack(tr.tr(u"aspect_prefix"_s) + u": "_s + tr.tr(u"aspect_"_s + aspectName()));
}

void PlayerScreenState::onPip() {
    // The desktop has no picture-in-picture.
    snack(i18n::LocaleController::instance().tr(u"pip_unavailable"_s));
}

} // namespace tarvo::features::player
