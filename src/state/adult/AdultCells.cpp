/*
 * Decides whether adult categories may be shown and gathers the category ids that count as adult.
 * An unlock belongs to one profile, and visibility is worked out from that unlock and the current
 * profile. The id cells load category lists in coroutines that report through a sink, and a
 * BuildLife tells those coroutines, their timers and their retries when the build that started
 * them is over. The active playlist publishes what it could load and fills the gaps later, while
 * another playlist publishes a full set or none, where none means unknown.
 */
#include "state/adult/AdultCells.h"

#include "core/Artwork.h"
#include "core/AsyncWait.h"
#include "core/DeviceFacts.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/repositories/M3uContentRepository.h"

#include <QPointer>

namespace tarvo::state {

// Hidden is the answer for every doubtful case: no profile value, a kid profile, no unlock, or an
// unlock made under another profile. With an unlock for profile A and B current, the ids differ
// and the result is hidden.
AdultVisibility adultVisibilityFor(const AsyncValue<std::optional<db::Profile>>& profile,
                                   const std::optional<AdultUnlock>& unlock) {
    const auto* p = profile.value();
    if (!p || !*p || (*p)->isKid || !unlock) return AdultVisibility::hidden;
    return unlock->profileId == (*p)->id ? AdultVisibility::visible : AdultVisibility::hidden;
}

void lockAdult(Container& container) { container.set(adultUnlockedAtProvider, std::optional<AdultUnlock>{}); }

// Without a loaded profile, or with a kid profile, the call changes nothing, so an earlier unlock
// also stays as it was.
void markAdultUnlocked(Container& container) {
    const auto* p = container.read(currentProfileProvider).value();
    if (!p || !*p || (*p)->isKid) return;
    container.set(adultUnlockedAtProvider,
                  std::optional<AdultUnlock>{AdultUnlock{(*p)->id, Clock::instance().nowMs()}});
}

AdultUnlockScope::AdultUnlockScope(Container& container, QObject* parent) : QObject(parent), m_container(container) {
    // Checked on the next turn: the cell signals while its readers are still being marked.
    connect(&container.cell(currentProfileProvider), &CellBase::changed, this, [this] { m_checkLater.request(); });
}

// Clears an unlock whose profile is no longer the current one. Visibility already hides in that
// case, but without the clearing a return to the first profile would show adult content again
// without a new unlock.
void AdultUnlockScope::check() {
    const auto& unlock = m_container.read(adultUnlockedAtProvider);
    if (!unlock) return;
    const auto& current = m_container.read(currentProfileProvider);
    // A profile that is still loading proves nothing yet, so the unlock survives a reload. Once
    // loading ends, a missing value or a kid profile locks.
    if (current.isLoading()) return;
    const auto* p = current.value();
    if (p && *p && !(*p)->isKid && (*p)->id == unlock->profileId) return;
    lockAdult(m_container);
}

// A settled cell is answered at once, and the limit applies only while it is loading. None covers
// unknown ids, a failed load and a timeout alike, so the caller can't tell these apart.
QCoro::Task<PlaylistAdultIds> adultIdsWithin(std::shared_ptr<Ref> ref, QString playlistId, qint64 limitMs) {
    const auto& now = ref->watch(adultCategoryIdsForPlaylistProvider, playlistId);
    if (!now.isLoading()) {
        const auto* known = now.value();
        co_return known ? *known : std::nullopt;
    }
    // The race only reports whether the work finished in time, so the ids travel through this
    // shared box, which is read only after the race was won.
    auto got = std::make_shared<PlaylistAdultIds>();
    auto work = [ref, playlistId, got]() -> QCoro::Task<> {
        auto waiting = awaitData(ref, adultCategoryIdsForPlaylistProvider, playlistId);
        *got = co_await waiting;
    };
    auto racing = finishWithin(work, limitMs);
    if (!co_await racing) co_return std::nullopt;
    PlaylistAdultIds out = *got;
    co_return out;
}

QSet<QString> adultIdsOrNone(const AsyncValue<QSet<QString>>& ids) {
    const auto* v = ids.value();
    return v ? *v : QSet<QString>{};
}

// The empty set returned here can mean "no adult categories" as well as "not known yet"; a caller
// that must tell them apart needs the optional from the cell itself.
QSet<QString> knownAdultIdsFor(Ref& ref, const QString& playlistId) {
    if (playlistId.isEmpty()) return {};
    const auto& value = ref.watch(adultCategoryIdsForPlaylistProvider, playlistId);
    // A heal or a reload keeps the last set known.
    if (value.data && *value.data) return **value.data;
    return {};
}

namespace {

// A retry loop: schedule sets a timer, the timer runs the step, and a step that fails schedules
// the next try. It ends when a step succeeds, when the back-off gives no further delay, or when
// alive turns false.
struct Heal : std::enable_shared_from_this<Heal> {
    HealStep step;
    int attempt{0};
    bool alive{true};
    std::optional<Clock::TimerId> timer;

    void schedule() {
        // The delay is looked up before the count goes up, so the first try waits the delay for
        // attempt 0, the second that for attempt 1.
        const std::optional<qint64> delay = adultHealDelayMs(attempt);
        if (!alive || !delay) return;
        ++attempt;
        // The timer holds only a weak pointer, so a waiting timer doesn't keep a dropped loop
        // alive.
        std::weak_ptr<Heal> weak = weak_from_this();
        timer = Clock::instance().callLater(*delay, nullptr, [weak] {
            if (auto self = weak.lock()) {
                // This timer has fired, so its id is forgotten before the step runs; the end hook
                // then cancels only a timer that is still pending.
                self->timer.reset();
                if (self->alive) self->run();
            }
        });
    }

    // Static with an owning parameter, because the coroutine frame must keep the loop alive while
    // the step is suspended. A step that throws leaves done false and is retried like one that
    // returned false.
    static QCoro::Task<> runStep(std::shared_ptr<Heal> self) {
        bool done = false;
        try {
            std::weak_ptr<Heal> weak = self;
            // Ending the build doesn't interrupt a running step. The step gets this check instead
            // and has to ask it before it publishes anything.
            auto trying = self->step([weak] {
                auto s = weak.lock();
                return s && s->alive;
            });
            done = co_await trying;
        } catch (...) {
            log::caught(u"adultHeal");
        }
        if (!done) self->schedule();
    }

    void run() { runStep(shared_from_this()); }
};

using Ids = std::shared_ptr<QSet<QString>>;
using Loader = QCoro::Task<QList<Category>> (ContentRepository::*)();

// Adds the adult ids of one category list; false when the list failed to load.
QCoro::Task<bool> collectFrom(std::shared_ptr<ContentRepository> repository, Loader loader, Ids ids) {
    // The set is touched only after the whole list has arrived, so a list that fails to load adds
    // nothing to it.
    try {
        auto loading = ((*repository).*loader)();
        const QList<Category> categories = co_await loading;
        collectAdultCategoryIds(categories, *ids);
        co_return true;
    } catch (...) {
        log::caught(u"adultCategoryIds");
        co_return false;
    }
}

// Loads the three lists one after another and publishes once, even if some failed. If the live and
// series lists load and the VOD list fails, the ids of the first two are pushed and only the VOD
// list is handed to the retry.
QCoro::Task<> loadAdultIds(std::shared_ptr<BuildLife> life, std::shared_ptr<ContentRepository> repository,
                           StreamSink<QSet<QString>> sink) {
    auto ids = std::make_shared<QSet<QString>>();
    auto failed = std::make_shared<std::vector<Loader>>();
    for (Loader loader : {&ContentRepository::liveCategories, &ContentRepository::vodCategories,
                          &ContentRepository::seriesCategories}) {
        auto collecting = collectFrom(repository, loader, ids);
        if (!co_await collecting) failed->push_back(loader);
        // The build may have ended during the wait, and its sink must then get no more values.
        if (!life->alive()) co_return;
    }
    sink.push(*ids);
    if (failed->empty()) co_return;
    healAdultIds(life, [repository, ids, failed, sink](std::function<bool()> alive) -> QCoro::Task<bool> {
        const qsizetype before = ids->size();
        std::vector<Loader> again;
        // Swapping empties the shared list, so it collects only this round's failures. With VOD
        // and series outstanding, a round that loads VOD leaves just series, and the step returns
        // false to be called again.
        again.swap(*failed);
        for (Loader loader : again) {
            auto collecting = collectFrom(repository, loader, ids);
            if (!co_await collecting) failed->push_back(loader);
        }
        // Nothing here takes ids out of the set, so an unchanged size means nothing new was found
        // and readers needn't be told.
        if (alive() && ids->size() != before) sink.push(*ids);
        co_return failed->empty();
    });
}

} // namespace

// The dispose hook owns the life, so it lasts at least as long as the build, and coroutines may
// hold it longer to ask whether the build has ended.
std::shared_ptr<BuildLife> BuildLife::of(Ref& ref) {
    auto life = std::make_shared<BuildLife>();
    ref.onDispose([life] { life->end(); });
    return life;
}

// The flag falls first, so hooks already see the life as ended. They are moved out before running,
// so a hook that registers another can't disturb the loop.
void BuildLife::end() {
    m_alive = false;
    auto hooks = std::move(m_onEnd);
    for (auto& fn : hooks) fn();
}

// The step isn't run right away, since callers come here straight after a failed load; the first
// try waits for the first delay.
void healAdultIds(const std::shared_ptr<BuildLife>& life, HealStep step) {
    if (!life->alive()) return;
    auto heal = std::make_shared<Heal>();
    heal->step = std::move(step);
    // This hook holds the owning pointer that keeps the loop alive between tries, when the timer
    // has only a weak one.
    life->onEnd([heal] {
        heal->alive = false;
        if (heal->timer) Clock::instance().cancel(*heal->timer);
        heal->timer.reset();
    });
    heal->schedule();
}

// A repository that is loading, failed or absent gives an empty set at once. The watch builds the
// cell again when the repository changes.
void buildAdultCategoryIds(Ref& ref, StreamSink<QSet<QString>> sink) {
    const auto& source = ref.watch(contentRepoForActivePlaylistProvider);
    const auto* repository = source.value();
    if (!repository || !*repository) {
        sink.push({});
        return;
    }
    loadAdultIds(BuildLife::of(ref), *repository, sink);
}

namespace {

// One category list within its limit; none when it failed or took too long.
QCoro::Task<std::optional<QList<Category>>> listWithin(std::shared_ptr<ContentRepository> repository, Loader loader) {
    auto got = std::make_shared<std::optional<QList<Category>>>();
    auto work = [repository, loader, got]() -> QCoro::Task<> {
        auto loading = ((*repository).*loader)();
        *got = co_await loading;
    };
    try {
        // The limit counts for each list separately, so reading all three in a row can take up to
        // three times as long.
        auto racing = finishWithin(work, kOtherCategoryListLimitMs);
        if (!co_await racing) {
            log::line(u"ADULT_IDS", {{u"event", QStringLiteral("category list timed out")}});
            co_return std::nullopt;
        }
    } catch (...) {
        log::caught(u"adultIdsForPlaylist");
        co_return std::nullopt;
    }
    std::optional<QList<Category>> out = *got;
    co_return out;
}

// The adult ids of all three category lists; none when any of them fails or takes too long.
QCoro::Task<PlaylistAdultIds> readAdultIds(std::shared_ptr<ContentRepository> repository) {
    QSet<QString> ids;
    for (Loader loader : {&ContentRepository::liveCategories, &ContentRepository::vodCategories,
                          &ContentRepository::seriesCategories}) {
        auto loading = listWithin(repository, loader);
        const std::optional<QList<Category>> categories = co_await loading;
        // A partial set would make the missing list's adult categories look harmless, so one
        // failure turns the whole answer into none.
        if (!categories) co_return std::nullopt;
        collectAdultCategoryIds(*categories, ids);
    }
    co_return ids;
}

// Reads another playlist's ids; a failed read is tried again on the heal's back-off until one
// succeeds, and that one replaces the value in place.
QCoro::Task<> readOtherPlaylistIds(std::shared_ptr<BuildLife> life, std::shared_ptr<ContentRepository> repository,
                                   StreamSink<PlaylistAdultIds> sink) {
    auto reading = readAdultIds(repository);
    const PlaylistAdultIds ids = co_await reading;
    if (!life->alive()) co_return;
    // None is published too, so readers stop waiting while the retries go on. Each retry reads all
    // three lists again, because a failed read keeps nothing.
    sink.push(ids);
    if (ids) co_return;
    healAdultIds(life, [repository, sink](std::function<bool()> alive) -> QCoro::Task<bool> {
        auto again = readAdultIds(repository);
        const PlaylistAdultIds healed = co_await again;
        if (!healed) co_return false;
        if (alive()) sink.push(healed);
        // True even when the build has ended meanwhile: the read succeeded and there is nothing
        // left to retry.
        co_return true;
    });
}

// Gives "none" when the build is still waiting for something after `limitMs`; the thing's
// arrival rebuilds the cell anyway.
void noneAfter(const std::shared_ptr<BuildLife>& life, qint64 limitMs, StreamSink<PlaylistAdultIds> sink) {
    std::weak_ptr<BuildLife> weak = life;
    const Clock::TimerId timer = Clock::instance().callLater(limitMs, nullptr, [weak, sink] {
        if (auto alive = weak.lock(); alive && alive->alive()) sink.push(std::nullopt);
    });
    // Without the cancel, a timer from a finished build would stay pending until its limit.
    life->onEnd([timer] { Clock::instance().cancel(timer); });
}

bool isActivePlaylist(Ref& ref, const QString& playlistId) {
    const auto active = ref.select(activePlaylistProvider, activePlaylistId);
    return active && *active == playlistId;
}

} // namespace

// The active playlist reuses the ids already loaded for it, which may be incomplete while their
// retries run, and pushes nothing until they have a value. Another playlist is read through its
// own repository, with none for an error or an overlong wait.
void buildAdultIdsForPlaylist(Ref& ref, const QString& playlistId, StreamSink<PlaylistAdultIds> sink) {
    if (isActivePlaylist(ref, playlistId)) {
        if (const auto* ids = ref.watch(adultCategoryIdsProvider).value()) sink.push(*ids);
        return;
    }
    const auto& source = ref.watch(contentRepoForPlaylistProvider, playlistId);
    auto life = BuildLife::of(ref);
    if (source.hasError()) {
        sink.push(std::nullopt);
    } else if (const auto* repository = source.value()) {
        if (*repository) {
            readOtherPlaylistIds(life, *repository, sink);
        } else {
            sink.push(std::nullopt); // no catalogue: nothing to retry
        }
    } else {
        noneAfter(life, kOtherRepositoryLimitMs, sink);
    }
}

// Despite the name, the ids pushed are the playlist's whole adult set, covering live and series
// categories as well as VOD.
void buildAdultVodIdsForPlaylist(Ref& ref, const QString& playlistId, StreamSink<PlaylistAdultIds> sink) {
    const auto& source = isActivePlaylist(ref, playlistId) ? ref.watch(contentRepoForActivePlaylistProvider)
                                                           : ref.watch(contentRepoForPlaylistProvider, playlistId);
    if (source.hasError()) {
        sink.push(std::nullopt);
        return;
    }
    const auto* repository = source.value();
    if (!repository) {
        noneAfter(BuildLife::of(ref), kOtherRepositoryLimitMs, sink);
        return;
    }
    // An M3U catalogue is answered with none before the ids cell is watched, so this cell doesn't
    // start a load of its category lists.
    if (!*repository || dynamic_cast<M3uContentRepository*>(repository->get())) {
        sink.push(std::nullopt);
        return;
    }
    const auto& ids = ref.watch(adultCategoryIdsForPlaylistProvider, playlistId);
    if (const auto* known = ids.value()) {
        sink.push(*known);
    } else if (ids.hasError()) {
        sink.push(std::nullopt);
    }
}

// Only devices with little memory pay for the loading; others get an empty set without touching
// the repository. A failed list is logged and skipped, so the result may hold just the other
// list's ids, and no retry follows.
QCoro::Task<QSet<QString>> buildHighResCategoryIds(std::shared_ptr<Ref> ref) {
    if (!DeviceTier::isLowRam()) co_return {};
    auto sourcing = awaitData(ref, contentRepoForActivePlaylistProvider);
    const std::shared_ptr<ContentRepository> repo = co_await sourcing;
    if (!repo) co_return {};
    QSet<QString> ids;
    for (Loader loader : {&ContentRepository::vodCategories, &ContentRepository::seriesCategories}) {
        try {
            auto loading = ((*repo).*loader)();
            const QList<Category> categories = co_await loading;
            for (const Category& category : categories)
                if (looksHighRes(category.categoryName())) ids.insert(category.categoryId());
        } catch (const BuildCancelled&) {
            // The cancellation must get past the catch-all below, which would otherwise log it as
            // a failed list and let the loop go on.
            throw;
        } catch (...) {
            log::caught(u"highResCategoryIds");
        }
    }
    co_return ids;
}

} // namespace tarvo::state

namespace tarvo::state {

const StateProvider<std::optional<AdultUnlock>> adultUnlockedAtProvider{
    "adultUnlockedAtProvider", [](Ref&) { return std::optional<AdultUnlock>{}; }};

// Without a known profile this is false, whereas the visibility cell falls back to hidden.
const Provider<bool> adultStrictProvider{"adultStrictProvider", [](Ref& ref) {
                                             return ref.select(currentProfileProvider, [](const auto& current) {
                                                 const auto* p = current.value();
                                                 return p && *p && (*p)->isKid;
                                             });
                                         }};

// Watching both cells makes a profile switch hide adult content even before the unlock itself is
// cleared.
const Provider<AdultVisibility> adultVisibilityProvider{
    "adultVisibilityProvider",
    [](Ref& ref) { return adultVisibilityFor(ref.watch(currentProfileProvider), ref.watch(adultUnlockedAtProvider)); }};

const StreamProvider<QSet<QString>> adultCategoryIdsProvider{"adultCategoryIdsProvider", buildAdultCategoryIds};

const Family<QString, StreamProvider<PlaylistAdultIds>> adultCategoryIdsForPlaylistProvider{
    "adultCategoryIdsForPlaylistProvider", [](const QString& playlistId) {
        return [playlistId](Ref& ref, StreamSink<PlaylistAdultIds> sink) {
            buildAdultIdsForPlaylist(ref, playlistId, std::move(sink));
        };
    }};

const Family<QString, StreamProvider<PlaylistAdultIds>> adultVodCategoryIdsForPlaylistProvider{
    "adultVodCategoryIdsForPlaylistProvider", [](const QString& playlistId) {
        return [playlistId](Ref& ref, StreamSink<PlaylistAdultIds> sink) {
            buildAdultVodIdsForPlaylist(ref, playlistId, std::move(sink));
        };
    }};

const FutureProvider<QSet<QString>> highResCategoryIdsProvider{"highResCategoryIdsProvider", buildHighResCategoryIds};

} // namespace tarvo::state
