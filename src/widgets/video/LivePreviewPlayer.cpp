/*
 * Drives a preview engine through timers and coroutines. start makes the engine and launches
 * runStart, which asks about the line, waits for the decoder barrier, lets the view attach and
 * then opens the stream. After that, engine signals and timers decide: a first picture leads to
 * claiming the line, an early failure to the reopen ladder, a stall to checkFreeze, a busy line to
 * stepAside. start and teardown both raise m_generation; code resuming from a wait compares it or
 * rechecks the state, since player, engine or address may have changed meanwhile. The line note
 * and the active engine slot are shared by the whole process.
 */
#include "widgets/video/LivePreviewPlayer.h"

#include "core/AsyncWait.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "player/DecoderBarrier.h"
#include "player/MediaKitEngine.h"
#include "state/prefs/PrefHolders.h"

#include <QUrl>

#include <algorithm>
#include <exception>
#include <utility>

namespace tarvo::ui {

namespace {

constexpr qint64 kLineNoteValidMs = 5'000;
constexpr qint64 kAfterRecordingMs = 2'000;
const auto kTag = u"PREVIEW";

// The address is kept with the time so that a note made for one channel cannot let another one
// skip its line check. The time is monotonic, so changes to the wall clock do not affect its age.
struct LineNote {
    QString address;
    qint64 atMs{0};
};
// A single slot for the process: a newer note replaces the older one, whatever its address.
std::optional<LineNote>& lineNote() {
    static std::optional<LineNote> note;
    return note;
}

// A QPointer, so the slot reads as null once the engine is deleted, even if nobody cleared it.
QPointer<player::PlayerEngine>& activeEngineSlot() {
    static QPointer<player::PlayerEngine> engine;
    return engine;
}

// An empty m_blockerName means "not blocked" to the reopen and freeze code, so a holder without a
// name gets a general one here.
QString blockerOrDefault(const QString& watcher) {
    return watcher.isEmpty() ? i18n::trKey(QStringLiteral("another_device")) : watcher;
}

// Engine calls whose failures the preview ignores.
QCoro::Task<> ignoringFailure(QCoro::Task<> task) {
    return runDetached(std::move(task), QStringLiteral("preview engine call"));
}

// Disposes an engine the player let go of; the decoder barrier is stamped once it is gone.
QCoro::Task<> disposeEngine(player::PlayerEngine* engine) {
    // The caller has given up ownership, so the engine is deleted here. Deletion follows the
    // disposal even if that fails, as its failure is swallowed. No player member is touched, which
    // lets this finish after the player is destroyed.
    auto disposing = ignoringFailure(engine->dispose());
    co_await std::move(disposing);
    engine->deleteLater();
    player::markDecoderDisposed();
}

} // namespace

bool isLoopbackStreamUrl(const QString& address) {
    if (address.isEmpty()) return false;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString host = url.host();
    return host == u"127.0.0.1" || host == u"localhost" || host == u"::1";
}

void noteLineAnsweredFree(const QString& address) { lineNote() = LineNote{address, Clock::instance().monotonicMs()}; }

bool takeLineAnsweredFree(const QString& address) {
    auto& note = lineNote();
    if (!note || note->address != address) return false;
    const qint64 age = Clock::instance().monotonicMs() - note->atMs;
    // A note with the right address is used up even when it is too old: at an age of 5000 ms the
    // result is true, at 5001 ms false, and in both cases the next call finds nothing.
    note.reset();
    return age >= 0 && age <= kLineNoteValidMs;
}

// Compares by rowId, so list order and newly started recordings do not matter: going from ids {1,
// 2} to {2, 3} is true because 1 is gone, going from {1} to {1, 2} is false.
bool pcARecordingEnded(const std::optional<QList<state::ActiveRecording>>& previous,
                       const QList<state::ActiveRecording>& next) {
    if (!previous) return false;
    return std::any_of(previous->begin(), previous->end(), [&](const state::ActiveRecording& gone) {
        return std::none_of(next.begin(), next.end(),
                            [&](const state::ActiveRecording& r) { return r.rowId == gone.rowId; });
    });
}

player::PlayerEngine* activeLivePreviewEngine() { return activeEngineSlot().data(); }

LivePreviewPlayer::LivePreviewPlayer(EngineFactory makeEngine, state::PlayerServices* services,
                                     LastInteraction lastInteraction, QObject* parent)
    : QObject(parent), m_makeEngine(std::move(makeEngine)), m_services(services),
      m_lastInteraction(std::move(lastInteraction)) {}

LivePreviewPlayer::~LivePreviewPlayer() {
    // Together with releaseLine, which cancels the claim and stamp timers, this stops all five
    // timers and the pending reopen before the members go away.
    m_reopens.cancelWait();
    for (Timer* t : {&m_startTimer, &m_freezeTimer, &m_lineTakenTimer}) cancel(*t);
    releaseLine();
    auto gone = teardown(); // not waited for: the engine finishes its disposal on its own
    (void)gone;
}

void LivePreviewPlayer::setConfig(LivePreviewConfig config) {
    // With the same address the new config is stored without touching the stream, so changed
    // headers or a new title do not cause a reload; just a changed mute flag is passed on to the
    // engine.
    if (m_configured && config.streamUrl == m_config.streamUrl) {
        const bool mutedChanged = config.muted != m_config.muted;
        m_config = std::move(config);
        if (mutedChanged) setMuted(m_config.muted);
        return;
    }
    const bool restart = m_configured;
    m_config = std::move(config);
    m_configured = true;
    // Must come after m_config is replaced, because policy() judges the address stored there.
    m_reopens.setPolicy(policy());
    if (restart) {
        cancel(m_startTimer);
        releaseLine();
        cancel(m_lineTakenTimer);
        cancel(m_freezeTimer);
        m_reopens.reset();
        m_ready = m_failed = m_retryOffered = m_attached = false;
        m_blockerName.clear();
        m_blockingRecording.clear();
        // A QCoro task runs at once up to its first wait, so m_engine is already empty when
        // start() below fills it again; the old engine's disposal goes on in parallel.
        auto gone = teardown();
        (void)gone;
    }
    start();
}

void LivePreviewPlayer::setMuted(bool muted) {
    // Stored even without an engine: start and the first picture both set the volume from this
    // flag.
    m_config.muted = muted;
    if (m_engine) ignoringFailure(m_engine->setVolume(muted ? 0 : 100));
}

// Leaves m_ready alone and emits nothing; the callers announce the change themselves.
void LivePreviewPlayer::clearBlock() {
    m_blockerName.clear();
    m_blockingRecording.clear();
    m_failed = false;
    m_retryOffered = false;
}

void LivePreviewPlayer::start() {
    clearBlock();
    // Raised before runStart gets the number, so an earlier runStart still waiting finds a
    // different value and ends.
    ++m_generation;
    m_engine = m_makeEngine();
    player::PlayerEngine* engine = m_engine.get();
    activeEngineSlot() = engine;
    ignoringFailure(engine->setVolume(m_config.muted ? 0 : 100));
    connect(engine, &player::PlayerEngine::stateChanged, this, [this] { onTick(); });
    connect(engine, &player::PlayerEngine::errorItem, this,
            [this](const std::optional<player::PlayerError>& error) { onError(error); });
    armTimers();
    Q_EMIT changed();
    runStart(m_generation);
}

// Gives a Timer at most one pending callback, since arming it again cancels the earlier one. The
// callback holds the Timer by reference, so it has to be a member that lives as long as the
// player.
void LivePreviewPlayer::arm(Timer& timer, qint64 ms, std::function<void()> fn) {
    cancel(timer);
    timer.id = Clock::instance().callLater(ms, this, [&timer, fn = std::move(fn)] {
        // Cleared before fn runs, so that fn can arm the same timer again without cancelling an id
        // that has already fired.
        timer.id = 0;
        fn();
    });
}

void LivePreviewPlayer::cancel(Timer& timer) {
    if (timer.pending()) Clock::instance().cancel(timer.id);
    timer.id = 0;
}

void LivePreviewPlayer::armRepeating(Timer& timer, qint64 ms, void (LivePreviewPlayer::*step)()) {
    arm(timer, ms, [this, &timer, ms, step] {
        // The next round is armed before the step runs, so a step can end the repetition by
        // cancelling its own timer, as claimTick does. In the other order the timer would be armed
        // again after that cancel.
        armRepeating(timer, ms, step);
        (this->*step)();
    });
}

const player::RecoveryPolicy& LivePreviewPlayer::policy() const {
    return player::RecoveryPolicy::preview(isLoopbackStreamUrl(m_config.streamUrl));
}

// Runs twice for a normal start: in start, and again in runStart after the open, so that the
// first-picture limit counts from the open and not from the line question or the decoder wait
// before it.
void LivePreviewPlayer::armTimers() {
    arm(m_startTimer, policy().firstPictureMs, [this] {
        if (!m_ready) failWithoutPicture();
    });
    m_hardReloads = 0;
    m_lastHardReloadMs.reset();
    armRepeating(m_freezeTimer, policy().freezeCheckMs, &LivePreviewPlayer::freezeTick);
    // Left alone when already pending, so the second call does not push the line check further
    // back.
    if (!m_lineTakenTimer.pending())
        armRepeating(m_lineTakenTimer, m_config.hero ? kLineTakenHeroMs : kLineTakenTabMs,
                     &LivePreviewPlayer::lineTakenTick);
}

// An empty result means "go ahead" and covers a free line, a failed question and one that
// outlasted the limit. Without a limit the caller may wait as long as the service takes, so
// periodic callers must recheck their state afterwards.
QCoro::Task<std::optional<state::LineBusy>> LivePreviewPlayer::askLine(bool recovering, std::optional<qint64> limitMs) {
    auto answer = std::make_shared<std::optional<state::LineBusy>>();
    state::PlayerServices* services = m_services;
    const QString playlistId = m_config.playlistId.value_or(QString());
    auto ask = [services, playlistId, recovering, answer]() -> QCoro::Task<> {
        try {
            auto asking = services->lineBusy(playlistId, recovering);
            *answer = co_await std::move(asking);
        } catch (...) {
            log::caught(u"preview line check"); // an unanswered line counts as free
        }
    };
    if (!limitMs) {
        auto asking = ask();
        co_await std::move(asking);
        std::optional<state::LineBusy> result = *answer;
        co_return result;
    }
    auto racing = finishWithin(ask, *limitMs);
    const bool inTime = co_await std::move(racing);
    std::optional<state::LineBusy> result = inTime ? *answer : std::nullopt;
    co_return result;
}

QCoro::Task<> LivePreviewPlayer::runStart(std::uint64_t generation) {
    const QPointer<LivePreviewPlayer> self(this);
    std::optional<state::LineBusy> busy;
    // The hero asks on every start and leaves the note untouched, as the left side of the
    // condition is decided first. The tab preview skips the question if a fresh note for its
    // address exists.
    if (m_config.hero || !takeLineAnsweredFree(m_config.streamUrl)) {
        auto asking = askLine(false, kLineAnswerLimitMs);
        busy = co_await std::move(asking);
        if (!self || generation != m_generation) co_return;
    }
    auto barrier = player::awaitDecoderRelease();
    co_await std::move(barrier);
    // The line question and the barrier are both waits in which the player may be destroyed,
    // restarted or stripped of its engine, hence the same kind of check after each.
    if (!self || generation != m_generation || !m_engine) co_return;

    // A recording on the line refuses either kind of preview; a mere watcher refuses the hero but
    // not the tab preview, which goes on to open.
    if (busy && (!busy->recording.isEmpty() || m_config.hero)) {
        refuse(*busy);
        co_return;
    }
    if (m_config.hero) {
        // The hero holds a lease while it plays; a refused one leaves it playing without.
        releaseLease();
        if (m_arbiter) m_lease = m_arbiter->acquire(state::LineUser::Preview, m_config.title);
    }
    // Announced before the open, so that the view can be built while the engine is still idle.
    m_attached = true;
    Q_EMIT changed();
    // The view gets one turn of the event loop to be built before the open.
    auto frame = sleepFor(0, this);
    co_await std::move(frame);
    if (!self || generation != m_generation || !m_engine || !m_attached) co_return;
    ignoringFailure(m_engine->open(m_config.streamUrl, m_config.headers, m_config.uaFallback));
    armTimers();
}

// Used before the stream was opened: the engine is stopped but kept, and m_failed stays false.
// With the three timers cancelled, no first-picture timeout can turn the refusal into a failure
// with reopens.
void LivePreviewPlayer::refuse(const state::LineBusy& busy) {
    cancel(m_startTimer);
    cancel(m_freezeTimer);
    cancel(m_lineTakenTimer);
    if (m_engine) ignoringFailure(m_engine->stop());
    m_blockerName = blockerOrDefault(busy.watcher);
    m_blockingRecording = busy.recording;
    Q_EMIT changed();
}

// Used once a preview is running: unlike refuse it gives up claim and lease and disposes the
// engine. m_failed makes later line checks return early, and the blocker name keeps the reopen
// ladder from taking the line back.
void LivePreviewPlayer::stepAside(const state::LineBusy& busy) {
    cancel(m_freezeTimer);
    cancel(m_lineTakenTimer);
    releaseLine();
    m_failed = true;
    m_blockerName = blockerOrDefault(busy.watcher);
    m_blockingRecording = busy.recording;
    m_attached = false;
    auto gone = teardown();
    (void)gone;
    Q_EMIT changed();
}

void LivePreviewPlayer::onTick() {
    // stateChanged fires for many reasons; m_ready makes the rest run once per start, at the first
    // rendered frame.
    if (!m_engine || m_ready || !m_engine->hasRenderedFirstFrame()) return;
    m_ready = true;
    m_failed = false;
    m_blockerName.clear();
    m_blockingRecording.clear();
    ignoringFailure(m_engine->setVolume(m_config.muted ? 0 : 100));
    // A picture ends the failure streak, so a later run of failures climbs the ladder from the
    // bottom.
    m_reopens.reset();
    startClaiming();
    Q_EMIT changed();
}

void LivePreviewPlayer::onError(const std::optional<player::PlayerError>& error) {
    if (!error || m_ready) return; // after the picture the freeze watchdog decides
    failWithoutPicture();
}

// Reached from an engine error or from the first-picture timeout. When both happen for one
// attempt, the second finds a reopen already waiting and schedules no other.
void LivePreviewPlayer::failWithoutPicture() {
    if (m_ready) return;
    m_failed = true;
    Q_EMIT changed();
    scheduleReopen();
}

void LivePreviewPlayer::scheduleReopen() {
    // The hero does not reopen by itself, and a blocked preview stays with its line card. A wait
    // in progress is kept, so repeated errors cannot use up several steps at once.
    if (m_config.hero || m_ready || !m_failed || !m_blockerName.isEmpty() || !m_blockingRecording.isEmpty() ||
        m_reopens.waiting())
        return;
    const QString reason = QStringLiteral("no picture, try %1").arg(m_reopens.step() + 1);
    if (!m_reopens.climb([this, reason] { reopen(m_config.streamUrl, reason); })) {
        log::line(kTag,
                  QStringLiteral("pc: no picture after %1 re-open(s) — keeping the placeholder").arg(m_reopens.step()));
    }
}

void LivePreviewPlayer::recordingsChanged(const std::optional<QList<state::ActiveRecording>>& previous,
                                          const QList<state::ActiveRecording>& next) {
    if (!pcARecordingEnded(previous, next) || m_config.hero || m_ready || !m_failed || !m_blockerName.isEmpty() ||
        !m_blockingRecording.isEmpty() || isLoopbackStreamUrl(m_config.streamUrl))
        return;
    // The ladder may already be used up, so it is reset first; the preview then has its full set
    // of reopens again after this one.
    m_reopens.reset();
    m_reopens.reopenAfter(kAfterRecordingMs,
                          [this] { reopen(m_config.streamUrl, QStringLiteral("a recording ended")); });
}

// Asked before and after the line question, since the address, the picture or the block may have
// changed in between.
bool LivePreviewPlayer::reopenIsStale(const QString& address) const {
    return address != m_config.streamUrl || m_ready || !m_failed || !m_blockerName.isEmpty() ||
           !m_blockingRecording.isEmpty();
}

QCoro::Task<> LivePreviewPlayer::reopen(QString address, QString reason) {
    const QPointer<LivePreviewPlayer> self(this);
    if (reopenIsStale(address)) co_return;
    if (!isLoopbackStreamUrl(address)) {
        auto asking = askLine(true, kLineAnswerLimitMs);
        const std::optional<state::LineBusy> busy = co_await std::move(asking);
        if (!self || reopenIsStale(address)) co_return;
        // Held without a new wait: the preview stays failed until something else, such as a
        // recording that ends, asks for a reopen.
        if (busy) {
            log::line(kTag, QStringLiteral("pc re-open (%1) held — the line is in use").arg(reason));
            co_return;
        }
    }
    log::line(kTag, QStringLiteral("pc re-open: %1").arg(reason));
    cancel(m_startTimer);
    m_failed = false;
    m_attached = false;
    auto gone = teardown();
    co_await std::move(gone);
    // An engine present here means that another start ran during the disposal; starting again
    // would replace it.
    if (!self || address != m_config.streamUrl || m_engine) co_return;
    start();
}

void LivePreviewPlayer::retry() {
    if (!m_retryOffered || !m_engine) return;
    log::line(kTag, QStringLiteral("pc re-open: retry after the freeze repair gave up"));
    // The claim goes with the old engine; the new one claims again after its own first picture.
    releaseLine();
    m_ready = false;
    m_attached = false;
    m_reopens.reset();
    auto gone = teardown();
    (void)gone;
    start();
}

// Reads m_engine without a check, so it may be called only while an engine exists; checkFreeze
// returns earlier without one.
bool LivePreviewPlayer::playIntent() const {
    // A preview is never paused by its viewer: anything but a stop or a pause is meant to move,
    // an end or a failure of the stream included (the freeze repair reloads it).
    const player::PlaybackPhase phase = m_engine->state().phase();
    return phase != player::PlaybackPhase::Idle && phase != player::PlaybackPhase::Paused;
}

void LivePreviewPlayer::freezeTick() {
    // A check can wait on the line service or a reload for longer than the tick interval, so ticks
    // that arrive meanwhile are dropped.
    if (m_freezeCheckRunning) return;
    checkFreeze();
}

QCoro::Task<> LivePreviewPlayer::checkFreeze() {
    if (!m_engine) co_return;
    const QPointer<LivePreviewPlayer> self(this);
    const std::uint64_t generation = m_generation;
    player::PlayerEngine* engine = m_engine.get();
    if (++m_checkCount % 10 == 0) {
        const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
        log::line(kTag, QStringLiteral("check: ready=%1 failed=%2 playing=%3 buffering=%4 stalledFor=%5s")
                            .arg(flag(m_ready), flag(m_failed), flag(engine->isPlaying()), flag(engine->isBuffering()))
                            .arg(engine->pictureStalledForMs().value_or(0) / 1000));
    }
    const bool blocked = !m_blockerName.isEmpty() || !m_blockingRecording.isEmpty();
    // A failure without a block passes on purpose: that is the state after the repair gave up, and
    // the frame comparison below can still lift it.
    if (!m_ready || (m_failed && blocked) || !playIntent()) co_return;

    // m_frameMark is the frame count at the last hard reload, so a different count means that the
    // picture moved since. This comes before the m_failed return, which lets a late recovery
    // withdraw the retry offer.
    if (m_hardReloads > 0 && engine->renderedFrames() != m_frameMark) {
        log::line(kTag, QStringLiteral("freeze: recovered — frames advanced to %1%2")
                            .arg(engine->renderedFrames())
                            .arg(m_failed ? QStringLiteral(" (clearing a stale failure)") : QString()));
        m_hardReloads = 0;
        m_frameMark = 0;
        m_failed = false;
        m_retryOffered = false;
        Q_EMIT changed();
    }
    if (m_failed) co_return;
    qint64 stall = engine->pictureStalledForMs().value_or(0);
    const player::RecoveryPolicy& rules = policy();
    // An ended stream will bring no more frames, so its stall is raised to the reload limit at
    // once instead of waiting for it to build up.
    if (engine->ended() && stall < rules.freezeReloadAfterMs) stall = rules.freezeReloadAfterMs;
    const qint64 now = Clock::instance().monotonicMs();

    // A stall can mean that someone else took the line, and a reload would then fight over it, so
    // the line is asked first. The question waits for 4 s of stall and is repeated at the earliest
    // 7 s after the last one.
    if (stall >= kStallLineCheckMs &&
        (!m_lastFreezeLineCheckMs || now - *m_lastFreezeLineCheckMs >= kLineCheckSpacingMs)) {
        m_lastFreezeLineCheckMs = now;
        m_freezeCheckRunning = true;
        auto asking = askLine(false, std::nullopt);
        const std::optional<state::LineBusy> busy = co_await std::move(asking);
        if (!self) co_return;
        // Cleared before the generation is compared; otherwise a restart during the wait would
        // leave the new engine's checks switched off.
        m_freezeCheckRunning = false;
        // Also protects the raw engine pointer used below: teardown raises the generation, so an
        // equal value means it is still the same engine.
        if (generation != m_generation) co_return;
        if (busy) {
            stepAside(*busy);
            co_return;
        }
    }
    if (stall >= rules.freezeReloadAfterMs) {
        // The clock is read again because the line question may have taken a while.
        const qint64 at = Clock::instance().monotonicMs();
        if (m_lastHardReloadMs && at - *m_lastHardReloadMs < rules.freezeReloadSpacingMs) co_return;
        // With a limit of 3, for instance, three reloads are made and the next stall past the
        // spacing ends in the retry offer.
        if (m_hardReloads >= rules.freezeReloads) {
            // The repair gave up: the card offers a retry rather than staying failed until the
            // channel changes.
            m_failed = true;
            m_retryOffered = true;
            Q_EMIT changed();
            co_return;
        }
        ++m_hardReloads;
        m_lastHardReloadMs = at;
        m_frameMark = engine->renderedFrames();
        log::line(kTag, QStringLiteral("freeze: picture stuck %1s%2 — HARD reload %3/%4")
                            .arg(stall / 1000)
                            .arg(engine->ended() ? QStringLiteral(" (the source ENDED the stream)") : QString())
                            .arg(m_hardReloads)
                            .arg(rules.freezeReloads));
        m_freezeCheckRunning = true;
        try {
            auto reloading = engine->reloadLive(true);
            co_await std::move(reloading);
        } catch (...) {
            log::caught(u"preview hard reload");
        }
        // The player may have been destroyed during the reload, and the flag would then be gone
        // with it.
        if (self) m_freezeCheckRunning = false;
    } else if (m_hardReloads == 0) {
        m_frameMark = 0;
    }
}

void LivePreviewPlayer::lineTakenTick() {
    if (!m_failed) checkLineTaken();
}

QCoro::Task<> LivePreviewPlayer::checkLineTaken() {
    const QPointer<LivePreviewPlayer> self(this);
    auto asking = askLine(false, std::nullopt);
    const std::optional<state::LineBusy> busy = co_await std::move(asking);
    // m_failed is read again after the wait, as the freeze check may have stepped aside in the
    // meantime.
    if (!self || m_failed || !busy) co_return;
    stepAside(*busy);
}

void LivePreviewPlayer::startClaiming() { armRepeating(m_claimTimer, kClaimCheckMs, &LivePreviewPlayer::claimTick); }

void LivePreviewPlayer::claimTick() {
    if (m_failed || m_claimed) return;
    const qint64 now = Clock::instance().nowMs();
    // Without an interaction source, or with one that has no event yet, the idle time is 0 and the
    // claim goes through.
    const qint64 idleMs = m_lastInteraction ? now - m_lastInteraction().value_or(now) : 0;
    // The timer keeps running after a skip, so the line is claimed on a later tick once the user
    // is back. With the last event 95 s ago the claim is skipped, with 40 s it is made.
    if (idleMs > kClaimIdleMs) {
        log::line(u"CLAIM", QStringLiteral("skipped — idle %1s (auto-resume)").arg(idleMs / 1000));
        return;
    }
    m_claimed = true;
    cancel(m_claimTimer);
    log::line(u"CLAIM", QStringLiteral("line — \"%1\"").arg(m_config.title));
    // Stamped at once and then every 45 s, so the entry's time stays recent while the claim holds.
    stamp();
    armRepeating(m_stampTimer, kStampMs, &LivePreviewPlayer::stamp);
}

void LivePreviewPlayer::stamp() {
    if (!m_claimed) return;
    // Takes title and playlist from the current config, so a title changed without a restart shows
    // up with the next stamp.
    m_services->setNowWatching(state::NowWatching{m_config.title, Clock::instance().nowMs(), m_config.playlistId});
}

void LivePreviewPlayer::releaseLease() {
    if (!m_lease) return;
    m_lease->release();
    m_lease.reset();
}

void LivePreviewPlayer::releaseLine() {
    cancel(m_claimTimer);
    cancel(m_stampTimer);
    releaseLease();
    // The lease is released either way, but the now-watching entry is cleared only by a player
    // that set it, so an unclaimed preview does not wipe one it did not write.
    if (!m_claimed) return;
    m_claimed = false;
    m_services->setNowWatching(std::nullopt);
}

void LivePreviewPlayer::watchHere() {
    if (m_blockingRecording.isEmpty()) return;
    takeLineFromRecording();
}

void LivePreviewPlayer::dontWatch() {
    if (m_blockingRecording.isEmpty()) return;
    // The blocker name stays, so the preview still counts as blocked and does not reopen.
    m_blockingRecording.clear();
    Q_EMIT changed();
}

QCoro::Task<> LivePreviewPlayer::takeLineFromRecording() {
    const QPointer<LivePreviewPlayer> self(this);
    clearBlock();
    Q_EMIT changed();
    // Copied out of the player, because the calls below go on even if the player is destroyed
    // during one of the waits.
    state::PlayerServices* services = m_services;
    const QString playlistId = m_config.playlistId.value_or(QString());
    // The three requests have separate handlers, so a failed one is logged and the next still
    // runs; ordered then stays 0 and clear stays false.
    try {
        auto switching = services->switchRequest();
        co_await std::move(switching);
    } catch (...) {
        log::caught(u"preview switch request");
    }
    int ordered = 0;
    try {
        auto stopping = services->stopOtherRecordings();
        ordered = co_await std::move(stopping);
    } catch (...) {
        log::caught(u"preview stop other recordings");
    }
    log::line(u"TAKEOVER:", QStringLiteral("ordered %1 recorder(s) to stop").arg(ordered));
    bool clear = false;
    try {
        auto waiting = services->waitForRecordersToStop(playlistId);
        clear = co_await std::move(waiting);
    } catch (...) {
        log::caught(u"preview wait for recorders");
    }
    log::line(u"TAKEOVER:", QStringLiteral("line clear=%1").arg(clear ? u"true" : u"false"));
    if (!self) co_return;
    // The player does not restart itself: its host decides what comes next.
    if (const auto after = m_config.afterTakeover) after();
}

QCoro::Task<> LivePreviewPlayer::teardown() {
    // Taken out first, so m_engine is empty before any wait and a second teardown finds nothing to
    // dispose.
    std::unique_ptr<player::PlayerEngine> engine = std::move(m_engine);
    ++m_generation;
    if (!engine) co_return;
    // Another preview may have started since and own the slot, so it is cleared only if it still
    // points at this engine.
    if (activeEngineSlot() == engine.get()) activeEngineSlot() = nullptr;
    // Signals sent during disposal must not reach the player, which may already have a new engine
    // or be gone.
    disconnect(engine.get(), nullptr, this, nullptr);
    auto disposing = disposeEngine(engine.release());
    co_await std::move(disposing);
}

LivePreviewPlayer::EngineFactory LivePreviewPlayer::desktopLiveEngine(state::Container* container) {
    // The setting is read each time an engine is made, so a change takes effect with the next
    // start. The container is held as a plain pointer and must outlive the factory.
    return [container]() -> std::unique_ptr<player::PlayerEngine> {
        player::MediaKitFlags flags;
        flags.isLive = true;
        flags.desktop = true;
        flags.viewComing = true;
        flags.hwdec = container->read(state::hardwareDecodingProvider).state() ? QStringLiteral("auto-safe")
                                                                               : QStringLiteral("no");
        return std::make_unique<player::MediaKitEngine>(flags);
    };
}

} // namespace tarvo::ui
