#pragma once

// What the sports hub shows: the clip archive of the maker's "/api/sportsvod.php" (four built-in
// clips whenever it gives nothing), the latest results of 25 leagues from TheSportsDB, and the
// films of the user's own playlist whose category looks like sport. The archive and each league
// are fetched once per run and kept; sport on demand follows the playlist's film categories.

#include "core/AsyncWait.h"
#include "data/models/Movie.h"
#include "state/cells/Cell.h"
#include "state/hub/HubFeed.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QString>

#include <compare>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class QJsonObject;

namespace tarvo::state {

// One finished match; every field trimmed text, empty when missing.
struct SportsEvent {
    QString id;
    QString name;
    QString date;
    QString time;
    QString homeTeam;
    QString awayTeam;
    QString homeScore;
    QString awayScore;
    QString league;
    QString homeBadge;
    QString awayBadge;

    // One event object of TheSportsDB; numbers and flags are read as their text.
    [[nodiscard]] static SportsEvent fromJson(const QJsonObject& o);
    bool operator==(const SportsEvent&) const = default;
};

struct ResultLeague {
    int id;
    QString label; // shown when an event names no league
};
// The leagues whose results the hub shows, in the order it asks for them.
[[nodiscard]] const QList<ResultLeague>& resultLeagues();

// The four clips shown when the archive gives nothing.
[[nodiscard]] QList<ArchiveClip> fallbackArchiveClips();
// False for a clip from one of the channels the archive leaves out (its whole subtitle, trimmed
// and lower-cased, is one of them).
[[nodiscard]] bool archiveClipAllowed(const ArchiveClip& clip);
// The clips of one archive answer (allowed, in feed order), or the fallback clips.
[[nodiscard]] QList<ArchiveClip> readSportsArchive(const QJsonObject& answer);
// Whether a film category's name looks like sport.
[[nodiscard]] bool isSportCategoryName(const QString& name);

// TheSportsDB's address and public key: TARVO_SPORTSDB_URL and TARVO_SPORTSDB_KEY, else the
// public service and its free key; a test may set its own.
[[nodiscard]] QString sportsDbBaseUrl();
[[nodiscard]] QString sportsDbKey();
void setSportsDbOverride(const QString& baseUrl, const QString& key = {});

// The client of TheSportsDB. The 25 leagues are asked for at once, and Qt holds all but six
// requests to one host back until a connection is free; a time limit that ran from the call
// would then expire on requests still waiting. So the client keeps its own queue: at most
// `kInFlight` requests run, and each one's 10 s start when it really goes out.
class SportsService {
public:
    static constexpr int kInFlight = 4;
    static constexpr qint64 kTimeLimitMs = 10'000;

    // `inFlight` and `timeLimitMs`: the product's unless a test sets its own.
    explicit SportsService(int inFlight = kInFlight, qint64 timeLimitMs = kTimeLimitMs);
    virtual ~SportsService() = default;
    // The past events of one league, in the service's order; empty on any failure.
    virtual QCoro::Task<QList<SportsEvent>> events(int leagueId);
    // Requests waiting for a free slot (tests).
    [[nodiscard]] int waiting() const { return int(m_queue->waiters.size()); }

private:
    struct Queue {
        int running{0};
        std::deque<OneShot> waiters;
    };
    std::shared_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<Queue> m_queue;
    int m_inFlight;
    qint64 m_timeLimitMs;
};

struct LeagueKey {
    int leagueId{0};
    bool past{true};
    auto operator<=>(const LeagueKey&) const = default;
};

// The archive's clips; never fails (every failure gives the fallback clips).
extern const FutureProvider<QList<ArchiveClip>> sportsArchiveProvider;

// The archive by category, in order of first appearance; empty while it loads.
struct ArchiveByCategory {
    std::vector<std::pair<QString, QList<ArchiveClip>>> categories;
    [[nodiscard]] QList<ArchiveClip> of(const QString& category) const;
    [[nodiscard]] bool isEmpty() const { return categories.empty(); }
    bool operator==(const ArchiveByCategory&) const = default;
};
extern const Provider<ArchiveByCategory> sportsArchiveByCategoryProvider;

extern const Provider<std::shared_ptr<SportsService>> sportsServiceProvider;
// One league's past events (the service asks for past events whatever `past` says).
extern const Family<LeagueKey, FutureProvider<QList<SportsEvent>>> sportsEventsProvider;

// The films of the first three film categories whose names look like sport, one after another;
// fails when the categories cannot be loaded.
extern const FutureProvider<QList<Movie>> sportVodProvider;

// ---- the results rail's rules ----

struct ResultEntry {
    SportsEvent event;
    QString label;
    bool operator==(const ResultEntry&) const = default;
};
// The rail's entries from each league's events (none for a league still loading or failed): the
// first four of each league that carry both scores, newest first by date and time, at most 24.
[[nodiscard]] QList<ResultEntry> assembleResults(const QList<std::optional<QList<SportsEvent>>>& perLeague);
// Pages of three; the page shown for a tick (never past the end).
[[nodiscard]] int resultPages(qsizetype entries);
[[nodiscard]] int resultPageFor(int tick, qsizetype entries);
// The competition line: the event's league, else the table's label.
[[nodiscard]] QString resultCompetition(const ResultEntry& entry);
// 0 a draw, 1 the home side won, -1 the away side; none when a score is not a whole number.
[[nodiscard]] std::optional<int> resultOutcome(const SportsEvent& event);
// "Sat 5 Apr 2025  ·  15:00", either half alone when the other is empty.
[[nodiscard]] QString resultWhen(const SportsEvent& event);
// Whether selecting the card opens its detail.
[[nodiscard]] bool resultHasDetail(const SportsEvent& event);

} // namespace tarvo::state
