/*
 * Opens the database as a cell and turns its playlist, settings and profile queries into stream
 * cells. The current profile and active playlist are derived from those streams by plain
 * functions, so a changed row flows through to their readers. Closing can be asked for by the
 * program's exit and by the disposal of the database cell; both go through one shared state, so
 * the database is closed once and each caller can wait for the same end.
 */
#include "state/app/AppCells.h"

#include "core/DesktopExit.h"
#include "core/utils/Log.h"

#include <coroutine>

namespace tarvo::state {

namespace {

// One close of the database, shared by everyone who asks for it.
struct CloseOnce {
    // Held here so that the database outlives its cell until the close has finished.
    std::shared_ptr<db::AppDatabase> database;
    std::function<void()> onStarted;
    bool started{false};
    bool done{false};
    // Callers suspended in closeOnce(), resumed by runClose() in the order they came.
    std::vector<std::coroutine_handle<>> waiters;

    // Suspends a caller until the close is done. The plain pointer holds because the awaiter lives
    // in the frame of closeOnce(), which owns a share of the state.
    struct Wait {
        CloseOnce* state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        void await_resume() const noexcept {}
    };
};

// Takes its share of the state by value, since the caller drops the returned task and may be gone
// before the close ends.
QCoro::Task<> runClose(std::shared_ptr<CloseOnce> state) {
    try {
        auto closing = state->database->close();
        co_await closing;
    } catch (const std::exception& e) {
        // An error from the close is logged and not passed on, so the waiters below are still
        // resumed.
        log::line(u"DB", {{u"close_error", QString::fromUtf8(e.what())}});
    }
    // Set before the waiters run, so that a call to closeOnce() from one of them returns at once
    // and adds nothing to the list.
    state->done = true;
    auto waiters = std::move(state->waiters);
    for (auto h : waiters) h.resume();
}

// The first caller starts the close and later ones join it: a second call during the close only
// waits, and one after it returns immediately.
QCoro::Task<> closeOnce(std::shared_ptr<CloseOnce> state) {
    if (!state->started) {
        // Set before the hook runs, so that a call made from within the hook cannot start a second
        // close.
        state->started = true;
        if (state->onStarted) state->onStarted();
        // Not awaited: a QCoro task starts running at the call and goes on when its handle is
        // dropped. This caller then waits below like the others, or not at all if the close has
        // already finished.
        runClose(state);
    }
    if (!state->done) {
        CloseOnce::Wait wait{state.get()};
        co_await wait;
    }
}

} // namespace

std::shared_ptr<db::AppDatabase> openAppDatabase(Ref& ref, db::AppDatabase::Options options,
                                                 std::function<void()> onCloseStarted) {
    auto database = std::make_shared<db::AppDatabase>(std::move(options));
    auto state = std::make_shared<CloseOnce>();
    state->database = database;
    state->onStarted = std::move(onCloseStarted);
    auto unregister = DesktopExit::setDatabase([state]() { return closeOnce(state); });
    // Disposal takes the exit hook back and starts the close without waiting for it. If the exit
    // has already begun closing, this call only joins that close.
    ref.onDispose([state, unregister] {
        unregister();
        closeOnce(state);
    });
    return database;
}

// The stored choice comes first, then the profile with the id "default", then the first in the
// list. With profiles a, default and b, a stored b gives b, and a stored id that no longer exists
// gives default. Settings that have no value yet count as no choice, so the result may change when
// they arrive.
AsyncValue<std::optional<db::Profile>> pickCurrentProfile(const AsyncValue<std::vector<db::Profile>>& profiles,
                                                          const AsyncValue<std::optional<db::AppSetting>>& settings) {
    using Result = AsyncValue<std::optional<db::Profile>>;
    if (profiles.hasError()) return Result::ofError(profiles.error, profiles.exception);
    const auto* list = profiles.value();
    // No list yet is reported as loading, while an empty list is a known answer: there is no
    // profile.
    if (!list) return Result::loading();
    if (list->empty()) return Result::ofData(std::nullopt);
    std::optional<QString> wanted;
    if (const auto* row = settings.value(); row && *row) wanted = (*row)->currentProfileId;
    const auto byId = [&](const QString& id) {
        return std::find_if(list->begin(), list->end(), [&](const db::Profile& p) { return p.id == id; });
    };
    if (wanted) {
        if (auto it = byId(*wanted); it != list->end()) return Result::ofData(*it);
    }
    if (auto it = byId(QStringLiteral("default")); it != list->end()) return Result::ofData(*it);
    return Result::ofData(list->front());
}

// The first playlist marked active wins if several are; with none marked, the first in the list
// stands in.
AsyncValue<std::optional<db::Playlist>> pickActivePlaylist(const AsyncValue<std::vector<db::Playlist>>& playlists) {
    using Result = AsyncValue<std::optional<db::Playlist>>;
    if (playlists.hasError()) return Result::ofError(playlists.error, playlists.exception);
    const auto* list = playlists.value();
    if (!list) return Result::loading();
    if (list->empty()) return Result::ofData(std::nullopt);
    const auto it = std::find_if(list->begin(), list->end(), [](const db::Playlist& p) { return p.isActive; });
    return Result::ofData(it != list->end() ? *it : list->front());
}

// None covers both an answer that is not there yet and a known lack of playlists; a caller that
// must tell them apart needs the cell's value itself.
std::optional<QString> activePlaylistId(const AsyncValue<std::optional<db::Playlist>>& active) {
    const auto* p = active.value();
    if (!p || !*p) return std::nullopt;
    return (*p)->id;
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<std::shared_ptr<db::AppDatabase>> appDatabaseProvider{"appDatabaseProvider",
                                                                     [](Ref& ref) { return openAppDatabase(ref); }};

const StreamProvider<std::vector<db::Playlist>> playlistsProvider{
    "playlistsProvider", [](Ref& ref, StreamSink<std::vector<db::Playlist>> sink) {
        auto database = ref.watch(appDatabaseProvider);
        // Shared with the dispose hook, which keeps the watch alive as long as the cell and
        // releases it at disposal.
        auto watch = std::make_shared<db::AppDatabase::Watch<std::vector<db::Playlist>>>(
            database->watchPlaylists([sink](const std::vector<db::Playlist>& rows) { sink.push(rows); }));
        // A failed query reaches readers as the cell's error. The connection has no receiver
        // object, so it lasts until the query object is destroyed.
        QObject::connect(watch->get(), &db::WatchQueryBase::failed, [sink](const QString& m) { sink.fail(m); });
        ref.onDispose([watch] { watch->reset(); });
    }};

const StreamProvider<std::optional<db::AppSetting>> settingsProvider{
    "settingsProvider", [](Ref& ref, StreamSink<std::optional<db::AppSetting>> sink) {
        auto database = ref.watch(appDatabaseProvider);
        auto watch = std::make_shared<db::AppDatabase::Watch<std::optional<db::AppSetting>>>(
            database->watchSettings([sink](const std::optional<db::AppSetting>& row) { sink.push(row); }));
        QObject::connect(watch->get(), &db::WatchQueryBase::failed, [sink](const QString& m) { sink.fail(m); });
        ref.onDispose([watch] { watch->reset(); });
    }};

const StreamProvider<std::vector<db::Profile>> profilesProvider{
    "profilesProvider", [](Ref& ref, StreamSink<std::vector<db::Profile>> sink) {
        auto database = ref.watch(appDatabaseProvider);
        auto watch = std::make_shared<db::AppDatabase::Watch<std::vector<db::Profile>>>(
            database->watchProfiles([sink](const std::vector<db::Profile>& rows) { sink.push(rows); }));
        QObject::connect(watch->get(), &db::WatchQueryBase::failed, [sink](const QString& m) { sink.fail(m); });
        ref.onDispose([watch] { watch->reset(); });
    }};

// Watches both streams, so a change to either the profiles or the settings row picks again.
const Provider<AsyncValue<std::optional<db::Profile>>> currentProfileProvider{
    "currentProfileProvider",
    [](Ref& ref) { return pickCurrentProfile(ref.watch(profilesProvider), ref.watch(settingsProvider)); }};

const Provider<AsyncValue<std::optional<db::Playlist>>> activePlaylistProvider{
    "activePlaylistProvider", [](Ref& ref) { return pickActivePlaylist(ref.watch(playlistsProvider)); }};

const Provider<bool> multiPlaylistActiveProvider{"multiPlaylistActiveProvider", [](Ref& ref) {
                                                     const auto* list = ref.watch(playlistsProvider).value();
                                                     // A list that has not loaded counts as false, as
                                                     // does a single playlist; two or more give true.
                                                     return list && list->size() > 1;
                                                 }};

const StateProvider<bool> demoModeProvider{"demoModeProvider", [](Ref&) { return false; }};

} // namespace tarvo::state
