/*
 * Counts the titles per category and in total, for films, series and live channels of one playlist
 * and for films and series across all playlists. Each build function reads its inputs from other
 * cells while the Ref is valid, packs them into an argument struct and starts a coroutine that
 * pushes results into the sink until its BuildLife ends. A stored finished count is shown first,
 * then replaced once the new count is done. CategoryCounter does the stepping and saving for films
 * and series, so an interrupted count can be resumed; its flush must run before a coroutine
 * reports its end. The all-playlists cells sum stored counts and continue the unfinished ones.
 */
#include "state/vod/CatalogueStatsCells.h"

#include "core/Artwork.h"
#include "core/AsyncWait.h"
#include "core/DeviceFacts.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/database/AppDatabase.h"
#include "data/domain/LiveLists.h"
#include "state/adult/AdultCells.h"
#include "state/hidden/HiddenContent.h"
#include "state/live/LiveCells.h"
#include "state/playback/PlayerServices.h"
#include "state/scope/Scopes.h"
#include "state/vod/CatalogueLists.h"
#include "state/vod/CatalogueSeams.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace tarvo::state {

namespace {

// These words are also part of the cache keys made by countStatsKey, so changing one loses the
// counts stored under it.
const QString kMovie = QStringLiteral("movie");
const QString kSeries = QStringLiteral("series");
const QString kLive = QStringLiteral("live");

QSet<QString> statsIdSet(const QStringList& ids) { return QSet<QString>(ids.begin(), ids.end()); }

// The stored finished result of a kind and playlist for the current adult mode, at most 3 days old.
QCoro::Task<std::optional<FinishedCount>> readCachedStats(std::shared_ptr<db::AppDatabase> database, QString kind,
                                                          QString mode, QString playlistId) {
    // Without a playlist id there is no record to look for; writeLiveRecord skips the same case.
    if (playlistId.isEmpty()) co_return std::nullopt;
    try {
        auto reading = database->getCacheWithAge(countStatsKey(kind, mode, playlistId),
                                                 std::chrono::milliseconds(kCountRecordTtlMs));
        const auto stored = co_await reading;
        if (!stored) co_return std::nullopt;
        co_return decodeFinishedCount(stored->payload, Clock::instance().nowMs());
    } catch (...) {
        // A cache failure counts as no record: the caller then simply counts without an earlier
        // figure to show.
        log::caught(u"readCachedStats");
        co_return std::nullopt;
    }
}

// Puts an earlier finished count over today's category list. The figures are marked complete
// although a recount may be running; counted alone tells how far that recount is.
CatalogueStats storedOver(const FinishedCount& stored, const QList<Category>& categories, qint64 counted) {
    CatalogueStats s;
    s.total = stored.total;
    s.byId = stored.by;
    s.categories = categories;
    s.complete = true;
    s.counted = counted;
    return s;
}

// Waits until the cell changes or `limitMs` passed, whichever comes first.
QCoro::Task<> changeOrTimeout(QPointer<CellBase> cell, qint64 limitMs) {
    if (!cell) co_return;
    // Both callbacks hold a copy of the same one-shot. Whichever runs first wakes the waiter, and
    // the isSet test keeps the other from setting it again.
    OneShot done;
    const auto connection = QObject::connect(cell.data(), &CellBase::changed, cell.data(), [done]() mutable {
        if (!done.isSet()) done.set();
    });
    const Clock::TimerId timer = Clock::instance().callLater(limitMs, cell.data(), [done]() mutable {
        if (!done.isSet()) done.set();
    });
    co_await done;
    // Either the signal or the timer may still be pending after the wake-up, so both are released.
    QObject::disconnect(connection);
    Clock::instance().cancel(timer);
}

// A playlist's catalogue, waited for at most the scope's limit; none without one.
QCoro::Task<std::shared_ptr<ContentRepository>> repositoryWithin(Container* container, std::shared_ptr<BuildLife> life,
                                                                 QString playlistId) {
    // Fixed once, before the loop: a cell that keeps changing without getting a value cannot
    // stretch the wait. The monotonic clock keeps changes of the system time out of it.
    const qint64 deadline = Clock::instance().monotonicMs() + kScopeRepositoryLimitMs;
    for (;;) {
        if (!life->alive()) co_return std::shared_ptr<ContentRepository>{};
        // Asked again on each turn, because the user may switch playlists during the wait and the
        // repository then comes from the other cell.
        const bool active = activePlaylistStamp(container->read(activePlaylistProvider)) == playlistId;
        CellBase& cell = active ? static_cast<CellBase&>(container->cell(contentRepoForActivePlaylistProvider))
                                : container->cell(contentRepoForPlaylistProvider, playlistId);
        const auto& value = active ? container->read(contentRepoForActivePlaylistProvider)
                                   : container->read(contentRepoForPlaylistProvider, playlistId);
        // The value itself may be a null repository, so callers test the pointer as well.
        if (value.hasData()) co_return *value.data;
        const qint64 left = deadline - Clock::instance().monotonicMs();
        if (value.hasError() || left <= 0) co_return std::shared_ptr<ContentRepository>{};
        auto waiting = changeOrTimeout(&cell, left);
        co_await waiting;
    }
}

bool somethingPlaying(Container* container) {
    try {
        return container->read(nowWatchingProvider).has_value();
    } catch (...) {
        // If the player cannot be asked, it counts as playing, so background counting holds back.
        return true;
    }
}

// ---- the film and series sweep --------------------------------------------------------------

struct SweepArgs {
    QString kind;
    QString playlistId;
    std::shared_ptr<ContentRepository> repo;
    std::shared_ptr<db::AppDatabase> database;
    AdultVisibility visibility{AdultVisibility::hidden};
    QSet<QString> adultIds;
    // The folders hidden when the build started. Later changes reach the sweep only through the
    // restart in buildSweep.
    QSet<QString> hidden;
};

// Runs one sweep: load the categories, open the counter, show what is known already, count step by
// step, flush, then report the end as an error, a pause or the final figures. The arguments are
// taken by value because the coroutine outlives the build function that starts it.
QCoro::Task<> runSweep(std::shared_ptr<BuildLife> life, StreamSink<CatalogueStats> sink, SweepArgs a,
                       std::shared_ptr<QSet<QString>> remembered, std::function<void(qint64)> restartAfter) {
    const auto alive = [life] { return life->alive(); };
    QList<Category> list;
    try {
        auto loading = categoriesToCount(a.repo, a.kind, a.visibility);
        list = co_await loading;
    } catch (...) {
        log::caught(u"catalogueSweep.categories");
        // Pushed as a value, not as an error, so the cell shows an incomplete count with no
        // figures.
        if (alive()) sink.push(failedStats());
        co_return;
    }
    if (!alive()) co_return;
    // The left-out ids are handed back through remembered, so the watcher in buildSweep can tell
    // when one of them is shown again.
    auto [kept, hiddenSeen] = withoutHiddenFolders(list, a.hidden);
    *remembered = hiddenSeen;
    auto opening = CategoryCounter::open(
        kept, categoryCountFn(a.repo, a.kind, a.visibility, a.adultIds), *a.database, [life] { return !life->alive(); },
        a.kind, hiddenSeen, a.visibility, a.playlistId);
    std::unique_ptr<CategoryCounter> counter = co_await opening;
    // Nothing is left to fetch, so the counter's own figures are final and the older stored record
    // is not needed.
    if (!counter->hasWork()) {
        auto flushing = counter->flush();
        co_await flushing;
        if (alive()) sink.push(counter->stats(kept));
        co_return;
    }
    std::optional<FinishedCount> stored;
    if (!kept.isEmpty()) {
        auto reading = readCachedStats(a.database, a.kind, adultModeName(a.visibility), a.playlistId);
        stored = co_await reading;
    }
    if (!alive()) co_return;
    if (stored) sink.push(storedOver(*stored, kept, 0));
    // With a stored record the total stays steady during a recount: if 5,000 titles were stored
    // and 30 categories are done, the snapshot says 5,000 with counted 30, not the smaller partial
    // sum. Without one the partial figures are shown as incomplete.
    const auto snapshot = [&] {
        if (stored) return storedOver(*stored, kept, counter->attempted());
        CatalogueStats s;
        s.total = counter->total();
        s.byId = counter->by();
        s.categories = kept;
        s.complete = false;
        s.counted = counter->attempted();
        return s;
    };
    // A resumed count already has figures from an earlier run; showing them now avoids waiting for
    // the next snapshot step.
    if (counter->resumed() && !counter->complete()) sink.push(snapshot());
    std::exception_ptr error;
    try {
        int steps = 0;
        while (alive()) {
            auto stepping = counter->next();
            // False ends the stepping for a pause as well as for a finished count; paused below
            // tells them apart.
            if (!co_await stepping) break;
            // Snapshots are spaced by steps, so the listeners of the cell are not woken for each
            // category.
            if (++steps == kSweepSnapshotEvery) {
                steps = 0;
                if (alive()) sink.push(snapshot());
            }
            auto saving = counter->saveIfDue();
            co_await saving;
        }
    } catch (...) {
        // Kept for later because a coroutine cannot await inside a catch block, and the flush has
        // to come first.
        error = std::current_exception();
    }
    // Done before the alive test, so the progress of an ended build is saved too and a later one
    // can resume from it.
    auto flushing = counter->flush();
    co_await flushing;
    if (!alive()) co_return;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            sink.fail(QString::fromUtf8(e.what()));
        } catch (...) {
            sink.fail(QStringLiteral("unknown error"));
        }
        co_return;
    }
    // The counter stopped early, so the figures so far are shown and a rebuild is booked for when
    // the repository takes background requests again.
    if (counter->paused()) {
        sink.push(snapshot());
        restartAfter(a.repo->backgroundResumeIn());
        co_return;
    }
    sink.push(counter->stats(kept));
}

// Starts the sweep of the scoped playlist. What is watched here rebuilds the cell when it changes;
// the hidden folders are only read, since most changes to them need no new count.
void buildSweep(Ref& ref, StreamSink<CatalogueStats> sink, const StreamProvider<CatalogueStats>& self,
                const QString& kind, const QString& hiddenKey) {
    const auto playlistId = ref.watch(vodPlaylistIdProvider);
    if (!playlistId || playlistId->isEmpty()) return;
    SweepArgs a;
    a.kind = kind;
    a.playlistId = *playlistId;
    a.repo = currentPlaylistRepo(ref, *playlistId);
    // currentPlaylistRepo watches the repository, so the build runs again once there is one.
    if (!a.repo) return;
    a.visibility = ref.watch(adultVisibilityProvider);
    a.adultIds = adultIdsOrNone(ref.watch(adultCategoryIdsProvider));
    a.database = ref.read(appDatabaseProvider);
    a.hidden = ref.read(hiddenByPlaylistProvider, hiddenKey).forPlaylist(*playlistId);

    const std::shared_ptr<BuildLife> life = BuildLife::of(ref);
    Container* container = &ref.container();
    // Becomes null when the cell is destroyed, which the delayed callbacks below test before they
    // use it.
    QPointer<CellBase> cell = &container->cell(self);
    auto remembered = std::make_shared<QSet<QString>>();

    // Unhiding a category the sweep left out restarts it; hiding more only changes the derived figures.
    CellBase& hiddenCell = container->cell(hiddenByPlaylistProvider, hiddenKey);
    const auto watch = QObject::connect(&hiddenCell, &CellBase::changed, &hiddenCell, [=] {
        // Put off to the next turn of the event loop, so the cell is not invalidated in the middle
        // of another cell's change signal. The build may have ended by then, hence the new life
        // test.
        QTimer::singleShot(0, cell.data(), [=] {
            if (!life->alive() || remembered->isEmpty()) return;
            const QSet<QString>& now = container->read(hiddenByPlaylistProvider, hiddenKey).forPlaylist(a.playlistId);
            // If the sweep left out a and b, hiding c as well changes nothing here, but a hidden
            // set of only a means b has to be counted, so the cell is rebuilt.
            const bool unhidden = std::any_of(remembered->begin(), remembered->end(),
                                              [&](const QString& id) { return !now.contains(id); });
            if (unhidden && cell) cell->invalidate();
        });
    });
    // Shared by restartAfter, which sets it, and the end handler, which cancels it; without that a
    // timer of an ended build could still invalidate the cell.
    auto timer = std::make_shared<std::optional<Clock::TimerId>>();
    life->onEnd([watch, timer] {
        QObject::disconnect(watch);
        if (*timer) Clock::instance().cancel(**timer);
    });
    // Books one rebuild after the given wait plus a margin, never sooner than the floor, so a
    // reported wait of 0 does not lead to a tight restart loop.
    auto restartAfter = [cell, life, timer](qint64 waitMs) {
        if (!cell || !life->alive()) return;
        if (*timer) Clock::instance().cancel(**timer);
        *timer = Clock::instance().callLater(std::max(waitMs + kSweepResumeExtraMs, kSweepResumeFloorMs), cell.data(),
                                             [cell] {
                                                 if (cell) cell->invalidate();
                                             });
    };
    // Not awaited: the coroutine runs on by itself and checks life. The watcher above captured its
    // own copy of a, so moving it here is fine.
    runSweep(life, sink, std::move(a), remembered, restartAfter);
}

// ---- live channels --------------------------------------------------------------------------

struct LiveArgs {
    QString playlistId;
    std::shared_ptr<ContentRepository> repo;
    std::shared_ptr<db::AppDatabase> database;
    AdultVisibility visibility{AdultVisibility::hidden};
    QSet<QString> adultIds;
    // Used only where runLive filters the channels itself, which is the low-memory way.
    bool strict{false};
    QSet<QString> hiddenChannels;
    // Desktop: every channel, once loaded (none while loading); an error message when it failed.
    std::optional<QList<LiveChannel>> channels;
    // With neither channels nor this message set, the channels are still loading.
    std::optional<QString> channelsError;
};

QCoro::Task<> writeLiveRecord(std::shared_ptr<db::AppDatabase> database, QString mode, QString playlistId,
                              CatalogueStats stats) {
    if (playlistId.isEmpty()) co_return;
    QJsonObject by;
    for (auto it = stats.byId.begin(); it != stats.byId.end(); ++it) by.insert(it.key(), it.value());
    // Has the total, by and complete fields under the key that readCachedStats asks for, so the
    // next build can show this count at once.
    const QJsonObject record{
        {QStringLiteral("total"), stats.total}, {QStringLiteral("by"), by}, {QStringLiteral("complete"), true}};
    try {
        auto writing = database->putCache(countStatsKey(kLive, mode, playlistId),
                                          QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
        co_await writing;
    } catch (...) {
        log::caught(u"liveStats.write"); // best effort: the next build counts again
    }
}

// Counts live channels in one of two ways: from the full channel list already loaded by another
// cell, or on low-memory devices by fetching one category after the other.
QCoro::Task<> runLive(std::shared_ptr<BuildLife> life, StreamSink<CatalogueStats> sink, LiveArgs a) {
    const auto alive = [life] { return life->alive(); };
    QList<Category> categories;
    try {
        auto loading = a.repo->liveCategories();
        categories = filterAdultCategories(co_await loading, a.visibility);
    } catch (...) {
        log::caught(u"liveStats.categories");
        if (alive()) sink.push(failedStats());
        co_return;
    }
    const QString mode = adultModeName(a.visibility);
    auto reading = readCachedStats(a.database, kLive, mode, a.playlistId);
    const std::optional<FinishedCount> stored = co_await reading;
    if (!alive()) co_return;
    if (stored) sink.push(storedOver(*stored, categories, 0));
    // Hidden channels and entries whose name is only a divider between groups do not count as
    // channels.
    const auto shown = [&](const LiveChannel& c) {
        return !a.hiddenChannels.contains(c.streamId()) && !isChannelDividerName(QStringView(c.name()));
    };
    CatalogueStats result;
    result.categories = categories;
    bool failed = false;
    if (!DeviceTier::isLowRam()) {
        if (a.channelsError) {
            result.complete = false;
            sink.push(result);
            co_return;
        }
        if (!a.channels) co_return; // the build runs again once they are loaded
        for (const LiveChannel& c : *a.channels) {
            if (!shown(c)) continue;
            ++result.total;
            // A channel without a category counts in the total but in no category, so the total
            // may be larger than the sum of the parts.
            const QString id = c.categoryId().value_or(QString());
            if (!id.isEmpty()) ++result.byId[id];
        }
        // The whole list was walked in one go, so all categories count as done.
        result.counted = categories.size();
    } else {
        for (const Category& category : categories) {
            // One category's list is loaded, counted and dropped before the next, so the full
            // channel list is never held in memory.
            try {
                ListOptions options;
                options.categoryId = category.categoryId();
                options.priority = FetchPriority::background;
                auto fetching = a.repo->liveStreams(options);
                const QList<LiveChannel> channels = filterAdultChannels(co_await fetching, a.visibility, a.adultIds,
                                                                        a.strict);
                qint64 n = 0;
                for (const LiveChannel& c : channels)
                    if (shown(c)) ++n;
                result.byId.insert(category.categoryId(), n);
                result.total += n;
            } catch (...) {
                log::caught(u"liveStats.category");
                // The failed category gets no entry and the count goes on; the flag makes the
                // result incomplete at the end.
                failed = true;
            }
            if (!alive()) co_return;
            // Failed categories count as attempted too, so progress still reaches the number of
            // categories.
            if (++result.counted % kSweepSnapshotEvery == 0) {
                if (stored) sink.push(storedOver(*stored, categories, result.counted));
                else {
                    // Pushed as a marked copy, since result itself is still being filled.
                    CatalogueStats snap = result;
                    snap.complete = false;
                    sink.push(snap);
                }
            }
        }
    }
    result.complete = !failed;
    // A partial count is never written, so it cannot replace an earlier full record.
    if (!failed) {
        auto writing = writeLiveRecord(a.database, mode, a.playlistId, result);
        co_await writing;
    }
    if (alive()) sink.push(result);
}

// ---- the all-playlists scope ----------------------------------------------------------------

struct ScopeArgs {
    QString kind;
    QStringList playlistIds;
    // Hidden folder ids by playlist id, copied at build time.
    QHash<QString, QSet<QString>> hidden;
    AdultVisibility visibility{AdultVisibility::hidden};
    std::shared_ptr<db::AppDatabase> database;
};

using SaveReport = std::function<QCoro::Task<>()>;

// Counts one playlist for the scope, reporting each save and once at the end.
QCoro::Task<> countPlaylistNow(Container* container, std::shared_ptr<BuildLife> life, ScopeArgs a, QString playlistId,
                               std::function<bool()> stop, SaveReport report) {
    if (DeviceTier::isLowRam()) co_return;
    // Declared outside the try block because the stepping, the flush and the reports below use it
    // after opening.
    std::unique_ptr<CategoryCounter> counter;
    try {
        auto sourcing = repositoryWithin(container, life, playlistId);
        const std::shared_ptr<ContentRepository> repo = co_await sourcing;
        // A playlist whose provider has paused background requests is skipped, not waited for, so
        // the next one gets its turn.
        if (!repo || repo->backgroundPause() || stop()) co_return;
        auto loading = categoriesToCount(repo, a.kind, a.visibility);
        const QList<Category> list = co_await loading;
        if (stop()) co_return;
        auto [kept, hiddenSeen] = withoutHiddenFolders(list, a.hidden.value(playlistId));
        const QSet<QString> adultIds = adultIdsOrNone(container->read(adultCategoryIdsProvider));
        auto opening = CategoryCounter::open(kept, categoryCountFn(repo, a.kind, a.visibility, adultIds), *a.database,
                                             stop, a.kind, hiddenSeen, a.visibility, playlistId);
        counter = co_await opening;
    } catch (...) {
        // A failure to open skips only this playlist; a failure while counting is thrown again at
        // the end and reaches runScope.
        log::caught(u"scopeCount.open");
        co_return;
    }
    std::exception_ptr error;
    try {
        while (!stop()) {
            auto stepping = counter->next();
            if (!co_await stepping) break;
            auto saving = counter->saveIfDue();
            // True when progress was written. Only then can the stored totals that runScope sums
            // have changed.
            if (co_await saving) {
                auto reporting = report();
                co_await reporting;
            }
            // Gives the event loop a turn between steps, so steps that end without waiting cannot
            // hold up the program.
            auto pause = sleepFor(0);
            co_await pause;
        }
    } catch (...) {
        error = std::current_exception();
    }
    auto flushing = counter->flush();
    co_await flushing;
    // The flush may have written more, so the caller is told once more, even after an error.
    auto reporting = report();
    co_await reporting;
    if (error) std::rethrow_exception(error);
}

// Pushes the sum of the stored counts, then counts the unfinished playlists one at a time and sums
// again as their progress is saved. The figures come from the database each time, not from the
// running counters.
QCoro::Task<> runScope(Container* container, std::shared_ptr<BuildLife> life, StreamSink<ScopeRecord> sink, ScopeArgs a,
                       bool playing) {
    try {
        auto summing = sumCachedTotals(*a.database, a.kind, a.playlistIds, a.hidden, a.visibility);
        const ScopeSum first = co_await summing;
        if (!life->alive()) co_return;
        sink.push(first.record);
        // During playback and on low-memory devices the stored sum is all that is given.
        if (playing || DeviceTier::isLowRam()) co_return;
        // Asked between steps, so counting gives way soon after playback starts.
        const auto stop = [life, container] { return !life->alive() || somethingPlaying(container); };
        qint64 lastEmit = Clock::instance().monotonicMs();
        // Captures locals by reference, which holds because each call is awaited before this
        // coroutine ends.
        const auto emitSum = [&]() -> QCoro::Task<> {
            auto again = sumCachedTotals(*a.database, a.kind, a.playlistIds, a.hidden, a.visibility);
            const ScopeSum now = co_await again;
            lastEmit = Clock::instance().monotonicMs();
            if (life->alive()) sink.push(now.record);
        };
        for (const QString& id : first.unfinished) {
            if (stop()) break;
            bool reported = false;
            SaveReport report = [&]() -> QCoro::Task<> {
                reported = true;
                // Too soon after the last sum, so this one is left out. reported is already set,
                // and the closing sum after the playlist makes up for it.
                if (Clock::instance().monotonicMs() - lastEmit < kScopeEmitSpacingMs) co_return;
                auto emitting = emitSum();
                co_await emitting;
            };
            auto counting = countPlaylistNow(container, life, a, id, stop, report);
            co_await counting;
            if (reported && life->alive()) {
                auto emitting = emitSum();
                co_await emitting;
            }
        }
    } catch (const BuildCancelled&) {
    } catch (...) {
        log::caught(u"scopeTotals");
    }
}

void buildScope(Ref& ref, StreamSink<ScopeRecord> sink, const Provider<AsyncValue<CatalogueStats>>& single,
                const QString& kind, const QString& hiddenKey) {
    // Followed, never waited for: in the all-playlists scope it has no value at all.
    (void)ref.watch(single);
    ScopeArgs a;
    a.kind = kind;
    // Empty ids are dropped, as counts are stored per playlist id.
    for (const QString& id : ref.watch(vodScopeIdsProvider))
        if (!id.isEmpty()) a.playlistIds << id;
    a.visibility = ref.watch(adultVisibilityProvider);
    // Watched, so the end of playback rebuilds the cell and the counting goes on from the saved
    // progress.
    const bool playing = ref.watch(nowWatchingProvider).has_value();
    // Watched here, unlike in buildSweep: the hidden folders go into the sum itself, and summing
    // stored counts again is cheap next to a sweep.
    const HiddenByPlaylist& hidden = ref.watch(hiddenByPlaylistProvider, hiddenKey);
    for (const QString& id : a.playlistIds) a.hidden.insert(id, hidden.forPlaylist(id));
    a.database = ref.read(appDatabaseProvider);
    runScope(&ref.container(), BuildLife::of(ref), sink, std::move(a), playing);
}

} // namespace

CatalogueStats failedStats() {
    CatalogueStats s;
    s.complete = false;
    return s;
}

// Leaves out adult categories first, then high-resolution ones by name. Any kind other than the
// film one loads the series categories.
QCoro::Task<QList<Category>> categoriesToCount(std::shared_ptr<ContentRepository> repo, QString kind,
                                               AdultVisibility visibility) {
    auto loading = kind == kMovie ? repo->vodCategories() : repo->seriesCategories();
    const QList<Category> categories = filterAdultCategories(co_await loading, visibility);
    co_return hideHighResVod(categories, [](const Category& c) { return c.categoryName(); });
}

CategoryCounter::CountFn categoryCountFn(std::shared_ptr<ContentRepository> repo, QString kind,
                                         AdultVisibility visibility, QSet<QString> adultIds) {
    // A longer list lifetime than the repository's own lets a count reuse lists that are already
    // stored; max keeps the repository's value when that is longer.
    const qint64 ttl = std::max(repo->listTtlMs(), kCountListTtlMs);
    return [repo, kind, visibility, adultIds, ttl](Category category) -> QCoro::Task<qint64> {
        ListOptions options;
        options.categoryId = category.categoryId();
        options.ttlMs = ttl;
        // Background priority and no revalidation keep a sweep over many categories from competing
        // with the lists the user opens.
        options.priority = FetchPriority::background;
        options.revalidate = false;
        if (kind == kMovie) {
            auto loading = repo->vodStreams(options);
            // Titles are filtered again inside an allowed category, by the same adult and
            // high-resolution rules, so the count fits the titles that may be listed.
            const QList<Movie> films = filterAdultMovies(co_await loading, visibility, adultIds);
            co_return hideHighResVod(films, [](const Movie& m) { return m.name(); }).size();
        }
        auto loading = repo->series(options);
        const QList<Series> shows = filterAdultSeries(co_await loading, visibility, adultIds);
        co_return hideHighResVod(shows, [](const Series& s) { return s.name(); }).size();
    };
}

// Returns the kept categories and the hidden ids that were really in the list. For the categories
// a and b with a and x hidden, it keeps b and reports a; showing x again later then restarts
// nothing.
std::pair<QList<Category>, QSet<QString>> withoutHiddenFolders(const QList<Category>& categories,
                                                               const QSet<QString>& hidden) {
    if (hidden.isEmpty()) return {categories, {}};
    std::pair<QList<Category>, QSet<QString>> out;
    for (const Category& c : categories) {
        if (hidden.contains(c.categoryId())) out.second.insert(c.categoryId());
        else out.first.append(c);
    }
    return out;
}

// Takes the hidden folders out of finished figures without a new count. An error passes through
// unchanged.
AsyncValue<CatalogueStats> visibleCatalogueStats(const AsyncValue<CatalogueStats>& value, const QSet<QString>& hidden) {
    if (hidden.isEmpty() || value.hasError()) return value;
    if (value.hasData()) return AsyncValue<CatalogueStats>::ofData(value.data->withoutHidden(hidden));
    // A reload that still carries its earlier figures stays in the loading state, but hidden
    // folders are taken out of those figures as well.
    if (value.data) return AsyncValue<CatalogueStats>::loading(value.data->withoutHidden(hidden));
    return value;
}

void buildMovieSweep(Ref& ref, StreamSink<CatalogueStats> sink) {
    buildSweep(ref, std::move(sink), movieCatalogueSweepProvider, kMovie, kHiddenVodCategories);
}
void buildSeriesSweep(Ref& ref, StreamSink<CatalogueStats> sink) {
    buildSweep(ref, std::move(sink), seriesCatalogueSweepProvider, kSeries, kHiddenSeriesCategories);
}

// Follows the hidden folders itself, so hiding one changes the figures at once while the sweep
// runs on.
AsyncValue<CatalogueStats> movieCatalogueStats(Ref& ref) {
    return visibleCatalogueStats(ref.watch(movieCatalogueSweepProvider),
                                 statsIdSet(ref.watch(hiddenVodCategoriesProvider).state()));
}
AsyncValue<CatalogueStats> seriesCatalogueStats(Ref& ref) {
    return visibleCatalogueStats(ref.watch(seriesCatalogueSweepProvider),
                                 statsIdSet(ref.watch(hiddenSeriesCategoriesProvider).state()));
}

// Gathers the inputs of a live count. It waits for the repository of the active playlist, and a
// missing one gives empty figures, not a failure.
void buildLiveStats(Ref& ref, StreamSink<CatalogueStats> sink) {
    const auto& source = ref.watch(contentRepoForActivePlaylistProvider);
    if (source.isLoading()) return;
    LiveArgs a;
    a.repo = source.value() ? *source.value() : nullptr;
    if (!a.repo) {
        sink.push(CatalogueStats::empty());
        return;
    }
    a.playlistId = activePlaylistStamp(ref.read(activePlaylistProvider));
    a.database = ref.read(appDatabaseProvider);
    a.visibility = ref.watch(adultVisibilityProvider);
    a.adultIds = adultIdsOrNone(ref.watch(adultCategoryIdsProvider));
    a.strict = ref.watch(adultStrictProvider);
    // A change here rebuilds the cell, because hidden channels are left out one by one during the
    // count.
    a.hiddenChannels = statsIdSet(ref.watch(hiddenChannelsProvider).state());
    if (!DeviceTier::isLowRam()) {
        // The empty category id asks for all channels. Watching the cell starts this build again
        // when they arrive; until then runLive can push only the stored count.
        const auto& channels = ref.watch(allChannelsForCategoryProvider, QString());
        if (channels.hasData()) a.channels = *channels.data;
        else if (channels.hasError()) a.channelsError = channels.error;
    }
    runLive(BuildLife::of(ref), sink, std::move(a));
}

// Follows the single-playlist figures and sums with the film folders' hidden set; the series
// version below does the same with its own.
void buildMovieScope(Ref& ref, StreamSink<ScopeRecord> sink) {
    buildScope(ref, std::move(sink), movieCatalogueStatsProvider, kMovie, kHiddenVodCategories);
}
void buildSeriesScope(Ref& ref, StreamSink<ScopeRecord> sink) {
    buildScope(ref, std::move(sink), seriesCatalogueStatsProvider, kSeries, kHiddenSeriesCategories);
}

} // namespace tarvo::state

namespace tarvo::state {

// The builder names this same provider to find its cell, which it needs for restarts, so the two
// have to stay paired.
const StreamProvider<CatalogueStats> movieCatalogueSweepProvider{"movieCatalogueSweepProvider", buildMovieSweep};

const StreamProvider<CatalogueStats> seriesCatalogueSweepProvider{"seriesCatalogueSweepProvider", buildSeriesSweep};

const Provider<AsyncValue<CatalogueStats>> movieCatalogueStatsProvider{"movieCatalogueStatsProvider",
                                                                       movieCatalogueStats};

const Provider<AsyncValue<CatalogueStats>> seriesCatalogueStatsProvider{"seriesCatalogueStatsProvider",
                                                                        seriesCatalogueStats};

const StreamProvider<CatalogueStats> liveCatalogueStatsProvider{"liveCatalogueStatsProvider", buildLiveStats};

const StreamProvider<ScopeRecord> allPlaylistsMovieScopeProvider{"allPlaylistsMovieScopeProvider", buildMovieScope};

const StreamProvider<ScopeRecord> allPlaylistsSeriesScopeProvider{"allPlaylistsSeriesScopeProvider", buildSeriesScope};

} // namespace tarvo::state
