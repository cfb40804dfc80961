/*
 * Collects what the device plays, shows and records from the container's cells and sends it
 * through the Tarvonet repository. After start(), timer ticks and cell changes meet in ping(),
 * which lets one report() run at a time. report() first has linePlaylist() work out the provider
 * line, then adds recordings, health and speed figures. It suspends several times, so it checks
 * that the host still exists before touching members again. detach() ends the listening and sends
 * its closing report directly, outside ping().
 */
#include "state/presence/HeartbeatHost.h"

#include "core/DesktopExit.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/domain/StreamUrl.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/app/SignalCells.h"
#include "state/health/PlaylistHealth.h"
#include "state/playback/PlayerServices.h"
#include "state/presence/PresenceCells.h"
#include "state/recordings/Recorder.h"
#include "state/shell/ShellCells.h"

#include <QPointer>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvo::state {

// An empty key means the line could not be identified; label may still be filled, since it is
// built before the key is looked up.
struct HeartbeatHost::Line {
    QString label;
    QString key;
    QString scope;
};

namespace {

QString healthName(PlaylistHealth health) {
    switch (health) {
    case PlaylistHealth::Ok: return u"ok"_s;
    case PlaylistHealth::Expired: return u"expired"_s;
    case PlaylistHealth::Refused: return u"refused"_s;
    case PlaylistHealth::Unreachable: return u"unreachable"_s;
    }
    // Reached only by a value outside the enumerators, which is then reported as ok.
    return u"ok"_s;
}

// The repository and the id are taken by value so the coroutine keeps its own copies across the
// suspension. A blank id, a missing repository and a playlist without a key all give an empty
// string.
QCoro::Task<QString> lineKeyForPlaylist(std::shared_ptr<PlaylistRepository> playlists, QString playlistId) {
    const QString id = playlistId.trimmed();
    if (id.isEmpty() || !playlists) co_return QString();
    QCoro::Task<std::optional<QString>> keying = playlists->lineKeyOf(id);
    const std::optional<QString> key = co_await std::move(keying);
    co_return key.value_or(QString());
}

} // namespace

HeartbeatHost::HeartbeatHost(Container& container, QObject* parent) : QObject(parent), m_container(container) {}

HeartbeatHost::~HeartbeatHost() {
    if (m_timer) Clock::instance().cancel(m_timer);
    for (const auto& link : m_links) disconnect(link);
    if (m_removeCloseStep) m_removeCloseStep();
}

// A recording outranks everything, then any activity other than Home, however long the remote has
// been idle. Home, empty or unset activity turns into Idle only past the limit: with nothing
// watched, 120000 ms on Home still reads "Home" and 120001 ms reads "Idle".
QString HeartbeatHost::screenLabel(const QString& recordingTitle, const std::optional<QString>& activity,
                                   bool freshlyWatching, qint64 idleForMs) {
    if (!recordingTitle.isEmpty()) return u"● Recording: "_s + recordingTitle;
    if (activity && !activity->isEmpty() && *activity != u"Home") return *activity;
    if (!freshlyWatching && idleForMs > kIdleAfterMs) return u"Idle"_s;
    return activity.value_or(QString());
}

QString HeartbeatHost::hostOf(const std::optional<QString>& serverUrl) {
    if (!serverUrl || serverUrl->trimmed().isEmpty()) return {};
    QString address = serverUrl->trimmed();
    // Without a scheme QUrl would take the part before the colon in "server:8080" as the scheme
    // and find no host. With the prefix the result is "server"; port and path are left out.
    if (!address.contains(u"://")) address = u"http://"_s + address;
    const QUrl url(address);
    return url.isValid() ? url.host() : QString();
}

void HeartbeatHost::start() {
    if (m_started) return;
    m_started = true;
    // The present values are the baseline the handlers compare against, so what was already
    // playing, shown or recording at the start does not count as a change.
    const auto& watched = m_container.read(nowWatchingProvider);
    m_lastTitle = watched ? std::optional(watched->title) : std::nullopt;
    m_hadRecord = watched.has_value();
    m_lastActivity = m_container.read(currentActivityProvider);
    m_hadRecording = !m_container.read(activeRecordingsProvider).isEmpty();
    m_links << connect(&m_container.cell(nowWatchingProvider), &CellBase::changed, this, [this] { onNowWatching(); });
    m_links << connect(&m_container.cell(currentActivityProvider), &CellBase::changed, this, [this] { onActivity(); });
    m_links << connect(&m_container.cell(activeRecordingsProvider), &CellBase::changed, this,
                       [this] { onRecordings(); });
    m_links << connect(RemoteClose::instance(), &RemoteClose::requestedChanged, this, [this] { onRemoteClose(); });
    // The desktop's way of going away: the last report rides on the exit's close steps.
    QPointer<HeartbeatHost> self(this);
    // The step finishes without waiting for an answer, so a slow network does not hold up the
    // exit. The guarded pointer covers a host destroyed before the step runs.
    m_removeCloseStep = DesktopExit::addStep(u"heartbeat"_s, [self]() -> QCoro::Task<> {
        if (self) self->detach();
        co_return;
    });
    startTimer();
}

// Restarts the wait from zero with the period that fits now; a timer id of 0 means none is
// pending. The mere presence of a watched record picks the shorter period, however old its stamp
// is. If watching begins 40 s into an idle wait, the next tick comes 25 s later.
void HeartbeatHost::startTimer() {
    if (m_timer) Clock::instance().cancel(m_timer);
    m_timer = 0;
    m_periodMs = m_container.read(nowWatchingProvider) ? kWatchingPeriodMs : kIdlePeriodMs;
    m_timer = Clock::instance().callLater(m_periodMs, this, [this] { tick(); });
}

void HeartbeatHost::tick() {
    // The next tick is booked before the report goes out, so the time a report takes does not
    // stretch the period.
    m_timer = Clock::instance().callLater(m_periodMs, this, [this] { tick(); });
    ping();
}

// Only the title and the presence of a record matter here; a record that changes just its stamp
// sends nothing. Going from film A to film B reports at once and leaves the timer running, while
// starting or stopping also changes the period and so restarts the timer.
void HeartbeatHost::onNowWatching() {
    const auto& watched = m_container.read(nowWatchingProvider);
    const std::optional<QString> title = watched ? std::optional(watched->title) : std::nullopt;
    const bool hasRecord = watched.has_value();
    const bool titleChanged = title != m_lastTitle;
    const bool kindChanged = hasRecord != m_hadRecord;
    m_lastTitle = title;
    m_hadRecord = hasRecord;
    if (titleChanged) ping();
    if (kindChanged) startTimer();
}

void HeartbeatHost::onActivity() {
    const std::optional<QString> activity = m_container.read(currentActivityProvider);
    if (activity == m_lastActivity) return;
    m_lastActivity = activity;
    ping();
}

// Only the step between no recording and some recording reports at once. A second recording
// joining the first waits for the next report.
void HeartbeatHost::onRecordings() {
    const bool recording = !m_container.read(activeRecordingsProvider).isEmpty();
    if (recording == m_hadRecording) return;
    m_hadRecording = recording;
    ping();
}

// A watched record older than kFreshMs does not count as a viewer, so the app then closes without
// asking. Adult content is locked before the exit is requested.
void HeartbeatHost::onRemoteClose() {
    ShellSeams* seams = m_container.read(shellSeamsProvider);
    if (freshTitle()) {
        // Nobody loses the end of a film to a far-away click: the viewer is asked (the main
        // screen's own exit question) and decides.
        log::line(u"HEARTBEAT", {{u"close_app", u"asked"_s}, {u"why", u"watching"_s}});
        m_container.bump(exitQuestionRequestProvider);
        return;
    }
    lockAdult(m_container);
    if (seams) seams->exitApp();
}

// The links must go before the watched record is cleared, or that change would reach
// onNowWatching(), which would send a report and start the timer again. A second call finds no
// record and sends nothing.
void HeartbeatHost::detach() {
    if (m_timer) Clock::instance().cancel(m_timer);
    m_timer = 0;
    // Nothing more is reported for changes from here on: the last word is the one below.
    for (const auto& link : m_links) disconnect(link);
    m_links.clear();
    if (!m_container.read(nowWatchingProvider)) return;
    m_container.set(nowWatchingProvider, std::optional<NowWatching>());
    auto repository = m_container.read(tarvonetRepositoryProvider);
    // Bypasses ping(), so a report still under way cannot swallow this one. QCoro tasks begin
    // running when called, and letting go of the handle does not cancel the request.
    QCoro::Task<bool> last = repository->heartbeat(tarvonet::HeartbeatInputs{});
    Q_UNUSED(last);
}

// Judges the age without clearing the cell: a stamp exactly 100000 ms old still counts, one
// millisecond more does not.
std::optional<QString> HeartbeatHost::freshTitle() const {
    const auto& watched = m_container.read(nowWatchingProvider);
    if (!watched) return std::nullopt;
    if (Clock::instance().nowMs() - watched->sinceMs > kFreshMs) return std::nullopt;
    return watched->title;
}

QString HeartbeatHost::recordingTitle() const {
    const QList<ActiveRecording>& recordings = m_container.read(activeRecordingsProvider);
    return recordings.isEmpty() ? QString() : recordings.first().title;
}

QString HeartbeatHost::currentScreen() const {
    const qint64 idleFor = Clock::instance().nowMs() - m_container.read(lastInteractionAtProvider).toMSecsSinceEpoch();
    return screenLabel(recordingTitle(), m_container.read(currentActivityProvider), freshTitle().has_value(), idleFor);
}

// The flag is set before report() starts and cleared when it ends, including the time a speed test
// takes. Calls in between return without effect.
void HeartbeatHost::ping() {
    if (m_pinging) return;
    m_pinging = true;
    runDetached(report(), u"HeartbeatHost.report"_s);
}

// Prefers the playlist being watched over the active one, since the two can differ. Members are
// read before the first suspension; after it only locals are used, so the host may go away
// meanwhile.
QCoro::Task<HeartbeatHost::Line> HeartbeatHost::linePlaylist(std::optional<QString> watchedPlaylistId) {
    std::optional<db::Playlist> active;
    if (const auto* value = m_container.read(activePlaylistProvider).value()) active = *value;
    std::optional<db::Playlist> playlist = active;
    auto playlists = m_container.read(playlistRepositoryProvider);
    if (watchedPlaylistId && !watchedPlaylistId->isEmpty() && (!active || active->id != *watchedPlaylistId)) {
        try {
            QCoro::Task<std::optional<db::Playlist>> finding = playlists->byId(*watchedPlaylistId);
            // An id that is not found, or a lookup that throws, leaves the active playlist in
            // place.
            if (std::optional<db::Playlist> found = co_await std::move(finding)) playlist = found;
        } catch (...) {
            log::caught(u"HeartbeatHost.linePlaylist");
        }
    }
    Line line;
    if (!playlist) co_return line;
    const QString host = hostOf(playlist->serverUrl);
    // Name and host are joined only when both exist; otherwise whichever is there stands alone.
    line.label = playlist->name.isEmpty() ? host : host.isEmpty() ? playlist->name : playlist->name + u" · "_s + host;
    std::optional<XtreamConfig> config;
    std::optional<XtreamCreds> creds;
    try {
        QCoro::Task<std::optional<XtreamConfig>> resolving = playlists->resolveXtreamConfig(*playlist);
        config = co_await std::move(resolving);
        // The address comes from the resolved Xtream configuration, else from the playlist's
        // server address. Without a configuration, a stored M3U address replaces the latter. The
        // username goes into the id only when there is a configuration.
        QString address = config ? config->base : playlist->serverUrl.value_or(QString());
        QCoro::Task<std::optional<XtreamCreds>> reading = playlists->getCreds(playlist->id);
        creds = co_await std::move(reading);
        if (!config && creds && creds->m3uUrl && !creds->m3uUrl->trimmed().isEmpty())
            address = creds->m3uUrl->trimmed();
        if (const std::optional<LineId> id = lineIdFor(address,
                                                       config ? std::optional(config->username) : std::nullopt)) {
            line.key = id->key;
            line.scope = id->scope;
        }
    } catch (...) {
        log::caught(u"HeartbeatHost.lineKey");
    }
    // The log tells only whether host, user and M3U address are present, not their values, and
    // shows just the first eight characters of a key.
    auto ok = [](bool present) { return present ? u"ok"_s : u"EMPTY"_s; };
    if (line.key.isEmpty()) {
        log::line(u"LINEKEY", u"null — host=%1 user=%2 m3u=%3 type=%4"_s.arg(
                                  ok(!host.isEmpty()), ok(creds && !creds->username.isEmpty()),
                                  ok(creds && creds->m3uUrl && !creds->m3uUrl->isEmpty()), playlist->type));
    } else {
        log::line(u"LINEKEY", u"ok — %1… type=%2 scope=%3"_s.arg(line.key.left(8), playlist->type, line.scope));
    }
    co_return line;
}

QCoro::Task<> HeartbeatHost::report() {
    QPointer<HeartbeatHost> self(this);
    // Runs on every way out of the coroutine, early returns and exceptions included; otherwise one
    // failed report would block all later ones. The flag is cleared before the signal, so
    // listeners already see pinging() as false.
    struct Release {
        QPointer<HeartbeatHost> host;
        ~Release() {
            if (host) {
                host->m_pinging = false;
                Q_EMIT host->reported();
            }
        }
    } release{self};

    // Title and playlist id are taken together before the first suspension, so both describe the
    // same watched record.
    const auto& watched = m_container.read(nowWatchingProvider);
    const std::optional<QString> watchedPlaylist = watched ? watched->playlistId : std::nullopt;
    const std::optional<QString> fresh = freshTitle();
    const std::optional<SpeedResult> speed = m_container.read(connStatsProvider);
    auto repository = m_container.read(tarvonetRepositoryProvider);
    auto playlists = m_container.read(playlistRepositoryProvider);

    QCoro::Task<Line> choosing = linePlaylist(watchedPlaylist);
    const Line line = co_await std::move(choosing);
    if (!self) co_return;

    const QList<ActiveRecording> recordings = m_container.read(activeRecordingsProvider);
    QString recordingLineKey;
    QStringList recordingLineKeys;
    for (const ActiveRecording& r : recordings) {
        QCoro::Task<QString> keying = lineKeyForPlaylist(playlists, r.playlistId);
        const QString key = co_await std::move(keying);
        if (!self) co_return;
        // The list is a const local copy, so it stays put across suspensions and comparing
        // addresses reliably finds the first entry. Two recordings on one line give a single entry
        // in recordingLineKeys.
        if (&r == &recordings.first()) recordingLineKey = key;
        if (!key.isEmpty() && !recordingLineKeys.contains(key)) recordingLineKeys.append(key);
    }

    tarvonet::HeartbeatInputs in;
    in.watching = fresh;
    in.recording = recordingTitle();
    in.screen = currentScreen();
    in.playlist = line.label;
    in.lineKey = line.key;
    in.lineScope = line.scope;
    in.recordingLineKey = recordingLineKey;
    in.recordingLineKeys = recordingLineKeys;
    if (const auto* account = m_container.read(activePlaylistAccountProvider).value(); account && *account)
        in.playlistExpires = (*account)->expiryEpoch().value_or(0);
    const PlaylistHealth health = m_container.read(playlistHealthProvider);
    in.playlistHealth = healthName(health);
    const std::optional<QString> refusal = PlaylistRepository::lastAccountProbeFailure();
    const std::optional<QString> reach = PlaylistRepository::lastReachFailure();
    // The account refusal explains a refused or expired playlist best, the reach failure any other
    // state. When the preferred text is missing or empty the other one is used.
    const bool refusedKind = health == PlaylistHealth::Refused || health == PlaylistHealth::Expired;
    const std::optional<QString> first = refusedKind ? refusal : reach;
    const std::optional<QString> second = refusedKind ? reach : refusal;
    in.probeError = first && !first->isEmpty() ? *first : second.value_or(QString());
    if (speed) {
        in.downKbps = speed->downKbps();
        in.rttMs = speed->latencyMs;
    }

    QCoro::Task<bool> sending = repository->heartbeat(in);
    const bool speedTestAsked = co_await std::move(sending);
    if (!speedTestAsked || !self) co_return;

    auto service = m_container.read(speedTestServiceProvider);
    QCoro::Task<std::optional<SpeedResult>> measuring = service->measure();
    const std::optional<SpeedResult> measured = co_await std::move(measuring);
    if (!measured || !self) co_return;
    // Stored so that later reports carry these figures too.
    m_container.set(connStatsProvider, measured);

    tarvonet::HeartbeatInputs again;
    // Title, recording and screen are read afresh because the measurement took time and changes
    // during it were dropped by ping(). The line facts are reused from the first report.
    again.watching = freshTitle();
    again.recording = recordingTitle();
    again.screen = currentScreen();
    again.playlist = in.playlist;
    again.lineKey = in.lineKey;
    again.lineScope = in.lineScope;
    again.recordingLineKey = in.recordingLineKey;
    again.recordingLineKeys = in.recordingLineKeys;
    again.playlistExpires = in.playlistExpires;
    again.downKbps = measured->downKbps();
    again.rttMs = measured->latencyMs;
    // A second request for a speed test in this answer is not followed.
    QCoro::Task<bool> second_ = repository->heartbeat(again);
    co_await std::move(second_);
}

} // namespace tarvo::state
