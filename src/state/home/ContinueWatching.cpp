/*
 * Builds the continue-watching and recently-watched lists from this device's history rows and
 * those of other devices. Local rows become entries first, taking titles from the active
 * playlist's pools where they can, then remote rows fill in the item keys still absent. For
 * continue watching, a step in between lets a local entry take over another device's position. One
 * set of filters judges both kinds of row, and categories missing from rows must be looked up
 * before that. The list functions work on plain inputs; the coroutine near the end gathers these
 * from the providers and the database.
 */
#include "state/home/ContinueWatching.h"

#include "core/Artwork.h"
#include "core/DeviceFacts.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Log.h"
#include "data/domain/AdultContent.h"
#include "state/adult/AdultCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/RowRevisions.h"
#include "state/home/HomePools.h"
#include "state/live/LiveCells.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace tarvo::state {

namespace {

// From this many seconds on, a position counts as a real place in the title: 30 does, 29 does not.
constexpr qint64 kPlacedSeconds = 30;
constexpr int kContinueLimit = 25;
// Twice the final limit, and applied to local and remote entries separately, so the sort by time
// picks the 25 from up to 100 candidates.
constexpr int kContinueWalk = 50;
constexpr int kRecentWalk = 40;
constexpr int kRecentLocalRows = 60;
constexpr int kCategoryMemoLimit = 1'000;

const QString kMovieType = QStringLiteral("movie");

// Makes an absent text and an empty one the same, which the series checks below rely on.
QString nonEmpty(const std::optional<QString>& text) { return text.value_or(QString()); }

QString deviceNameOf(const RemoteHistoryRow& row) {
    return row.deviceName.isEmpty() ? i18n::trKey(QStringLiteral("another_device")) : row.deviceName;
}

QString remoteKey(const RemoteHistoryRow& row) { return historyItemKey(row.playlistId, row.seriesId, row.contentId); }
QString localKey(const db::WatchHistoryData& row) {
    return historyItemKey(row.playlistId, nonEmpty(row.seriesId), row.contentId);
}

// A missing duration or one under a second gives none, which also avoids dividing by zero. The
// result is clamped: 900 of 3600 is 0.25, and 4000 of 3600 is 1.0.
std::optional<double> fraction(qint64 position, std::optional<qint64> duration) {
    if (!duration || *duration < 1) return std::nullopt;
    return std::clamp(double(position) / double(*duration), 0.0, 1.0);
}

// What the filters read of a row, local or remote.
struct RowFacts {
    // The item key of historyItemKey(), under which categories, finished films and duplicates are
    // looked up.
    QString key;
    QString playlistId;
    // Decided by a non-empty series id, not by the content type.
    bool series{false};
    std::optional<QString> categoryId;
    bool adultFlag{false};
    QString title;
};

// The row's own category wins; only a row without one falls back on what the search index gave for
// its key. None means neither source knows it.
std::optional<QString> resolvedCategory(const RowFacts& row, const HistoryFilters& filters) {
    if (row.categoryId && !row.categoryId->isEmpty()) return row.categoryId;
    const auto it = filters.unfiledCategories.constFind(row.key);
    if (it != filters.unfiledCategories.constEnd()) return *it;
    return std::nullopt;
}

// Adult and hidden rows are both left out; they are kept apart for the counts in the remote log
// line.
enum class Verdict { shown, adult, hidden };

// Filters 1 to 3; `category` gets the category the row is judged by.
Verdict judge(const RowFacts& row, const HistoryFilters& filters, std::optional<QString>& category) {
    category = resolvedCategory(row, filters);
    // Tested before the hidden sets, so a row that is both counts as adult. The flag and the title
    // are passed too, so a row without a category is still judged.
    if (isAdultRow(filters.adultCategoryIds, category, row.adultFlag, row.title)) return Verdict::adult;
    const HiddenByPlaylist& hidden = row.series ? filters.hiddenSeries : filters.hiddenVod;
    // Hidden sets are kept per playlist, because the same category id can occur in several. A row
    // without a category cannot be hidden.
    if (category && !category->isEmpty() && hidden.forPlaylist(row.playlistId).contains(*category))
        return Verdict::hidden;
    return Verdict::shown;
}

RowFacts factsOf(const db::WatchHistoryData& row) {
    return {localKey(row),  row.playlistId, !nonEmpty(row.seriesId).isEmpty(),
            row.categoryId, row.isAdult,    nonEmpty(row.title)};
}
RowFacts factsOf(const RemoteHistoryRow& row) {
    return {remoteKey(row), row.playlistId, !row.seriesId.isEmpty(), row.categoryId, row.isAdult, row.title};
}

Series seriesFromRow(const QString& seriesId, const QString& title, const std::optional<QString>& image,
                     const std::optional<QString>& category) {
    Series::Data d;
    d.seriesId = seriesId;
    d.name = title;
    d.cover = image;
    d.categoryId = category;
    return Series(d);
}

Movie movieFromRow(const QString& contentId, const QString& title, const std::optional<QString>& image,
                   const std::optional<QString>& year, const std::optional<QString>& category,
                   const std::optional<QString>& container) {
    Movie::Data d;
    d.streamId = contentId;
    d.name = title;
    d.poster = image;
    d.year = year;
    d.categoryId = category;
    d.containerExtension = container;
    return Movie(d);
}

// Ties the title to the row's playlist, which itemKey() later reads back to meet the row's own
// key. A row without a playlist id leaves the title as it is.
template <typename T>
T boundTo(const T& title, const QString& playlistId) {
    return playlistId.isEmpty() ? title : title.withPlaylist(playlistId);
}

// Stable, so entries with equal times keep their order; local entries are appended before remote
// ones and therefore stay ahead on a tie.
void sortNewestFirst(QList<ContinueItem>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const ContinueItem& a, const ContinueItem& b) { return a.watchedAt > b.watchedAt; });
}

QString bool01(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

QString ContinueItem::title() const {
    if (series) return series->name();
    if (movie) return movie->name();
    return {};
}

QString ContinueItem::subtitle() const {
    if (series) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        // A label of blanks only counts as none and falls through to the year. "S1 E2" becomes "S1
        // - E2".
        if (episodeLabel && !episodeLabel->trimmed().isEmpty())
            return episodeLabel->trimmed().replace(blanks, QStringLiteral(" - "));
        return series->year().value_or(QString());
    }
    return movie ? movie->year().value_or(QString()) : QString();
}

QString ContinueItem::itemKey() const {
    if (series) return historyItemKey(series->playlistId().value_or(QString()), series->seriesId(), QString());
    if (movie) return historyItemKey(movie->playlistId().value_or(QString()), QString(), movie->streamId());
    return {};
}

// A series key leaves the episode out, so all episodes of a series share one entry: playlist p1,
// series 7, episode 3 gives "p1|s|7". Film 7 of the same playlist gives "p1|m|7", so equal ids of
// the two kinds do not collide.
QString historyItemKey(const QString& playlistId, const QString& seriesId, const QString& contentId) {
    if (!seriesId.isEmpty()) return playlistId + QStringLiteral("|s|") + seriesId;
    return playlistId + QStringLiteral("|m|") + contentId;
}

// Walks the rows once and turns each one that passes into at most one entry. The rows must come
// newest first: the first row met for a series, and the first finish met for a film, are the ones
// that count.
QList<ContinueItem> localContinueItems(const std::vector<db::WatchHistoryData>& rows, const HistoryCatalogue& catalogue,
                                       const HistoryFilters& filters, HistoryList list, FinishedHere* finishedHere) {
    const bool recent = list == HistoryList::recentlyWatched;
    const int walkLimit = recent ? kRecentWalk : kContinueWalk;
    QList<ContinueItem> out;
    QSet<QString> seriesSeen;
    for (const db::WatchHistoryData& row : rows) {
        // Counts entries made, not rows read, so skipped rows do not use up the limit.
        if (out.size() >= walkLimit) break;
        const RowFacts facts = factsOf(row);
        std::optional<QString> category;
        // A row left out here is not marked as seen, so the row that stands for a series is its
        // newest one that passes the filters.
        if (judge(facts, filters, category) != Verdict::shown) continue;
        // The pools hold the active playlist only. An id from another playlist could match a
        // different title there, so such rows are built from their own fields.
        const bool active = row.playlistId == catalogue.activePlaylistId;
        ContinueItem item;
        item.watchedAt = row.watchedAt;
        if (facts.series) {
            const QString seriesId = *row.seriesId;
            // Only a series' newest row counts, even when it makes no entry.
            const QString once = row.playlistId + u'|' + seriesId;
            if (seriesSeen.contains(once)) continue;
            seriesSeen.insert(once);
            std::optional<Series> series;
            // A pool title is preferred over the row's copy. Without either a pool hit or a title
            // in the row there is nothing to show, and the row makes no entry.
            if (const auto it = catalogue.series.constFind(seriesId); active && it != catalogue.series.constEnd())
                series = *it;
            else if (!facts.title.isEmpty()) series = seriesFromRow(seriesId, facts.title, row.imageUrl, category);
            if (!series || looksHighRes(series->name())) continue;
            item.series = boundTo(*series, row.playlistId);
            // A finished episode keeps the series in the list but leaves position and progress
            // unset. adoptFurtherHouseholdProgress() recognises a finished local entry by that
            // missing position.
            if (!row.completed) {
                item.progress = fraction(row.positionSeconds, row.durationSeconds);
                item.positionSeconds = row.positionSeconds;
            }
            item.episodeLabel = row.episodeLabel;
        } else if (row.contentType == kMovieType) {
            if (row.completed && !recent) {
                // The first time recorded is kept, which is the latest finish as rows come newest
                // first. The film makes no entry, but remoteContinueItems() needs the time to keep
                // an older remote row from bringing it back.
                if (finishedHere && !finishedHere->contains(facts.key)) finishedHere->insert(facts.key, row.watchedAt);
                continue;
            }
            std::optional<Movie> movie;
            if (const auto it = catalogue.movies.constFind(row.contentId); active && it != catalogue.movies.constEnd())
                movie = *it;
            else if (!facts.title.isEmpty())
                movie = movieFromRow(row.contentId, facts.title, row.imageUrl, row.year, category, row.containerExt);
            if (!movie || looksHighRes(movie->name())) continue;
            item.movie = boundTo(*movie, row.playlistId);
            if (!row.completed) {
                item.progress = fraction(row.positionSeconds, row.durationSeconds);
                item.positionSeconds = row.positionSeconds;
            }
        } else {
            // Rows that have no series id and are not films, whatever their type, make no entry.
            continue;
        }
        out.append(std::move(item));
    }
    return out;
}

// Filters the remote rows in the order given and builds entries from the rows' own fields alone,
// without the pools. The tests run in a fixed order and a row is counted under the first one it
// fails.
QList<ContinueItem> remoteContinueItems(const QList<RemoteHistoryRow>& rows, const HistoryFilters& filters,
                                        const QList<ContinueItem>& current, const QSet<QString>& heldIds, int limit,
                                        const FinishedHere& finishedHere) {
    QList<ContinueItem> out;
    if (rows.isEmpty()) return out;
    QSet<QString> seen;
    // Starting with the current entries' keys makes these win over remote rows. Keys of accepted
    // rows are added as well, so of several remote rows for one title the first accepted one
    // stays.
    for (const ContinueItem& item : current) seen.insert(item.itemKey());
    // For the log only. Rows of other content types and rows beyond the limit are in no count, so
    // the numbers need not add up to the input size.
    int held = 0, adult = 0, hidden = 0, noTitle = 0, highRes = 0, dupe = 0, finished = 0;
    for (const RemoteHistoryRow& row : rows) {
        if (out.size() >= limit) break;
        const RowFacts facts = factsOf(row);
        std::optional<QString> category;
        const Verdict verdict = judge(facts, filters, category);
        if (verdict == Verdict::adult) {
            ++adult;
            continue;
        }
        if (verdict == Verdict::hidden) {
            ++hidden;
            continue;
        }
        // An empty id set means the playlists are not loaded or there are none, and then holds
        // nothing back. A row without a playlist id passes too.
        if (!heldIds.isEmpty() && !row.playlistId.isEmpty() && !heldIds.contains(row.playlistId)) {
            ++held;
            continue;
        }
        if (row.title.isEmpty()) {
            ++noTitle;
            continue;
        }
        if (looksHighRes(row.title)) {
            ++highRes;
            continue;
        }
        if (!facts.series && row.contentType != kMovieType) continue;
        // Remote times are in seconds, local ones in milliseconds: 1,700,000,000 becomes
        // 1,700,000,000,000.
        const qint64 watchedAtMs = row.watchedAtSecs * 1000;
        // A film finished here after the other device last watched it stays finished.
        if (!facts.series) {
            const auto done = finishedHere.constFind(facts.key);
            // An equal time counts as finished here. With a finish at 500,000 ms, a remote row at
            // 400 s is dropped, while one at 501 s means the film was started again and stays.
            if (done != finishedHere.constEnd() && *done >= watchedAtMs) {
                ++finished;
                continue;
            }
        }
        if (seen.contains(facts.key)) {
            ++dupe;
            continue;
        }
        seen.insert(facts.key);
        ContinueItem item;
        // A position of zero gives no progress at all, though the entry still carries the position
        // itself.
        if (row.positionSecs >= 1) item.progress = fraction(row.positionSecs, row.durationSecs);
        item.fromDevice = deviceNameOf(row);
        item.positionSeconds = row.positionSecs;
        item.remotePlaylistId = row.playlistId;
        item.watchedAt = watchedAtMs;
        if (facts.series) {
            item.series = boundTo(seriesFromRow(row.seriesId, row.title, row.imageUrl, category), row.playlistId);
            item.episodeLabel = row.episodeLabel;
            // For a series row the content id names the episode, while the series id made the key.
            item.episodeId = row.contentId;
        } else {
            item.movie = boundTo(
                movieFromRow(row.contentId, row.title, row.imageUrl, row.year, category, row.containerExt),
                row.playlistId);
        }
        out.append(std::move(item));
    }
    log::line(u"XHIST", QStringLiteral("remote in=%1 kept=%2 held=%3 adult=%4 hidden=%5 noTitle=%6 4k=%7 dupe=%8 "
                                       "finished=%9 heldIds=%10")
                            .arg(rows.size())
                            .arg(out.size())
                            .arg(held)
                            .arg(adult)
                            .arg(hidden)
                            .arg(noTitle)
                            .arg(highRes)
                            .arg(dupe)
                            .arg(finished)
                            .arg(heldIds.size()));
    return out;
}

// Works in two passes: the first picks one best remote row per item key, the second offers that
// row to the entry with the same key. Entries are changed in place and none is added, so the
// filters they have already passed need not run again.
void adoptFurtherHouseholdProgress(QList<ContinueItem>& items, const QList<RemoteHistoryRow>& rows) {
    if (items.isEmpty() || rows.isEmpty()) return;
    QHash<QString, RemoteHistoryRow> pool;
    QStringList keys;
    for (const RemoteHistoryRow& row : rows) {
        const QString key = remoteKey(row);
        const auto it = pool.find(key);
        if (it == pool.end()) {
            pool.insert(key, row);
            keys << key;
            continue;
        }
        const bool pooledPlaced = it->positionSecs >= kPlacedSeconds;
        const bool rowPlaced = row.positionSecs >= kPlacedSeconds;
        // A row with a real place beats one without, whatever their ages; between two of the same
        // kind the newer wins, and a tie keeps the first. A row at 1200 s thus stays against a
        // newer one at 10 s.
        if ((!pooledPlaced && rowPlaced) || (pooledPlaced == rowPlaced && row.watchedAtSecs > it->watchedAtSecs))
            *it = row;
    }
    log::line(u"CWADOPT", QStringLiteral("pool=%1 keys=%2").arg(pool.size()).arg(keys.mid(0, 4).join(u',')));
    for (ContinueItem& entry : items) {
        const QString key = entry.itemKey();
        const auto it = pool.constFind(key);
        if (it == pool.constEnd()) continue;
        const RemoteHistoryRow& theirs = *it;
        const qint64 mine = entry.positionSeconds.value_or(0);
        const bool minePlaced = mine >= kPlacedSeconds;
        const bool theirsPlaced = theirs.positionSecs >= kPlacedSeconds;
        const qint64 theirMs = theirs.watchedAtSecs * 1000;
        const bool theirsNewer = theirMs > entry.watchedAt;
        // A series whose newest row here is finished.
        const bool finished = !entry.fromDevice && !entry.positionSeconds;
        // An entry with a real place, or a finished one, yields only to a real place watched
        // later. That need not be further on: mine at 600 s gives way to a newer 300 s, but not to
        // a newer 10 s. An unfinished entry under 30 s takes whatever the other device has, even
        // an older row.
        const bool adopt = (finished || minePlaced) ? (theirsPlaced && theirsNewer) : true;
        log::line(u"CWADOPT", QStringLiteral("\"%1\" key=%2 mine=%3s at=%4 place=%5 finished=%6 theirs=%7s at=%8 "
                                             "place=%9 newer=%10 from=%11 -> %12")
                                  .arg(entry.title(), key)
                                  .arg(mine)
                                  .arg(entry.watchedAt)
                                  .arg(bool01(minePlaced), bool01(finished))
                                  .arg(theirs.positionSecs)
                                  .arg(theirMs)
                                  .arg(bool01(theirsPlaced), bool01(theirsNewer), deviceNameOf(theirs),
                                       adopt ? QStringLiteral("ADOPT") : QStringLiteral("KEEP MINE")));
        if (!adopt) continue;
        // Without a usable remote duration the entry keeps the progress it had.
        if (theirs.durationSecs && *theirs.durationSecs >= 1)
            entry.progress = fraction(theirs.positionSecs, theirs.durationSecs);
        entry.fromDevice = deviceNameOf(theirs);
        entry.positionSeconds = theirs.positionSecs;
        // An entry without a real place can adopt an older row; the later time is kept so that
        // this does not push it down the list.
        entry.watchedAt = std::max(entry.watchedAt, theirMs);
        if (theirs.episodeLabel) entry.episodeLabel = theirs.episodeLabel;
        // The position now belongs to the other device's episode, so the episode id has to come
        // along.
        if (entry.series) entry.episodeId = theirs.contentId;
    }
}

// The order of steps matters. The local walk fills the finished films that the remote step reads,
// and adoption runs before remote entries are added, so it only touches local ones. Adoption
// leaves titles untouched, hence the keys the remote step compares stay the same.
QList<ContinueItem> continueWatchingFrom(const std::vector<db::WatchHistoryData>& local,
                                         const QList<RemoteHistoryRow>& remote, const HistoryCatalogue& catalogue,
                                         const HistoryFilters& filters, const QSet<QString>& heldIds) {
    QList<ContinueItem> items;
    if (local.empty()) {
        items = remoteContinueItems(remote, filters, {}, heldIds, kContinueWalk);
    } else {
        FinishedHere finishedHere;
        items = localContinueItems(local, catalogue, filters, HistoryList::continueWatching, &finishedHere);
        adoptFurtherHouseholdProgress(items, remote);
        items += remoteContinueItems(remote, filters, items, heldIds, kContinueWalk, finishedHere);
    }
    sortNewestFirst(items);
    // Cut only after sorting, or recent remote entries at the end of the list would be lost.
    if (items.size() > kContinueLimit) items.remove(kContinueLimit, items.size() - kContinueLimit);
    return items;
}

// No finished films are collected or passed on, as this list keeps them. With up to 40 entries
// from each side it can reach 80.
QList<ContinueItem> recentlyWatchedFrom(const std::vector<db::WatchHistoryData>& local,
                                        const QList<RemoteHistoryRow>& remote, const HistoryCatalogue& catalogue,
                                        const HistoryFilters& filters, const QSet<QString>& heldIds) {
    if (local.empty()) return remoteContinueItems(remote, filters, {}, heldIds, kRecentWalk);
    QList<ContinueItem> items = localContinueItems(local, catalogue, filters, HistoryList::recentlyWatched, nullptr);
    items += remoteContinueItems(remote, filters, items, heldIds, kRecentWalk);
    sortNewestFirst(items);
    return items;
}

std::optional<QString> categoryIdFromIndexSummary(const QString& summary) {
    const QJsonDocument doc = QJsonDocument::fromJson(summary.toUtf8());
    if (!doc.isObject()) return std::nullopt;
    const QJsonValue value = doc.object().value(u"category_id");
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    // The id may be stored as a number: 12 gives "12", the text form the category sets use.
    const QString text = value.isString() ? value.toString() : value.toVariant().toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Resolves the references one after another, from the memo where possible and otherwise by a
// query. The arguments are taken by value, so they live in the coroutine while it is suspended.
QCoro::Task<QHash<QString, QString>> indexedHistoryCats(std::shared_ptr<db::AppDatabase> db,
                                                        QList<HistoryRowRef> refs) {
    // For the whole process: history rows keep their categories while the program runs.
    static QHash<QString, QString> memo;
    QHash<QString, QString> found;
    QSet<QString> asked;
    for (const HistoryRowRef& ref : refs) {
        if (ref.playlistId.isEmpty()) continue;
        const QString key = historyItemKey(ref.playlistId, ref.seriesId, ref.contentId);
        // One title can come from several episodes and from both local and remote rows; a repeated
        // key is skipped even when its first lookup found nothing.
        if (asked.contains(key)) continue;
        asked.insert(key);
        if (const auto it = memo.constFind(key); it != memo.constEnd()) {
            found.insert(key, *it);
            continue;
        }
        // Inside the loop, so a failing query costs only its own row and the others are still
        // looked up.
        try {
            const bool series = !ref.seriesId.isEmpty();
            auto reading = db->searchIndexSummary(ref.playlistId, series ? 2 : 1,
                                                  series ? ref.seriesId : ref.contentId);
            const std::optional<QString> summary = co_await reading;
            const std::optional<QString> category = summary ? categoryIdFromIndexSummary(*summary) : std::nullopt;
            // A miss is not remembered, so a later call asks the index again.
            if (!category) continue;
            // Emptied as a whole instead of dropping single keys. The answers of this call are
            // also in the result map and are not lost.
            if (memo.size() > kCategoryMemoLimit) memo.clear();
            memo.insert(key, *category);
            found.insert(key, *category);
        } catch (...) {
            log::caught(u"historyCategory");
        }
    }
    co_return found;
}

// Collects only rows that lack a category and could become entries, applying the same content type
// rule as the list functions, to keep the number of queries down.
QCoro::Task<QHash<QString, QString>> foldersForUnfiledRows(std::shared_ptr<db::AppDatabase> db,
                                                           std::vector<db::WatchHistoryData> local,
                                                           QList<RemoteHistoryRow> remote, QSet<QString> heldIds) {
    QList<HistoryRowRef> refs;
    for (const db::WatchHistoryData& row : local) {
        if (row.categoryId && !row.categoryId->isEmpty()) continue;
        if (nonEmpty(row.seriesId).isEmpty() && row.contentType != kMovieType) continue;
        refs.append({row.contentId, row.playlistId, nonEmpty(row.seriesId)});
    }
    for (const RemoteHistoryRow& row : remote) {
        if (row.categoryId && !row.categoryId->isEmpty()) continue;
        if (row.seriesId.isEmpty() && row.contentType != kMovieType) continue;
        // Stricter than the list step: with known playlists, a row without a playlist id is
        // dropped too, since the index is searched by playlist.
        if (!heldIds.isEmpty() && !heldIds.contains(row.playlistId)) continue;
        refs.append({row.contentId, row.playlistId, row.seriesId});
    }
    // Without a database the rows stay unfiled, and judge() has only their flag and title to go
    // by.
    if (refs.isEmpty() || !db) co_return QHash<QString, QString>{};
    auto looking = indexedHistoryCats(std::move(db), std::move(refs));
    co_return co_await looking;
}

// Compares each fingerprint with the one stored under its name by the previous call and then
// replaces it. The first call therefore reports every name. A later call where only "movies" went
// from 5 to 6 returns "movies".
QString cwWhy(const QList<std::pair<QString, size_t>>& inputs) {
    static QHash<QString, size_t> lastInputs;
    QStringList changed;
    for (const auto& [name, fingerprint] : inputs) {
        const auto it = lastInputs.constFind(name);
        if (it == lastInputs.constEnd() || *it != fingerprint) changed << name;
        lastInputs.insert(name, fingerprint);
    }
    return changed.isEmpty() ? QStringLiteral("none (invalidated)") : changed.join(u',');
}

QSet<QString> heldPlaylistIds(Ref& ref) {
    // Reduced to one joined text, so a change to a playlist that leaves the ids alone, such as its
    // name, gives an equal selection.
    const QString joined = ref.select(playlistsProvider, [](const AsyncValue<std::vector<db::Playlist>>& rows) {
        QStringList ids;
        if (const auto* list = rows.value())
            for (const db::Playlist& p : *list) ids << p.id;
        return ids.join(u'\n');
    });
    QSet<QString> out;
    // Skipping empty parts matters when there are no playlists: an empty text would otherwise
    // split into one empty id, and that non-empty set would hold back every remote row with a
    // playlist id.
    for (const QString& id : joined.split(u'\n', Qt::SkipEmptyParts)) out.insert(id);
    return out;
}

namespace {

template <typename T>
size_t identityOf(const QList<T>& list) {
    // Takes the buffer's address and length instead of hashing the whole pool. An equal list in
    // another buffer counts as changed, which is good enough for the log text it serves.
    return reinterpret_cast<size_t>(list.constData()) ^ size_t(list.size());
}

// Watches the filters and remote rows before its first suspension, then reads the history, looks
// up missing categories, loads the pools and merges. The shared Ref is held by the coroutine, so
// it outlives every wait.
QCoro::Task<QList<ContinueItem>> buildHistoryList(std::shared_ptr<Ref> ref, HistoryList list) {
    const bool continuing = list == HistoryList::continueWatching;
    try {
        const auto history = ref->watch(historyRepositoryProvider);
        (void)watchRows(*ref, Rows::history);
        HistoryCatalogue catalogue;
        catalogue.activePlaylistId = ref->select(activePlaylistProvider, activePlaylistStamp);
        const QList<RemoteHistoryRow> remote = ref->watch(crossDeviceHistoryProvider);
        const QSet<QString> held = ref->watch(heldPlaylistIdsProvider);
        HistoryFilters filters;
        filters.adultCategoryIds = adultIdsOrNone(ref->watch(adultCategoryIdsProvider));
        filters.hiddenVod = ref->watch(hiddenByPlaylistProvider, kHiddenVodCategories);
        filters.hiddenSeries = ref->watch(hiddenByPlaylistProvider, kHiddenSeriesCategories);
        // Read, not watched: a change of this provider does not by itself rebuild the list.
        const auto database = ref->read(appDatabaseProvider);
        if (continuing)
            log::line(u"XHIST", QStringLiteral("cw build remote=%1 held=%2").arg(remote.size()).arg(held.size()));

        std::vector<db::WatchHistoryData> local;
        try {
            if (continuing) {
                auto reading = history->continueWatchingVod();
                local = co_await reading;
            } else {
                auto reading = history->recent(kRecentLocalRows);
                local = co_await reading;
            }
        } catch (const BuildCancelled&) {
            // Passed on as it is, or the catch-all below would turn a cancelled build into a
            // finished, empty one.
            throw;
        } catch (...) {
            log::caught(u"historyRead");
            // Returns here because going on with no local rows would look like a device without
            // history and show the remote rows alone.
            co_return QList<ContinueItem>{};
        }
        // Must finish before the merge: judge() reads these categories, and a row in a hidden
        // category would otherwise pass for lack of one.
        auto looking = foldersForUnfiledRows(database, local, remote, held);
        filters.unfiledCategories = co_await looking;

        // Without local rows the merge never looks into the catalogue, so the pools are neither
        // loaded nor watched.
        if (!local.empty()) {
            auto pooling = awaitData(ref, allMoviesProvider);
            const QList<Movie> movies = co_await pooling;
            for (const Movie& m : movies) catalogue.movies.insert(m.streamId(), m);
            QList<Series> series;
            // Low-memory devices never load the series pool for this: series entries come from the rows.
            if (!DeviceTier::isLowRam()) {
                auto seriesPooling = awaitData(ref, allSeriesProvider);
                series = co_await seriesPooling;
                for (const Series& s : series) catalogue.series.insert(s.seriesId(), s);
            }
            if (continuing) {
                QStringList remoteKeys;
                // Key and time together, so watching the same title again changes the fingerprint,
                // not just a new title.
                for (const RemoteHistoryRow& r : remote) remoteKeys << remoteKey(r) + QString::number(r.watchedAtSecs);
                const QStringList heldList(held.begin(), held.end());
                const QString why = cwWhy({
                    {QStringLiteral("history"), reinterpret_cast<size_t>(history.get())},
                    {QStringLiteral("playlist"), qHash(catalogue.activePlaylistId)},
                    {QStringLiteral("remote"), qHash(remoteKeys)},
                    {QStringLiteral("held"), qHash(held)},
                    {QStringLiteral("adult"), qHash(filters.adultCategoryIds)},
                    {QStringLiteral("hiddenVod"), ::qHash(filters.hiddenVod.totalIds())},
                    {QStringLiteral("hiddenSeries"), ::qHash(filters.hiddenSeries.totalIds())},
                    {QStringLiteral("movies"), identityOf(movies)},
                    {QStringLiteral("series"), identityOf(series)},
                });
                log::line(u"XHIST", QStringLiteral("cw build \u2014 changed: ") + why);
            }
        }
        co_return continuing ? continueWatchingFrom(local, remote, catalogue, filters, held)
                             : recentlyWatchedFrom(local, remote, catalogue, filters, held);
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(continuing ? u"continueWatching" : u"recentlyWatched");
    }
    co_return QList<ContinueItem>{};
}

} // namespace

// Both lists come from buildHistoryList(); the enum value selects the history query, the merge and
// the extra logging.
QCoro::Task<QList<ContinueItem>> buildContinueWatching(std::shared_ptr<Ref> ref) {
    auto building = buildHistoryList(std::move(ref), HistoryList::continueWatching);
    co_return co_await building;
}

QCoro::Task<QList<ContinueItem>> buildRecentlyWatchedVod(std::shared_ptr<Ref> ref) {
    auto building = buildHistoryList(std::move(ref), HistoryList::recentlyWatched);
    co_return co_await building;
}

} // namespace tarvo::state

namespace tarvo::state {

// Shared by both list providers, so the playlist ids are worked out in one place.
const Provider<QSet<QString>> heldPlaylistIdsProvider{"heldPlaylistIdsProvider", heldPlaylistIds};

const FutureProvider<QList<ContinueItem>> continueWatchingProvider{"continueWatchingProvider", buildContinueWatching};

const FutureProvider<QList<ContinueItem>> recentlyWatchedVodProvider{"recentlyWatchedVodProvider",
                                                                     buildRecentlyWatchedVod};

} // namespace tarvo::state
