/*
 * Fetches programme guides for live channels and keeps them in one bounded table, with a separate
 * repeating tick beside it. A want passes through HubEpgNotifier to the planner, which queues what
 * is missing or stale; a short timer then starts a run that groups the queue by playlist and
 * resolves one group after another. Each finished group is written, trimmed, evicted if the table
 * is over its limit, and published back to the notifier, which copies the table and signals. The
 * planner reaches repositories and the service through the Fetchers functions alone. Keys from
 * hubGuideKey tie the queue, the in-flight set, the entries and their bookkeeping together.
 */
#include "state/favourites/HubGuide.h"

#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/api/TarvonetSeams.h"
#include "data/sources/XmltvParser.h"
#include "state/app/ContentCells.h"
#include "state/app/ServiceCells.h"
#include "state/cells/NextChange.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::state {

// A missing playlist id and an empty one give the same key: stream 77 is "|77" either way, and
// "p1|77" under playlist p1.
QString hubGuideKey(const LiveChannel& channel) {
    return channel.playlistId().value_or(QString()) + u'|' + channel.streamId();
}

namespace {
qint64 msOf(const QDateTime& t) { return t.toMSecsSinceEpoch(); }

// Folds an empty id into none, matching the key and the grouping in run(), where both count as the
// same line. Any channel of a group can therefore speak for its playlist.
std::optional<QString> playlistOf(const LiveChannel& channel) {
    auto id = channel.playlistId();
    if (id && id->isEmpty()) return std::nullopt;
    return id;
}

// No programme on now, or the one on now has no real title: the pooled guide may know better.
bool isMiss(const QList<EpgProgramme>& programmes, qint64 nowMs) {
    if (programmes.isEmpty()) return true;
    const auto now = hubNowOf(programmes, nowMs);
    return !now || isEpgFillerTitle(now->title());
}
} // namespace

// The end is exclusive, so at 20:00 sharp a programme running 19:00 to 20:00 is over and the one
// starting at 20:00 is returned.
std::optional<EpgProgramme> hubNowOf(const QList<EpgProgramme>& programmes, qint64 nowMs) {
    for (const auto& p : programmes)
        if (msOf(p.start()) <= nowMs && nowMs < msOf(p.end())) return p;
    return std::nullopt;
}

// An empty list also counts as run out, which is why stale() tests for emptiness before asking.
bool hubRanOut(const QList<EpgProgramme>& programmes, qint64 nowMs) {
    return std::none_of(programmes.begin(), programmes.end(),
                        [nowMs](const EpgProgramme& p) { return msOf(p.end()) > nowMs; });
}

// Both edges are exclusive: at 12:00, a programme that ended at 11:00 and one starting at 20:00
// are dropped, while one that ended at 11:01 stays. Sorting has to come before the cut, or the
// twelve kept would not be the earliest.
QList<EpgProgramme> hubTrim(QList<EpgProgramme> programmes, qint64 nowMs) {
    const qint64 lower = nowMs - HubEpgPlanner::kWindowBeforeMs;
    const qint64 upper = nowMs + HubEpgPlanner::kWindowAfterMs;
    programmes.removeIf([&](const EpgProgramme& p) { return msOf(p.end()) <= lower || msOf(p.start()) >= upper; });
    std::stable_sort(programmes.begin(), programmes.end(),
                     [](const EpgProgramme& a, const EpgProgramme& b) { return msOf(a.start()) < msOf(b.start()); });
    if (programmes.size() > HubEpgPlanner::kProgrammesKept)
        programmes.erase(programmes.begin() + HubEpgPlanner::kProgrammesKept, programmes.end());
    return programmes;
}

HubEpgPlanner::HubEpgPlanner(Fetchers fetchers) : m_fetchers(std::move(fetchers)) {}

std::optional<int> HubEpgPlanner::sessionOf(const QString& key) const {
    const auto it = m_sessionOf.constFind(key);
    if (it == m_sessionOf.cend()) return std::nullopt;
    return *it;
}

// Two separate rules. An entry written in an earlier visit is stale once older than 30 minutes.
// Whatever its visit, an entry with programmes is stale when older than 10 minutes and all of them
// have ended: at 11 minutes with the last one over it is fetched again, at 9 minutes it is not. An
// empty entry falls under the first rule only, so a channel without a guide is not asked for
// repeatedly within one visit.
bool HubEpgPlanner::stale(const QString& key, const HubEpgEntry& entry, qint64 nowMs) const {
    const qint64 age = nowMs - entry.fetchedAtMs;
    if (sessionOf(key) != m_session && age > kStaleAcrossVisitsMs) return true;
    if (!entry.programmes.isEmpty() && age > kRunOutCheckMs) return hubRanOut(entry.programmes, nowMs);
    return false;
}

int HubEpgPlanner::want(const QList<LiveChannel>& channels) {
    const qint64 now = m_fetchers.nowMs();
    int count = 0;
    for (const LiveChannel& channel : channels) {
        const QString key = hubGuideKey(channel);
        // A channel already queued or being fetched is passed over before the budget is touched,
        // so several cards wanting the same one cost a single fetch.
        if (m_queue.contains(key) || m_inFlight.contains(key)) continue;
        if (const auto it = m_entries.constFind(key); it != m_entries.cend() && !stale(key, *it, now)) continue;
        // The budget stops the list here: the channels after this one are not looked at.
        if (m_taken >= kPerVisit) break;
        // The budget is spent on queueing, not on success. With 38 taken and five stale channels,
        // two are queued, the third ends the loop and 2 is returned.
        ++m_taken;
        m_queue.insert(key, channel);
        m_queueOrder.push_back(key);
        ++count;
    }
    return count;
}

// Resets the budget but leaves the queue and entries alone. Raising the number is what puts
// existing entries under the 30 minute rule in stale().
void HubEpgPlanner::beginSession() {
    ++m_session;
    m_taken = 0;
}

QCoro::Task<> HubEpgPlanner::run(std::shared_ptr<HubEpgPlanner> self) {
    // Keeps one run at a time. A second call can return at once because the loop below looks at
    // the queue again after each batch, so channels queued during a fetch are still taken.
    if (m_running) co_return;
    m_running = true;
    try {
        while (!m_queueOrder.empty()) {
            std::vector<QString> order;
            // The batch is swapped out before the first wait, since want() may add to the members
            // while a fetch is suspended. Those additions form the next batch.
            order.swap(m_queueOrder);
            QHash<QString, LiveChannel> batch;
            batch.swap(m_queue);
            // Lines in the order of their first channel, channels in queue order.
            std::vector<QString> lineOrder;
            QHash<QString, std::vector<LiveChannel>> lines;
            // Queued keys a|1, b|7, a|2 become line a with streams 1 and 2, then line b with
            // stream 7. Each key enters the in-flight set before the first wait, so there is no
            // moment when it is in neither set and could be queued twice.
            for (const QString& key : order) {
                m_inFlight.insert(key);
                const LiveChannel& channel = batch.value(key, LiveChannel(QString(), QString()));
                const QString line = channel.playlistId().value_or(QString());
                if (!lines.contains(line)) lineOrder.push_back(line);
                lines[line].push_back(channel);
            }
            for (const QString& line : lineOrder) {
                auto resolving = resolveLine(lines.value(line));
                co_await std::move(resolving);
            }
        }
    } catch (...) {
        m_running = false;
        throw;
    }
    m_running = false;
    (void)self;
}

QCoro::Task<> HubEpgPlanner::resolveLine(std::vector<LiveChannel> group) {
    QHash<QString, QList<EpgProgramme>> results;
    try {
        // The group is never empty, as run() creates a line only together with its first channel.
        const std::optional<QString> playlistId = playlistOf(group.front());
        QList<LiveChannel> misses;
        for (const LiveChannel& channel : group) {
            QList<EpgProgramme> list;
            try {
                auto fetching = m_fetchers.fullOrShort(playlistId, channel);
                list = co_await std::move(fetching);
            } catch (...) {
                log::caught(u"hubGuide.fullOrShort");
            }
            // A failed fetch leaves the list empty and so counts as a miss, which gives the
            // channel its chance at the pooled guide.
            if (isMiss(list, m_fetchers.nowMs())) misses.push_back(channel);
            results.insert(hubGuideKey(channel), std::move(list));
        }
        if (!misses.isEmpty()) {
            int filled = 0;
            try {
                auto pooling = m_fetchers.pool(playlistId, misses);
                filled = co_await std::move(pooling);
            } catch (...) {
                log::caught(u"hubGuide.pool");
            }
            // Reading again makes sense only if the pool filled something; at 0 the first results
            // stand.
            if (filled > 0) {
                for (const LiveChannel& channel : misses) {
                    try {
                        auto reading = m_fetchers.fullOnly(playlistId, channel);
                        QList<EpgProgramme> list = co_await std::move(reading);
                        // An empty second reading must not replace what the first fetch found,
                        // such as a short guide whose current title is a filler.
                        if (!list.isEmpty()) results.insert(hubGuideKey(channel), std::move(list));
                    } catch (...) {
                        log::caught(u"hubGuide.fullOnly");
                    }
                }
            }
        }
    } catch (...) {
        // Written on this path too, because write() is what takes the keys out of the in-flight
        // set. A key left there would be passed over by want() from then on.
        write(group, results);
        throw;
    }
    write(group, results);
}

// Every channel of the group gets an entry, an empty one if nothing was found, so that stale() can
// tell "asked, nothing there" from "not asked yet". The entry belongs to the visit current at
// writing, which may be later than the one that queued it.
void HubEpgPlanner::write(const std::vector<LiveChannel>& group, const QHash<QString, QList<EpgProgramme>>& results) {
    const qint64 now = m_fetchers.nowMs();
    for (const LiveChannel& channel : group) {
        const QString key = hubGuideKey(channel);
        m_entries.insert(key, HubEpgEntry{hubTrim(results.value(key), now), now, ++m_serial});
        m_writeOrder.insert(key, m_serial);
        m_sessionOf.insert(key, m_session);
        m_inFlight.remove(key);
    }
    // Eviction comes before publishing, so the table handed out is within kMaxEntries.
    evict();
    if (m_fetchers.publish) m_fetchers.publish(m_entries);
}

void HubEpgPlanner::evict() {
    if (m_entries.size() <= kMaxEntries) return;
    std::vector<std::pair<QString, std::pair<qint64, std::uint64_t>>> ages;
    ages.reserve(std::size_t(m_entries.size()));
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        ages.push_back({it.key(), {it->fetchedAtMs, m_writeOrder.value(it.key())}});
    // Sorts by fetch time, then by write serial, since the channels of one group share the same
    // time. With 305 entries the first five in this order go, and their rows in the two side
    // tables go with them.
    std::sort(ages.begin(), ages.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto excess = std::size_t(m_entries.size() - kMaxEntries);
    for (std::size_t i = 0; i < excess; ++i) {
        m_entries.remove(ages[i].first);
        m_sessionOf.remove(ages[i].first);
        m_writeOrder.remove(ages[i].first);
    }
}

// ---- the notifier -------------------------------------------------------------------------------

HubEpgNotifier::HubEpgNotifier(Container* container, HubEpgPlanner::Fetchers fetchers)
    : m_container(container), m_fetchers(std::move(fetchers)) {
    rebuild();
}

HubEpgNotifier::~HubEpgNotifier() {
    if (m_timerPending) Clock::instance().cancel(m_timer);
}

void HubEpgNotifier::rebuild() {
    if (m_timerPending) Clock::instance().cancel(m_timer);
    m_timerPending = false;
    // The stored fetchers are copied so that each planner gets its own publish function.
    auto fetchers = m_fetchers;
    QPointer<HubEpgNotifier> self(this);
    // The publish function is built before the planner it has to recognise, so it holds a shared
    // slot that is filled in once the planner exists.
    auto planner = std::make_shared<HubEpgPlanner*>(nullptr);
    // Only the current planner of a live notifier publishes; a replaced one's run ends unheard.
    fetchers.publish = [self, planner](const HubEpgTable& table) {
        if (!self || !*planner || self->m_planner.get() != *planner) return;
        self->m_table = table;
        Q_EMIT self->stateChanged();
    };
    m_planner = std::make_shared<HubEpgPlanner>(std::move(fetchers));
    *planner = m_planner.get();
    m_table = {};
    Q_EMIT stateChanged();
}

// The pointer aims into the current table and must not be kept past the next publish or rebuild,
// both of which replace that table.
const HubEpgEntry* HubEpgNotifier::entryFor(const QString& key) const {
    const auto it = m_table.constFind(key);
    return it == m_table.cend() ? nullptr : &*it;
}

// The first want that queues something sets the timer and later ones do not push it back, so a
// steady stream of wants cannot delay the run beyond kGatherMs.
void HubEpgNotifier::want(const QList<LiveChannel>& channels) {
    if (m_planner->want(channels) == 0 || m_timerPending) return;
    m_timerPending = true;
    m_timer = Clock::instance().callLater(kGatherMs, this, [this] {
        m_timerPending = false;
        start();
    });
}

void HubEpgNotifier::start() {
    std::shared_ptr<HubEpgPlanner> planner = m_planner;
    runDetached(planner->run(planner), u"hub guide run"_s);
}

void HubEpgNotifier::beginSession() {
    if (m_planner) m_planner->beginSession();
}

// ---- the fetchers -------------------------------------------------------------------------------

namespace {

constexpr qint64 kFullGuideAgeMs = 900'000;

// Applies to each wait in repoOf separately, not to the whole search.
constexpr qint64 kRepositoryWaitMs = 20'000;

template <typename CellT>
QCoro::Task<std::shared_ptr<ContentRepository>> repoOf(QPointer<Container> container, CellT* cell) {
    for (;;) {
        // Tested on every pass, because the container may have gone during the wait and the cell
        // is reached through it.
        if (!container) co_return std::shared_ptr<ContentRepository>{};
        const auto& value = cell->get();
        if (value.hasError()) co_return std::shared_ptr<ContentRepository>{};
        if (const auto* repo = value.value()) co_return *repo;
        NextChange next(*cell, kRepositoryWaitMs);
        if (!co_await next) co_return std::shared_ptr<ContentRepository>{};
    }
}

// The channel's playlist's catalogue, the active playlist's without an id; none on any failure.
QCoro::Task<std::shared_ptr<ContentRepository>> repoFor(QPointer<Container> container,
                                                        std::optional<QString> playlistId) {
    if (!container) co_return std::shared_ptr<ContentRepository>{};
    try {
        if (playlistId && !playlistId->isEmpty()) {
            auto finding = repoOf(container, &container->cell(contentRepoForPlaylistProvider, *playlistId));
            co_return co_await std::move(finding);
        }
        auto finding = repoOf(container, &container->cell(contentRepoForActivePlaylistProvider));
        co_return co_await std::move(finding);
    } catch (...) {
        log::caught(u"hubGuide.repoFor");
    }
    co_return std::shared_ptr<ContentRepository>{};
}

QCoro::Task<QList<EpgProgramme>> fullOnlyOf(QPointer<Container> container, std::optional<QString> playlistId,
                                            LiveChannel channel) {
    auto finding = repoFor(container, playlistId);
    const auto repo = co_await std::move(finding);
    if (!repo) co_return {};
    try {
        auto reading = repo->fullEpg(channel.streamId(), kFullGuideAgeMs);
        co_return co_await std::move(reading);
    } catch (...) {
        co_return {};
    }
}

// An empty full guide and a failing one both lead on to the short guide; without a repository
// neither is asked.
QCoro::Task<QList<EpgProgramme>> fullOrShortOf(QPointer<Container> container, std::optional<QString> playlistId,
                                               LiveChannel channel) {
    auto finding = repoFor(container, playlistId);
    const auto repo = co_await std::move(finding);
    if (!repo) co_return {};
    try {
        auto reading = repo->fullEpg(channel.streamId(), kFullGuideAgeMs);
        QList<EpgProgramme> full = co_await std::move(reading);
        if (!full.isEmpty()) co_return full;
    } catch (...) {
        // The short guide is asked next.
    }
    try {
        auto reading = repo->shortEpg(channel.streamId());
        co_return co_await std::move(reading);
    } catch (...) {
        co_return {};
    }
}

QCoro::Task<int> poolOf(QPointer<Container> container, std::optional<QString> playlistId, QList<LiveChannel> channels) {
    auto finding = repoFor(container, playlistId);
    const auto repo = co_await std::move(finding);
    // The container is tested again here, since it may have gone while the repository was being
    // found.
    if (!repo || !container) co_return 0;
    try {
        const auto api = container->read(tarvonetApiProvider);
        const auto service = container->read(tarvonetRepositoryProvider);
        if (!api || !service) co_return 0;
        auto registering = service->ensureRegistered();
        const tarvonet::LinkInfo link = co_await std::move(registering);
        if (!link.registered()) co_return 0;
        QList<GuideChannel> asked;
        asked.reserve(channels.size());
        for (const LiveChannel& c : channels) asked.push_back({c.epgChannelId(), c.name(), c.streamId()});
        // Held in this coroutine until the priming ends, because primePooledEpg is given only the
        // raw pointer.
        auto pooled = std::make_shared<tarvonet::ServicePooledGuide>(api);
        auto priming = repo->primePooledEpg(pooled.get(), link.deviceId, link.deviceKey, asked);
        co_return co_await std::move(priming);
    } catch (...) {
        log::caught(u"hubGuide.pool");
    }
    co_return 0;
}

} // namespace

// Leaves `publish` unset, as rebuild() supplies it. The functions hold a guarded pointer, so a
// fetch that outlives the container ends with an empty result.
HubEpgPlanner::Fetchers hubEpgFetchers(Container& container) {
    QPointer<Container> c(&container);
    HubEpgPlanner::Fetchers f;
    f.fullOrShort = [c](std::optional<QString> id, LiveChannel ch) { return fullOrShortOf(c, std::move(id), ch); };
    f.fullOnly = [c](std::optional<QString> id, LiveChannel ch) { return fullOnlyOf(c, std::move(id), ch); };
    f.pool = [c](std::optional<QString> id, QList<LiveChannel> chs) { return poolOf(c, std::move(id), chs); };
    f.nowMs = [] { return Clock::instance().nowMs(); };
    return f;
}

const NotifierProvider<HubEpgNotifier> hubEpgProvider{"hubEpgProvider", [](Ref& ref) {
                                                          Container& container = ref.container();
                                                          return std::make_unique<HubEpgNotifier>(
                                                              &container, hubEpgFetchers(container));
                                                      }};

HubTickNotifier::~HubTickNotifier() {
    if (m_armed) Clock::instance().cancel(m_timer);
}

void HubTickNotifier::listen() {
    if (++m_listeners == 1) arm();
}

void HubTickNotifier::unlisten() {
    // A call without a matching listen() is ignored, so the count cannot go below zero; only the
    // last listener leaving stops the timer.
    if (m_listeners == 0 || --m_listeners > 0) return;
    if (m_armed) Clock::instance().cancel(m_timer);
    m_armed = false;
}

void HubTickNotifier::arm() {
    m_armed = true;
    m_timer = Clock::instance().callLater(kTickMs, this, [this] {
        m_armed = false;
        if (m_listeners == 0) return;
        // Armed again before the signal, so a listener that leaves while handling it cancels the
        // new timer and the ticking really stops.
        arm();
        Q_EMIT stateChanged();
    });
}

const NotifierProvider<HubTickNotifier> hubTickProvider{"hubTickProvider",
                                                        [](Ref&) { return std::make_unique<HubTickNotifier>(); }};

} // namespace tarvo::state
