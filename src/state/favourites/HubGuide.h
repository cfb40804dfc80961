#pragma once

// The programme guide of the favourites hub's live cards. Cards and pages want channels; the
// planner decides which of them need a fetch (a budget of 40 per visit of the hub or a group
// page, staleness rules that make a fresh entry free), fetches them playlist by playlist with one
// request in flight (full guide, else short guide, then the maker's pooled guide for the misses),
// keeps a trimmed window of programmes per channel and publishes one table every card reads.

#include "data/models/EpgProgramme.h"
#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo::state {

// The channel's playlist id (empty when none), "|", its stream id: the live card's hub key.
[[nodiscard]] QString hubGuideKey(const LiveChannel& channel);

// What was fetched for one channel: at most 12 programmes sorted by start, only those touching
// the window from an hour before to eight hours after the fetch (possibly none), and when.
struct HubEpgEntry {
    QList<EpgProgramme> programmes;
    qint64 fetchedAtMs{0};
    // Tells a rewritten entry from the one it replaced (a card redraws only on a new one).
    std::uint64_t serial{0};
};
using HubEpgTable = QHash<QString, HubEpgEntry>;

// The programme on now (start ≤ now < end), the first in list order; none.
[[nodiscard]] std::optional<EpgProgramme> hubNowOf(const QList<EpgProgramme>& programmes, qint64 nowMs);
// True when no programme ends after now.
[[nodiscard]] bool hubRanOut(const QList<EpgProgramme>& programmes, qint64 nowMs);
// Those ending after now − 1 h and starting before now + 8 h, by start, the first 12.
[[nodiscard]] QList<EpgProgramme> hubTrim(QList<EpgProgramme> programmes, qint64 nowMs);

class HubEpgPlanner {
public:
    static constexpr int kPerVisit = 40;
    static constexpr qint64 kStaleAcrossVisitsMs = 30 * 60'000;
    static constexpr qint64 kRunOutCheckMs = 10 * 60'000;
    static constexpr int kMaxEntries = 300;
    static constexpr qint64 kWindowBeforeMs = 3'600'000;
    static constexpr qint64 kWindowAfterMs = 8 * 3'600'000;
    static constexpr int kProgrammesKept = 12;

    struct Fetchers {
        // Full guide, else the short one; never fails (an empty list instead).
        std::function<QCoro::Task<QList<EpgProgramme>>(std::optional<QString> playlistId, LiveChannel channel)>
            fullOrShort;
        // The pooled guide for these channels; how many it filled.
        std::function<QCoro::Task<int>(std::optional<QString> playlistId, QList<LiveChannel> channels)> pool;
        // The full guide only (read again after the pooled guide filled it).
        std::function<QCoro::Task<QList<EpgProgramme>>(std::optional<QString> playlistId, LiveChannel channel)>
            fullOnly;
        std::function<qint64()> nowMs;
        std::function<void(const HubEpgTable& table)> publish;
    };

    explicit HubEpgPlanner(Fetchers fetchers);

    // Queues the channels that need a fetch, within the visit's budget; how many were queued.
    int want(const QList<LiveChannel>& channels);
    // Fetches until the queue is empty; at once when a run is in progress (it takes the rest).
    // `self` keeps the planner alive until the run ends, also once it has been replaced.
    QCoro::Task<> run(std::shared_ptr<HubEpgPlanner> self);
    void beginSession();

    [[nodiscard]] const HubEpgTable& entries() const { return m_entries; }
    [[nodiscard]] int session() const { return m_session; }
    [[nodiscard]] int takenThisSession() const { return m_taken; }
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] int queued() const { return int(m_queueOrder.size()); }
    [[nodiscard]] std::optional<int> sessionOf(const QString& key) const;

private:
    [[nodiscard]] bool stale(const QString& key, const HubEpgEntry& entry, qint64 nowMs) const;
    QCoro::Task<> resolveLine(std::vector<LiveChannel> group);
    void write(const std::vector<LiveChannel>& group, const QHash<QString, QList<EpgProgramme>>& results);
    void evict();

    Fetchers m_fetchers;
    HubEpgTable m_entries;
    QHash<QString, std::uint64_t> m_writeOrder; // ties of equal fetch times go oldest write first
    QHash<QString, int> m_sessionOf;
    std::vector<QString> m_queueOrder;
    QHash<QString, LiveChannel> m_queue;
    QSet<QString> m_inFlight;
    int m_session{0};
    int m_taken{0};
    bool m_running{false};
    std::uint64_t m_serial{0};
};

// The state behind `hubEpgProvider`: the planner, its fetchers over the playlists' catalogues and
// the maker's service, and the 60 ms gathering of wants into one run.
class HubEpgNotifier : public Notifier {
    Q_OBJECT
public:
    static constexpr qint64 kGatherMs = 60;

    HubEpgNotifier(Container* container, HubEpgPlanner::Fetchers fetchers);
    ~HubEpgNotifier() override;

    void want(const QList<LiveChannel>& channels);
    void beginSession();

    [[nodiscard]] const HubEpgTable& table() const { return m_table; }
    [[nodiscard]] const HubEpgEntry* entryFor(const QString& key) const;
    [[nodiscard]] HubEpgPlanner& planner() { return *m_planner; }
    // Replaces the planner, as a rebuild of the state does: a run of the old one still finishes,
    // and what it publishes is dropped.
    void rebuild();

private:
    void start();

    QPointer<Container> m_container;
    HubEpgPlanner::Fetchers m_fetchers;
    std::shared_ptr<HubEpgPlanner> m_planner;
    HubEpgTable m_table;
    std::uint64_t m_timer{0};
    bool m_timerPending{false};
};

// The fetchers over the playlists' catalogues: the repository of the channel's playlist (the
// active one without an id), full guide accepted up to 15 minutes old, then the short guide; the
// pooled guide through the maker's service with this device's identity.
[[nodiscard]] HubEpgPlanner::Fetchers hubEpgFetchers(Container& container);

// Lives as long as the container once read.
extern const NotifierProvider<HubEpgNotifier> hubEpgProvider;

// The live cards' clock: `stateChanged` every 30 seconds while anyone listens.
class HubTickNotifier : public Notifier {
    Q_OBJECT
public:
    static constexpr qint64 kTickMs = 30'000;
    ~HubTickNotifier() override;
    void listen();
    void unlisten();
    [[nodiscard]] int listeners() const { return m_listeners; }

private:
    void arm();
    int m_listeners{0};
    std::uint64_t m_timer{0};
    bool m_armed{false};
};
extern const NotifierProvider<HubTickNotifier> hubTickProvider;

} // namespace tarvo::state
