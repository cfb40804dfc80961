/*
 * Shows the full-screen player as a page on the root navigator and answers the player's service
 * calls from what the container holds. Showing a screen is one long coroutine: it builds the
 * player state, pushes the page and then sleeps on a shared closing record, which either the
 * screen's finished signal or the page's destruction resolves. Page and state are torn down only
 * after that wait, and the result goes back to whoever opened the player. The service methods read
 * their repository from the container at call time, and the two that return no task but start slow
 * work run it detached, with the task owning what it uses.
 */
#include "app/startup/PlayerScreenPresenter.h"

#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/repositories/ProviderStubs.h"
#include "data/repositories/TarvonetRepository.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/health/StreamHealth.h"
#include "state/sync/CrossDeviceHistory.h"
#include "state/sync/SyncCells.h"
#include "widgets/manage/ManageKit.h"
#include "widgets/navigation/PagePush.h"
#include "widgets/navigation/RootNavigator.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <coroutine>
#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::app {

namespace {

// The end of one player screen, awaited by the presenter.
struct ScreenClosing {
    // Set by the first finish and read by await_ready, so a screen that closed before anyone
    // waited does not leave the waiter asleep for good.
    bool done{false};
    std::optional<playback::Playable> result;
    // There is room for one waiting coroutine; a second one would overwrite the first, which would
    // then not be resumed.
    std::coroutine_handle<> waiter;

    // The first call wins. If the screen finishes with a playable and its page is destroyed
    // afterwards, the second call arrives with nullopt, finds done already true and leaves the
    // stored result alone.
    void finish(std::optional<playback::Playable> r) {
        if (std::exchange(done, true)) return;
        result = std::move(r);
        // The handle is cleared before it is resumed, because resume runs the rest of pushPlayer
        // inside this very call. With no waiter yet, the result just stays stored.
        if (auto h = std::exchange(waiter, nullptr)) h.resume();
    }
    struct Awaiter {
        // A share of its own, so the record lives through the wait whatever happens to the signal
        // connections that also hold it.
        std::shared_ptr<ScreenClosing> closing;
        [[nodiscard]] bool await_ready() const noexcept { return closing->done; }
        void await_suspend(std::coroutine_handle<> h) { closing->waiter = h; }
        void await_resume() const noexcept {}
    };
};

} // namespace

// False stands for any failure, whether the repository could not be read or the write itself
// threw; the exception is logged and does not reach the player.
QCoro::Task<bool> HistoryPlayerServices::recordProgress(state::HistoryWrite write) {
    try {
        const auto history = m_container.read(state::historyRepositoryProvider);
        ProgressDetails details{.seriesId = write.seriesId,
                                .durationSeconds = write.durationSeconds,
                                .isAdult = write.isAdult,
                                .title = write.title,
                                .imageUrl = write.imageUrl,
                                .containerExt = write.containerExt,
                                .year = write.year,
                                .categoryId = write.categoryId,
                                .episodeLabel = write.episodeLabel};
        auto writing = history->recordProgress(write.contentId, write.contentType, write.playlistId,
                                               write.positionSeconds, std::move(details));
        co_await writing;
        co_return true;
    } catch (...) {
        log::caught(u"player history");
    }
    co_return false;
}

// Nothing is caught here, so an exception from the probe travels on to the caller.
QCoro::Task<DeliveryVerdict> HistoryPlayerServices::probeDelivery(QString address) {
    auto probing = tarvo::probeDelivery(std::move(address));
    const DeliveryVerdict verdict = co_await std::move(probing);
    co_return verdict;
}

// Returns without waiting for the upload. If the uploader cannot be read from the container, the
// failure is logged and nothing is started.
void HistoryPlayerServices::pushHistory(bool force) {
    std::shared_ptr<state::CrossDeviceHistory> uploads;
    try {
        uploads = m_container.read(state::crossDeviceHistoryUploadsProvider);
    } catch (...) {
        log::caught(u"history push"_s);
        return;
    }
    // The lambda takes its values as parameters and captures nothing. A coroutine keeps parameters
    // in its own frame, but captures live in the lambda object, which is gone once pushHistory
    // returns while the upload may still be running.
    auto uploading = [](std::shared_ptr<state::CrossDeviceHistory> history, bool forced) -> QCoro::Task<> {
        QCoro::Task<qint64> pushing = history->push(forced);
        co_await std::move(pushing);
    };
    runDetached(uploading(std::move(uploads), force), u"history push"_s);
}

// Nullopt means a free line. A repository that is absent or cannot be read gives the same answer,
// so the player is not held up by it.
QCoro::Task<std::optional<state::LineBusy>> HistoryPlayerServices::lineBusy(QString playlistId, bool recovering) {
    std::shared_ptr<tarvonet::TarvonetRepository> repository;
    try {
        repository = m_container.read(state::tarvonetRepositoryProvider);
    } catch (...) {
        log::caught(u"player line check"_s);
    }
    if (!repository) co_return std::nullopt;
    auto asking = repository->lineBusy(std::move(playlistId), false, recovering);
    const tarvonet::LineBusy line = co_await std::move(asking);
    if (!line.busy) co_return std::nullopt;
    // Missing names become empty strings: a line busy with a recording alone yields an empty
    // watcher and the recording's text.
    co_return state::LineBusy{line.watcher.value_or(QString()), line.recording.value_or(QString())};
}

// Without a repository this completes at once, and the service's answer is dropped in either case.
QCoro::Task<> HistoryPlayerServices::switchRequest() {
    const auto repository = m_container.read(state::tarvonetRepositoryProvider);
    if (!repository) co_return;
    auto asking = repository->switchRequest();
    (void)co_await std::move(asking);
}

// Answers how many stops were ordered, 0 when there is no repository to order them through.
QCoro::Task<int> HistoryPlayerServices::stopOtherRecordings() {
    const auto repository = m_container.read(state::tarvonetRepositoryProvider);
    if (!repository) co_return 0;
    auto ordering = repository->stopOtherRecordings();
    const qint64 ordered = co_await std::move(ordering);
    co_return static_cast<int>(ordered);
}

// Without a repository the answer is false, the same as for recorders that did not stop, so a
// caller cannot tell the two apart.
QCoro::Task<bool> HistoryPlayerServices::waitForRecordersToStop(QString playlistId) {
    const auto repository = m_container.read(state::tarvonetRepositoryProvider);
    if (!repository) co_return false;
    auto waiting = repository->waitForRecordersToStop(std::move(playlistId));
    const bool stopped = co_await std::move(waiting);
    co_return stopped;
}

void HistoryPlayerServices::recordHealthFailure(QString key, QString kind) {
    m_container.read(state::streamHealthProvider).recordFailure(key, kind);
}

void HistoryPlayerServices::recordHealthSuccess(QString key) {
    m_container.read(state::streamHealthProvider).recordSuccess(key);
}

// Fire and forget: the caller gets no answer, and a database that cannot be read ends the call
// with a log line.
void HistoryPlayerServices::recordProviderStub(QString contentId, QString playlistId) {
    std::shared_ptr<db::AppDatabase> database;
    try {
        database = m_container.read(state::appDatabaseProvider);
    } catch (...) {
        log::caught(u"provider stub"_s);
        return;
    }
    if (!database) return;
    // The task holds the database until its write is done.
    auto remember = [](std::shared_ptr<db::AppDatabase> db, QString content, QString playlist) -> QCoro::Task<> {
        auto recording = ProviderStubs::record(db.get(), std::move(content), std::move(playlist));
        co_await std::move(recording);
    };
    runDetached(remember(std::move(database), std::move(contentId), std::move(playlistId)), u"provider stub"_s);
}

PlayerScreenPresenter::PlayerScreenPresenter(state::Container& container,
                                             features::player::PlayerScreenState::EngineFactory engineFactory,
                                             QObject* parent)
    : QObject(parent), m_container(container), m_engineFactory(std::move(engineFactory)) {}

// Both members are QPointers, so a page or state that is already gone reads as null and is
// skipped. The page leaves through the event loop, the state at once.
PlayerScreenPresenter::~PlayerScreenPresenter() {
    if (m_page) m_page->deleteLater();
    delete m_state.data();
}

// Completes when the screen has closed, with the playable it finished with, or with nullopt when
// it could not be shown or its page was destroyed first.
QCoro::Task<std::optional<playback::Playable>> PlayerScreenPresenter::pushPlayer(state::PlayerRoute route) {
    QPointer<ui::RootNavigator> navigator = ui::RootNavigator::root();
    // Checked before the state is created, so this way out has nothing to clean up.
    if (!ui::rootPageEngine()) {
        log::line(u"PLAYBACK"_s, {{u"shown"_s, u"false"_s}, {u"why"_s, u"no navigator"_s}});
        co_return std::nullopt;
    }
    // The presenter may be destroyed while this coroutine sleeps; the pointer tells so before a
    // member is touched again.
    QPointer<PlayerScreenPresenter> self(this);
    auto* screen = new features::player::PlayerScreenState(m_container, std::move(route), m_engineFactory);
    m_state = screen;
    // Resumed once: when the screen finished itself, or when its page went away.
    auto closing = std::make_shared<ScreenClosing>();
    // Connected before the page is pushed, so a screen that finishes while its page is still
    // loading is not missed.
    connect(screen, &features::player::PlayerScreenState::finished, this,
            [closing](const std::optional<playback::Playable>& r) { closing->finish(r); });
    QPointer<QQuickItem> page = ui::pushRootPage({u"TarvoTV.Player"_s,
                                                  u"PlayerScreen"_s,
                                                  u"qrc:/player/PlayerRoute.qml"_s,
                                                  {{u"screen"_s, QVariant::fromValue(screen)}}},
                                                 u"PLAYBACK"_s);
    m_page = page;
    // No page means nobody will ever finish this screen, so it is deleted here instead of waiting;
    // m_state turns null by itself.
    if (!page) {
        delete screen;
        co_return std::nullopt;
    }
    // A route closed by another party (a replacing open) ends the wait too.
    connect(page, &QObject::destroyed, this, [closing] { closing->finish(std::nullopt); });
    // A listener may close the screen right here. The closing record is then already done and the
    // wait below passes straight through.
    Q_EMIT playerShown(screen);
    // The screen finishes itself (Back, an ended film, a failure left), or another party pops it.
    ScreenClosing::Awaiter closed{closing};
    // From here on the code usually runs inside the signal that ended the wait, with the sender
    // still on the call stack. That is why page and screen go through deleteLater and not delete.
    co_await closed;
    if (!self) co_return std::nullopt;
    // Pops only while this page is on top; if another page has covered or replaced it, pop would
    // remove the wrong one.
    if (page && navigator && navigator->currentPage() == page) navigator->pop();
    if (page) page->deleteLater();
    // Another pushPlayer may have stored a newer screen during the wait, and that one must stay
    // current.
    if (m_state == screen) m_state = nullptr;
    screen->deleteLater();
    co_return closing->result;
}

QCoro::Task<bool> PlayerScreenPresenter::askRecordingInProgress(state::RecordingDialog dialog) {
    auto asking = ui::askManageConfirm(std::move(dialog.title), std::move(dialog.body), std::move(dialog.continueLabel),
                                       true, std::move(dialog.cancelLabel));
    const bool goOn = co_await std::move(asking);
    co_return goOn;
}

// Only asks the open screen to leave. Removing the page and deleting the state stay with the
// pushPlayer call that is waiting on it.
QCoro::Task<> PlayerScreenPresenter::closePlayer() {
    if (!m_state) co_return;
    QPointer<features::player::PlayerScreenState> screen = m_state;
    auto leaving = screen->exitAsync();
    co_await leaving;
}

} // namespace tarvo::app
