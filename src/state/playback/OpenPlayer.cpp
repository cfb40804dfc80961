/*
 * Carries a request to play from the guard to the player screen. openPlayer takes the guard,
 * closes an open player if told to, settles the provider line for a remote stream, tries a casting
 * device and, failing that, pushes the screen and keeps its result. OpenPlayerRun ties a call to
 * the guard by a token, so an older call cannot free a newer one's hold or clear its screen. The
 * caller and the container can go during a wait, so the flow looks again before it builds on them.
 * The base seams give plain answers for when nothing else is installed.
 */
#include "state/playback/OpenPlayer.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "core/utils/Loopback.h"
#include "state/playback/ContentActions.h"

#include <QPointer>
#include <QUrl>

#include <exception>
#include <utility>

namespace tarvo::state {

namespace {

QString tr(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

// The question asked before a recording's line is taken.
RecordingDialog recordingDialog(const LineAnswer& answer) {
    return RecordingDialog{tr("recording_in_progress_title"),
                           tr("recording_in_progress_body") + QStringLiteral(" \"") + answer.names() +
                               QStringLiteral("\"."),
                           tr("cancel"), tr("continue_label")};
}

} // namespace

// ---- values and seams -----------------------------------------------------------------------------

QString LineAnswer::names() const {
    QStringList titles;
    for (const auto& use : uses)
        if (!use.title.trimmed().isEmpty()) titles << use.title;
    // Blank titles are already left out. None gives an empty string and one stands alone; from two
    // on the last is split off, so A, B and C become "A, B & C".
    if (titles.size() < 2) return titles.join(QString());
    const QString last = titles.takeLast();
    return titles.join(QStringLiteral(", ")) + QStringLiteral(" & ") + last;
}

std::optional<LineUse> LineAnswer::firstRecording() const {
    for (const auto& use : uses)
        if (use.user == LineUser::Recording) return use;
    return std::nullopt;
}

QCoro::Task<bool> LineSeam::confirmTakeOverLine(QString playlistId, std::optional<PendingLineCheck> pending) {
    (void)playlistId;
    (void)pending;
    co_return true;
}

QCoro::Task<LineAnswer> LineSeam::askLine(std::optional<QString> contentId, QString title,
                                          std::optional<QString> playlistId) {
    (void)contentId;
    (void)title;
    (void)playlistId;
    co_return LineAnswer{};
}

PendingLineCheck LineSeam::startLineCheck(QString playlistId) {
    return PendingLineCheck{playlistId.trimmed(), Clock::instance().nowMs(), nullptr};
}

// False reads as a cast that did not start, so openPlayer goes on to the player screen.
QCoro::Task<bool> CastSeam::castMedia(QString url, QString title, std::optional<QString> subtitle, bool isLive,
                                      qint64 startMs) {
    (void)url;
    (void)title;
    (void)subtitle;
    (void)isLive;
    (void)startMs;
    co_return false;
}

QCoro::Task<std::optional<Playable>> PlayerPresenter::pushPlayer(PlayerRoute route) {
    (void)route;
    co_return std::nullopt;
}

QCoro::Task<> PlayerPresenter::closePlayer() { co_return; }

// With nobody to ask, the answer is no: openPlayer then ends without stopping the recording.
QCoro::Task<bool> PlayerPresenter::askRecordingInProgress(RecordingDialog dialog) {
    (void)dialog;
    co_return false;
}

// One static instance lasts for the process, so the raw pointer stays valid across the waits in
// openPlayer. The two seams below work the same way.
LineSeam* freeLine() {
    static LineSeam seam;
    return &seam;
}
CastSeam* noCast() {
    static CastSeam seam;
    return &seam;
}
PlayerPresenter* noPlayerPresenter() {
    static PlayerPresenter seam;
    return &seam;
}

// An http address that isOwnServerUrl accepts does not count as remote, so openPlayer skips the
// line questions for it.
bool isRemoteStream(const QString& url) {
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://"))) return false;
    return !isOwnServerUrl(url);
}

// ---- the guard ------------------------------------------------------------------------------------

// One call's hold on the guard. Every way out other than the push frees the guard when this call
// still holds it.
class OpenPlayerRun {
public:
    explicit OpenPlayerRun(PlayerGuard& guard) : m_guard(&guard) {}
    ~OpenPlayerRun() { release(); }
    OpenPlayerRun(const OpenPlayerRun&) = delete;
    OpenPlayerRun& operator=(const OpenPlayerRun&) = delete;

    // False when another call took the guard less than 20 s ago.
    bool take() {
        const qint64 now = Clock::instance().nowMs();
        // Token 0 means that nobody holds the guard. A hold also lapses, so a call stuck in a wait
        // cannot block playback for good: taken at 1,000 ms, it refuses a call at 15,000 but
        // yields to one at 21,000. The older call then fails holds() and stops before its push.
        if (m_guard->m_token != 0 && now - m_guard->m_openInFlightAtMs < PlayerGuard::kInFlightMs) return false;
        m_token = ++m_guard->m_lastToken;
        m_guard->m_token = m_token;
        m_guard->m_openInFlightAtMs = now;
        // Cleared now so that an earlier player's result is not taken for this call's.
        m_guard->m_lastPlayerResult.reset();
        Q_EMIT m_guard->stateChanged();
        return true;
    }
    // After a refused take the run's token is still 0 and differs from the holder's, so its
    // destructor leaves the guard alone. After a release the guard's token is 0 and the run's is
    // not, which makes a second release harmless.
    [[nodiscard]] bool holds() const { return m_guard && m_guard->m_token == m_token; }
    [[nodiscard]] bool routeOpen() const { return m_guard && m_guard->m_routeOwner != 0; }
    [[nodiscard]] bool alive() const { return !m_guard.isNull(); }
    void release() {
        if (!holds()) return;
        m_guard->m_token = 0;
        Q_EMIT m_guard->stateChanged();
    }
    // This call's player screen is up.
    void ownRoute() {
        if (!m_guard) return;
        // The run keeps its token after release(), so routeClosed() can still recognise its own
        // screen once the guard is free.
        m_guard->m_routeOwner = m_token;
        Q_EMIT m_guard->stateChanged();
    }
    // This call's player screen closed; nothing changes when another call has replaced it.
    void routeClosed() {
        if (!m_guard || m_guard->m_routeOwner != m_token) return;
        m_guard->m_routeOwner = 0;
        Q_EMIT m_guard->stateChanged();
    }
    // The open player was closed to make room for this call's.
    void closedOpenRoute() {
        if (!m_guard) return;
        // Cleared without an owner check, because the screen belongs to an earlier call. That
        // call's routeClosed() then finds no match and leaves the new state alone.
        m_guard->m_routeOwner = 0;
        Q_EMIT m_guard->stateChanged();
    }
    void setResult(std::optional<Playable> result) {
        if (!m_guard) return;
        m_guard->m_lastPlayerResult = std::move(result);
    }

private:
    QPointer<PlayerGuard> m_guard;
    std::uint64_t m_token{0};
};

QCoro::Task<> openPlayer(QObject* context, Container& container, Playable playable, OpenPlayerOptions options) {
    const QPointer<QObject> caller(context);
    const QPointer<Container> guardContainer(&container);
    // Has to be asked again after a wait, before the container is used: the reference passed in
    // may dangle by then, so later code goes through guardContainer.
    const auto gone = [&] { return caller.isNull() || guardContainer.isNull(); };
    // Read once: seams are process-wide or owned by whoever set them, not by the container.
    LineSeam* line = container.read(lineSeamProvider);
    Recorder* recorder = container.read(recorderProvider);
    CastSeam* cast = container.read(castSeamProvider);
    PlayerPresenter* presenter = container.read(playerPresenterProvider);

    OpenPlayerRun run(container.read(playerGuardProvider));
    if (!run.take()) co_return;

    if (run.routeOpen()) {
        // Returning here also frees the guard, through the run's destructor.
        if (!options.replaceExisting || gone()) co_return;
        auto closing = presenter->closePlayer();
        co_await std::move(closing);
        run.closedOpenRoute();
        if (gone()) co_return;
    }

    // The take-over of the line is confirmed first, and only then is the line asked about its
    // uses. A no at either step ends the call before anything is cast or pushed.
    if (isRemoteStream(playable.url())) {
        auto confirming = line->confirmTakeOverLine(playable.playlistId().value_or(QString()), options.lineCheck);
        const bool confirmed = co_await std::move(confirming);
        if (!confirmed || gone()) co_return;
        auto asking = line->askLine(playable.contentId(), playable.title(), playable.playlistId());
        const LineAnswer answer = co_await std::move(asking);
        if (gone()) co_return;
        if (!answer.allowed) {
            auto dialogue = presenter->askRecordingInProgress(recordingDialog(answer));
            const bool goOn = co_await std::move(dialogue);
            if (!goOn || gone()) co_return;
            // Only the first recording in the answer is stopped, and only if it has a recorder row
            // id; otherwise playback goes on without a stop.
            if (const auto use = answer.firstRecording(); use && use->recorderRowId) {
                for (const auto& recording : guardContainer->read(activeRecordingsProvider)) {
                    if (recording.rowId != *use->recorderRowId) continue;
                    auto stopping = recorder->stopRecordNow(recording);
                    co_await std::move(stopping);
                    // One row matches, so the search ends here. It also keeps the loop from
                    // advancing after a wait during which the recordings may have changed.
                    break;
                }
                if (gone()) co_return;
            }
        }
        // Set before casting is tried, so the use is on record whether the stream plays here or on
        // the receiver.
        guardContainer->set(
            playerLineUseProvider,
            std::optional<LineUse>(LineUse{.playlistId = playable.playlistId().value_or(QString()).trimmed(),
                                           .user = LineUser::Playback,
                                           .title = playable.title(),
                                           .contentId = playable.contentId()}));
    } else {
        // Clears what an earlier remote stream left behind, as this url does not use the provider
        // line.
        guardContainer->set(playerLineUseProvider, std::optional<LineUse>());
    }

    // A cast that starts replaces the player screen and ends the call; one that does not falls
    // through to the local player. Live streams are sent with start 0, others with their own start
    // position.
    if (const auto receiver = cast->castingDevice()) {
        const bool live = playable.kind() == playback::PlayKind::Live;
        auto casting = cast->castMedia(playable.url(), shownTitle(playable), shownSubtitle(playable), live,
                                       live ? 0 : playable.startAtMs());
        const bool started = co_await std::move(casting);
        if (started) {
            const QString name = receiver->displayName.isEmpty() ? tr("your_tv") : receiver->displayName;
            presenter->snack(tr("casting_to") + QLatin1Char(' ') + name + QStringLiteral(" · ") + shownTitle(playable),
                             2'000);
            co_return;
        }
    }

    // The waits above may have outlasted the hold, letting another call take the guard or open a
    // player. Pushing regardless would put two players up.
    if (gone() || !run.holds() || run.routeOpen()) co_return;

    // The route must be owned before the guard is freed. In the other order, a call started on the
    // release signal would see no open player and push a second one.
    run.ownRoute();
    run.release(); // a new call may start now, but finds the player open
    log::line(u"PLAYBACK", {{u"event", QStringLiteral("open")},
                            {u"kind", playback::playKindName(playable.kind())},
                            {u"title", playable.title()},
                            {u"host", QUrl(playable.url()).host()}});
    std::optional<Playable> result;
    try {
        auto pushing = presenter->pushPlayer(PlayerRoute{.playable = playable,
                                                         .zap = std::move(options.zap),
                                                         .openGuide = options.openGuide,
                                                         .recordingLiveUrl = std::move(options.recordingLiveUrl),
                                                         .episodes = std::move(options.episodes)});
        result = co_await std::move(pushing);
    } catch (...) {
        // The destructor frees only the guard's token, not the route. Without this, a failed push
        // would leave later calls believing that a player is still open.
        run.routeClosed();
        throw;
    }
    // Stored before the route closes, because setResult sends no signal: whoever reacts to the one
    // from routeClosed finds the result in place.
    run.setResult(std::move(result));
    run.routeClosed();
}

} // namespace tarvo::state

namespace tarvo::state {

// Starts with no use; openPlayer sets or clears it on each call that gets as far as the stream
// check.
const StateProvider<std::optional<LineUse>> playerLineUseProvider{
    "playerLineUseProvider", [](Ref&) -> std::optional<LineUse> { return std::nullopt; }};

const Provider<LineSeam*> lineSeamProvider{"lineSeamProvider", [](Ref&) { return freeLine(); }};

const Provider<CastSeam*> castSeamProvider{"castSeamProvider", [](Ref&) { return noCast(); }};

const Provider<PlayerPresenter*> playerPresenterProvider{"playerPresenterProvider",
                                                         [](Ref&) { return noPlayerPresenter(); }};

const NotifierProvider<PlayerGuard> playerGuardProvider{"playerGuardProvider",
                                                        [](Ref&) { return std::make_unique<PlayerGuard>(); }};

} // namespace tarvo::state
