#include "state/adult/AdultCells.h"

#include "core/Artwork.h"
#include "core/DeviceFacts.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/repositories/M3uContentRepository.h"

#include <QPointer>

namespace tarvo::state {

AdultVisibility adultVisibilityFor(const AsyncValue<std::optional<db::Profile>>& profile,
                                   const std::optional<qint64>& unlockedAt) {
    const auto* p = profile.value();
    if (!p || !*p || (*p)->isKid) return AdultVisibility::hidden;
    return unlockedAt ? AdultVisibility::visible : AdultVisibility::hidden;
}

void lockAdult(Container& container) { container.set(adultUnlockedAtProvider, std::optional<qint64>{}); }

void markAdultUnlocked(Container& container) {
    container.set(adultUnlockedAtProvider, std::optional<qint64>{Clock::instance().nowMs()});
}

QSet<QString> adultIdsOrNone(const AsyncValue<QSet<QString>>& ids) {
    const auto* v = ids.value();
    return v ? *v : QSet<QString>{};
}

namespace {

struct Heal : std::enable_shared_from_this<Heal> {
    HealStep step;
    int attempt{0};
    bool alive{true};
    std::optional<Clock::TimerId> timer;

    void schedule() {
        const std::optional<qint64> delay = adultHealDelayMs(attempt);
        if (!alive || !delay) return;
        ++attempt;
        std::weak_ptr<Heal> weak = weak_from_this();
        timer = Clock::instance().callLater(*delay, nullptr, [weak] {
            if (auto self = weak.lock()) {
                self->timer.reset();
                if (self->alive) self->run();
            }
        });
    }

    static QCoro::Task<> runStep(std::shared_ptr<Heal> self) {
        bool done = false;
        try {
            std::weak_ptr<Heal> weak = self;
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

QCoro::Task<> loadAdultIds(std::shared_ptr<BuildLife> life, std::shared_ptr<ContentRepository> repository,
                           StreamSink<QSet<QString>> sink) {
    auto ids = std::make_shared<QSet<QString>>();
    auto failed = std::make_shared<std::vector<Loader>>();
    for (Loader loader : {&ContentRepository::liveCategories, &ContentRepository::vodCategories,
                          &ContentRepository::seriesCategories}) {
        auto collecting = collectFrom(repository, loader, ids);
        if (!co_await collecting) failed->push_back(loader);
        if (!life->alive()) co_return;
    }
    sink.push(*ids);
    if (failed->empty()) co_return;
    healAdultIds(life, [repository, ids, failed, sink](std::function<bool()> alive) -> QCoro::Task<bool> {
        const qsizetype before = ids->size();
        std::vector<Loader> again;
        again.swap(*failed);
        for (Loader loader : again) {
            auto collecting = collectFrom(repository, loader, ids);
            if (!co_await collecting) failed->push_back(loader);
        }
        if (alive() && ids->size() != before) sink.push(*ids);
        co_return failed->empty();
    });
}

} // namespace

std::shared_ptr<BuildLife> BuildLife::of(Ref& ref) {
    auto life = std::make_shared<BuildLife>();
    ref.onDispose([life] { life->end(); });
    return life;
}

void BuildLife::end() {
    m_alive = false;
    auto hooks = std::move(m_onEnd);
    for (auto& fn : hooks) fn();
}

void healAdultIds(const std::shared_ptr<BuildLife>& life, HealStep step) {
    if (!life->alive()) return;
    auto heal = std::make_shared<Heal>();
    heal->step = std::move(step);
    life->onEnd([heal] {
        heal->alive = false;
        if (heal->timer) Clock::instance().cancel(*heal->timer);
        heal->timer.reset();
    });
    heal->schedule();
}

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

// The repository of a playlist other than the active one; none when it has none or it failed.
QCoro::Task<std::shared_ptr<ContentRepository>> playlistRepositoryOrNone(std::shared_ptr<Ref> ref, QString playlistId) {
    try {
        auto sourcing = awaitData(ref, contentRepoForPlaylistProvider, playlistId);
        co_return co_await sourcing;
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(u"adultIdsForPlaylist");
        co_return std::shared_ptr<ContentRepository>{};
    }
}

// The adult ids of all three category lists; none when any of them fails to load.
QCoro::Task<std::optional<QSet<QString>>> readAdultIds(std::shared_ptr<ContentRepository> repository) {
    QSet<QString> ids;
    for (Loader loader : {&ContentRepository::liveCategories, &ContentRepository::vodCategories,
                          &ContentRepository::seriesCategories}) {
        try {
            auto loading = ((*repository).*loader)();
            const QList<Category> categories = co_await loading;
            collectAdultCategoryIds(categories, ids);
        } catch (const BuildCancelled&) {
            throw;
        } catch (...) {
            log::caught(u"adultIdsForPlaylist");
            co_return std::nullopt;
        }
    }
    co_return ids;
}

} // namespace

QCoro::Task<std::optional<QSet<QString>>> buildAdultIdsForPlaylist(std::shared_ptr<Ref> ref, QString playlistId,
                                                                   bool vodOnly) {
    const auto active = ref->select(activePlaylistProvider, activePlaylistId);
    const bool isActive = active && *active == playlistId;
    if (vodOnly) {
        std::shared_ptr<ContentRepository> repo;
        if (isActive) {
            auto sourcing = awaitData(ref, contentRepoForActivePlaylistProvider);
            repo = co_await sourcing;
        } else {
            auto sourcing = playlistRepositoryOrNone(ref, playlistId);
            repo = co_await sourcing;
        }
        if (!repo || dynamic_cast<M3uContentRepository*>(repo.get())) co_return std::nullopt;
        auto waiting = awaitData(ref, adultCategoryIdsForPlaylistProvider, playlistId);
        co_return co_await waiting;
    }
    if (isActive) {
        auto waiting = awaitData(ref, adultCategoryIdsProvider);
        const QSet<QString> ids = co_await waiting;
        co_return ids;
    }
    auto sourcing = playlistRepositoryOrNone(ref, playlistId);
    const std::shared_ptr<ContentRepository> repo = co_await sourcing;
    if (!repo) co_return std::nullopt;
    auto reading = readAdultIds(repo);
    co_return co_await reading;
}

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
            throw;
        } catch (...) {
            log::caught(u"highResCategoryIds");
        }
    }
    co_return ids;
}

} // namespace tarvo::state
