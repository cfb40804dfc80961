/*
 * Follows one open of a title and passes what happens to it on to the services. onOpen must come
 * first, as it resets the history throttle and the health marks that the later calls consult;
 * onPlaying then runs per tick, and saveOnLeave forces a last write. History writes are coroutines
 * that may finish after this object has gone, so they read the request and the engine before their
 * first wait.
 */
#include "features/player/PlayerReporting.h"

#include "state/health/StreamHealth.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "features/player/PlayerRecovery.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

bool HistoryThrottle::shouldSave(qint64 positionSeconds, bool force) {
    const qint64 last = m_lastSaved.value_or(0);
    // Nothing saved yet counts as 0. Unforced calls at 4, 10, 19, 20 and 5 seconds save at 10, 20
    // and 5, the last being a step back. A forced call saves even at 0 the first time, but not the
    // same second twice.
    const bool save = force ? (!m_lastSaved || positionSeconds != last)
                            : (positionSeconds - last >= kStepSeconds || positionSeconds < last);
    // Moved on when the write is decided, not when it is done, so ticks during a slow write don't
    // start another for the same position.
    if (save) m_lastSaved = positionSeconds;
    return save;
}

PlayerReporting::PlayerReporting(state::PlayerServices* services, Host host, QObject* parent)
    : QObject(parent), m_services(services), m_host(std::move(host)) {}

void PlayerReporting::onOpen() {
    const playback::Playable& p = m_host.playable();
    // A mark left by the previous open, say 2,400, would make second 3 of the new one look like a
    // step back and save it at once.
    m_historyThrottle.reset();
    if (!p.isAdult() && p.kind() == playback::PlayKind::Vod && !p.title().trimmed().isEmpty()) {
        m_services->reportTrendingPlay(p.title().trimmed());
    }
    stampPresence();
    // A channel has no position to follow, so its single entry is written here, past the throttle.
    // A QCoro task starts at once and runs on after its handle is destroyed.
    if (p.kind() == playback::PlayKind::Live && p.contentId() && p.playlistId()) auto liveView = writeHistory(0);
    m_healthFailureRecorded = m_healthSuccessRecorded = false;
}

void PlayerReporting::onPlaying() {
    maybeRecordHistory(false);
    tarvo::player::PlayerEngine* engine = m_host.engine();
    const qint64 now = Clock::instance().nowMs();
    // stampPresence renews the time compared here, which spaces the restamps. clearPresence leaves
    // that time set, so without the exiting() test a late tick would bring the presence back.
    if (engine && engine->isPlaying() && !m_host.exiting() && m_presenceSinceMs &&
        now - *m_presenceSinceMs > kPresenceRestampMs) {
        stampPresence();
    }
}

void PlayerReporting::saveOnLeave() {
    tarvo::player::PlayerEngine* engine = m_host.engine();
    // Below 1,000 ms the position in whole seconds would be 0, so nothing is saved. A live channel
    // was written on opening and only needs the push.
    if (m_host.playable().tracksHistory() && engine && engine->positionMs() >= 1000) {
        maybeRecordHistory(true);
    } else if (m_host.playable().kind() == playback::PlayKind::Live) {
        m_services->pushHistory(true);
    }
}

void PlayerReporting::filmEnded(qint64 lengthMs, bool farTooEarly) {
    const playback::Playable& p = m_host.playable();
    const QString contentId = p.contentId().value_or(QString());
    const QString playlistId = p.playlistId().value_or(QString());
    // A length of 0 is unknown rather than short and does not count.
    if (lengthMs > 0 && lengthMs <= 15'000) m_services->recordProviderStub(contentId, playlistId);
    if (farTooEarly) m_services->recordProviderStub(contentId, playlistId);
}

std::optional<QString> PlayerReporting::healthKey() const {
    const playback::Playable& p = m_host.playable();
    if (m_host.exiting() || p.kind() == playback::PlayKind::Live || p.contentId().value_or(QString()).isEmpty()) {
        return std::nullopt;
    }
    // The test above has ruled out a missing content id, which the dereference below relies on.
    const QString name = p.kind() == playback::PlayKind::Episode ? u"episode"_s : u"movie"_s;
    // The stored form's key: lists look streams up by it.
    return state::streamHealthKey(*p.contentId(), p.playlistId(), name);
}

void PlayerReporting::recordHealthFailure(const QString& code) {
    const auto key = healthKey();
    // The mark is set only when there is a key, so a call without one does not use up this open's
    // report.
    if (m_healthFailureRecorded || !key) return;
    m_healthFailureRecorded = true;
    // Stays for every code not singled out below, a failed open or a failed decode among them.
    QString kind = u"dead"_s;
    if (code == "unsupported_format"_L1 || code == QLatin1String(tarvo::player::errors::UnsupportedCodec)) {
        kind = u"unsupported"_s;
    } else if (code == QLatin1String(tarvo::player::errors::FirstFrameTimeout)) {
        kind = u"timeout"_s;
    } else if (code == streamFrozeCode()) {
        kind = u"froze"_s;
    }
    m_services->recordHealthFailure(*key, kind);
}

void PlayerReporting::recordHealthSuccess() {
    const auto key = healthKey();
    if (m_healthSuccessRecorded || !key) return;
    // Separate from the failure mark: an open that fails and then recovers reports both.
    m_healthSuccessRecorded = true;
    m_services->recordHealthSuccess(*key);
}

void PlayerReporting::stampPresence() {
    const playback::Playable& p = m_host.playable();
    QString title = p.title().trimmed();
    const QString label = p.episodeLabel().value_or(QString()).trimmed();
    // A label without a title is not used alone; the empty title then clears the presence below.
    if (!label.isEmpty() && !title.isEmpty()) title += u" · "_s + label;
    m_presenceSinceMs = Clock::instance().nowMs();
    if (title.isEmpty() || m_host.localSource()) {
        m_services->setNowWatching(std::nullopt);
    } else {
        m_services->setNowWatching(state::NowWatching{title, *m_presenceSinceMs, p.playlistId()});
    }
}

void PlayerReporting::maybeRecordHistory(bool force) {
    tarvo::player::PlayerEngine* engine = m_host.engine();
    if (!m_host.playable().tracksHistory() || !engine) return;
    if (!force && !engine->isPlaying()) return;
    const qint64 seconds = engine->positionMs() / 1000;
    if (!m_historyThrottle.shouldSave(seconds, force)) return;
    // The write can outlast the screen (and, at the program's end, the services): push only while
    // the screen is still there.
    [](QPointer<PlayerReporting> reporting, qint64 at, bool forced, state::PlayerServices* services) -> QCoro::Task<> {
        // The task runs up to its first wait within the caller's own call, so the screen still
        // exists here. After the wait the pointer has to be tested again.
        auto writing = reporting->writeHistory(at);
        const bool written = co_await writing;
        if (written && reporting) services->pushHistory(forced);
    }(QPointer<PlayerReporting>(this), seconds, force, m_services);
}

// Nothing after the wait touches this object, only locals; keep it so, since the write can outlast
// the screen.
QCoro::Task<bool> PlayerReporting::writeHistory(qint64 seconds) {
    const playback::Playable& p = m_host.playable();
    state::HistoryWrite write;
    write.contentId = p.contentId().value_or(QString());
    write.playlistId = p.playlistId().value_or(QString());
    write.positionSeconds = seconds;
    switch (p.kind()) {
    case playback::PlayKind::Live: write.contentType = u"channel"_s; break;
    case playback::PlayKind::Vod: write.contentType = u"movie"_s; break;
    case playback::PlayKind::Episode: write.contentType = u"episode"_s; break;
    }
    tarvo::player::PlayerEngine* engine = m_host.engine();
    const qint64 engineLength = engine ? engine->durationMs() / 1000 : 0;
    // The engine's length wins; with no engine, or less than a second reported, the request's
    // listed length is taken.
    write.durationSeconds = engineLength > 0 ? std::optional(engineLength) : p.durationSeconds();
    if (p.kind() == playback::PlayKind::Live) write.durationSeconds.reset();
    write.seriesId = p.seriesId();
    write.isAdult = p.isAdult();
    write.title = p.title();
    write.imageUrl = p.imageUrl();
    write.containerExt = p.containerExt();
    if (p.kind() == playback::PlayKind::Vod) write.year = p.subtitle();
    write.categoryId = p.categoryId();
    write.episodeLabel = p.episodeLabel();
    state::PlayerServices* services = m_services;
    // A write that throws is logged and comes back as false, which keeps maybeRecordHistory from
    // pushing.
    try {
        auto recording = services->recordProgress(std::move(write));
        co_return co_await recording;
    } catch (...) {
        log::caught(u"player history write");
    }
    co_return false;
}

} // namespace tarvo::features::player
