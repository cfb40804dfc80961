/*
 * Works out which films of the user's playlists match a list of cinema releases and builds the
 * home page's cinema rail from them. The release list comes from the cache or the service and is
 * turned into a title index; the search index of each playlist is then walked for matching names,
 * and the matches are cached per index signature and playlist. Candidates are ordered by film, cut
 * to a ceiling and checked copy by copy for hidden and adult categories, clip length and
 * contradicting years. Accepted copies go into a shared table that cinemaFilmOf reads. Long work
 * yields to the event loop and stops when the computation is superseded.
 */
#include "state/home/CinemaRailCells.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/domain/AdultContent.h"
#include "data/domain/TitleMatch.h"
#include "data/repositories/ProviderStubs.h"
#include "data/search/SearchIndexReadiness.h"
#include "data/search/SearchSummary.h"
#include "data/sources/XtreamTypes.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/hidden/HiddenContent.h"
#include "state/hidden/HiddenKeys.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace tarvo::state {

using namespace Qt::StringLiterals;

namespace {

// The cache takes its age limits in microseconds; the conversion is exact, 5 ms being 5000
// microseconds.
std::chrono::microseconds ageLimit(qint64 ms) { return std::chrono::milliseconds(ms); }

// Gives none for a row that is absent, too old or failed to read, so callers handle one kind of
// miss and go on to fetch or walk.
QCoro::Task<std::optional<QString>> cachedText(std::shared_ptr<db::AppDatabase> database, QString key, qint64 maxMs) {
    std::optional<QString> payload;
    try {
        auto reading = database->getCache(key, ageLimit(maxMs));
        payload = co_await std::move(reading);
    } catch (const std::exception&) {
        payload.reset();
    }
    co_return payload;
}

QCoro::Task<> storeText(std::shared_ptr<db::AppDatabase> database, QString key, QString payload) {
    try {
        auto writing = database->putCache(key, payload);
        (void)co_await std::move(writing);
    } catch (const std::exception&) {
        // A lost cache row only costs another fetch or walk later.
    }
}

// Both the rail's inserts and cinemaFilmOf must build the key here, playlist first: "p1" and "42"
// give "p1|42".
QString tableKey(const QString& playlistId, const QString& streamId) { return playlistId + u'|' + streamId; }

} // namespace

// Tries three sources in turn: the cached row under the fresh limit, the service, then the same
// row under the fallback limit. An empty list means that none of them gave a film.
QCoro::Task<QList<CinemaFilm>> loadCinemaFilms(std::shared_ptr<db::AppDatabase> database,
                                               std::shared_ptr<const CinemaRailService> service) {
    auto fresh = cachedText(database, kCinemaFilmsCacheKey, kCinemaFilmsFreshMs);
    if (const std::optional<QString> cached = co_await std::move(fresh)) {
        QList<CinemaFilm> films = decodeCinemaFilms(cached->toUtf8());
        // A row that decodes to nothing counts as a miss, so the service is still asked.
        if (!films.isEmpty()) co_return films;
    }
    if (service) {
        auto asking = service->fetch();
        const std::optional<QByteArray> body = co_await std::move(asking);
        if (body) {
            QList<CinemaFilm> films = decodeCinemaFilms(*body);
            // An answer is stored only when it holds at least one film, so that a broken or empty
            // one does not replace the row the fallback below depends on.
            if (!films.isEmpty()) {
                // The body is kept as received, so cached and fetched lists go through the same
                // decoder.
                auto storing = storeText(database, kCinemaFilmsCacheKey, QString::fromUtf8(*body));
                co_await std::move(storing);
                co_return films;
            }
        }
    }
    auto fallback = cachedText(database, kCinemaFilmsCacheKey, kCinemaFilmsFallbackMs);
    const std::optional<QString> old = co_await std::move(fallback);
    QList<CinemaFilm> films = old ? decodeCinemaFilms(old->toUtf8()) : QList<CinemaFilm>{};
    co_return films;
}

// The database is watched and the service is merely read, so a new database loads the list again
// while a new service does not.
QCoro::Task<QList<CinemaFilm>> buildCinemaFilms(std::shared_ptr<Ref> ref) {
    auto database = ref->watch(appDatabaseProvider);
    auto service = ref->read(cinemaRailServiceProvider);
    auto loading = loadCinemaFilms(database, service);
    QList<CinemaFilm> films = co_await std::move(loading);
    co_return films;
}

// The signature is part of the key, so matches found for one title index are not taken for those
// of another: signature 17 and playlist "p1" give "cinema_match_v2:17:p1".
QString cinemaMatchCacheKey(qint64 signature, const QString& playlistId) {
    return u"cinema_match_v2:"_s + QString::number(signature) + u':' + playlistId;
}

// The film keys may come out in another order, but the ids of a film keep theirs, which matters
// because the walk puts the preferred copies first.
QByteArray encodeCinemaMatches(const CinemaMatchMap& matches) {
    QJsonObject object;
    for (auto it = matches.cbegin(); it != matches.cend(); ++it)
        object.insert(it.key(), QJsonArray::fromStringList(*it));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// None means unreadable text and makes the caller walk again. An empty object is a valid answer, a
// playlist without matches, and spares that walk. A single value in place of an array is read as a
// list of one id.
std::optional<CinemaMatchMap> decodeCinemaMatches(const QString& payload) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    CinemaMatchMap matches;
    const QJsonObject object = doc.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        QStringList ids;
        if (it->isArray()) {
            for (const QJsonValue& id : it->toArray()) ids.append(id.toVariant().toString());
        } else {
            ids.append(it->toVariant().toString());
        }
        matches.insert(it.key(), ids);
    }
    return matches;
}

// Pages through a playlist's indexed names and collects up to kCinemaCopiesPerFilm item ids per
// film key, names without a quality tag ahead of tagged ones. When stop answers true it returns
// what it has so far, so the caller must test for cancellation before using or storing the map.
// cost may be null; it takes timings and does not steer the walk.
QCoro::Task<CinemaMatchMap> cinemaWalkPlaylist(std::shared_ptr<db::AppDatabase> database, QString playlistId,
                                               CinemaTitleIndex index, std::function<bool()> stop,
                                               CinemaWalkCost* cost) {
    CinemaMatchMap matches;
    // How many untagged ids stand at the front of each film's list, which is also where the next
    // one is inserted.
    QHash<QString, int> clean;
    qint64 rows = 0;
    QString cursor;
    for (;;) {
        if (stop && stop()) co_return matches;
        auto paging = database->searchIndexNamesAfter(playlistId, cursor);
        const std::vector<db::SearchIndexName> page = co_await std::move(paging);
        if (page.empty()) co_return matches;
        qint64 pageNs = 0;
        QElapsedTimer blocked;
        blocked.start();
        for (std::size_t i = 0; i < page.size(); ++i) {
            // Matching a name costs some microseconds: a page is matched in slices with a turn of
            // the event loop between them, so no frame waits for a whole page.
            if (i > 0 && i % kCinemaWalkSlice == 0) {
                // The slice is closed before yielding and the timer restarted after it, so the
                // time spent in the event loop is not counted as matching.
                const qint64 sliceNs = blocked.nsecsElapsed();
                pageNs += sliceNs;
                if (cost) {
                    cost->longestSliceNs = std::max(cost->longestSliceNs, sliceNs);
                    cost->sliceNs.push_back(sliceNs);
                }
                auto yielding = sleepFor(0);
                co_await yielding;
                if (stop && stop()) co_return matches;
                blocked.restart();
            }
            const db::SearchIndexName& row = page[i];
            if (isAdultItemTitle(row.nameLower)) continue;
            const std::optional<QString> key = cinemaMatchFor(row.nameLower, index);
            if (!key) continue;
            QStringList& ids = matches[*key];
            // The cap counts tagged and untagged copies together, and a full list stays as it is.
            if (ids.size() >= kCinemaCopiesPerFilm) continue;
            if (title_detail::hasQualityTagWord(row.nameLower)) {
                ids.append(row.itemId);
            } else {
                // With ids [a, b, x], where x is tagged, the count is 2 and a new untagged c goes
                // to index 2, giving [a, b, c, x]. Untagged copies thus keep the order in which
                // they were found.
                int& front = clean[*key];
                ids.insert(front, row.itemId);
                ++front;
            }
        }
        const qint64 sliceNs = blocked.nsecsElapsed();
        pageNs += sliceNs;
        if (cost) {
            ++cost->pages;
            cost->rows += qint64(page.size());
            cost->longestSliceNs = std::max(cost->longestSliceNs, sliceNs);
            cost->sliceNs.push_back(sliceNs);
            cost->longestPageNs = std::max(cost->longestPageNs, pageNs);
        }
        // The next page starts after this id, so no offset has to be kept while the index is being
        // filled.
        cursor = page.back().itemId;
        // A page that is not full is the last one, which saves a query that would come back empty.
        if (page.size() < std::size_t(kCinemaWalkPage)) co_return matches;
        rows += qint64(page.size());
        // The limit is tested after whole pages, so the walk ends on the first page that reaches
        // or passes it.
        if (rows >= kCinemaWalkMaxRows) co_return matches;
        // Ends early once each indexed film has an untagged copy. A film with tagged copies alone
        // keeps the walk going, since a better copy may still follow.
        if (matches.size() == index.films.size() &&
            std::all_of(index.films.keyBegin(), index.films.keyEnd(),
                        [&clean](const QString& k) { return clean.value(k) > 0; }))
            co_return matches;
        auto yielding = sleepFor(0);
        co_await yielding;
    }
}

// Reads the row that rememberCinemaYear writes. A hash is enough here, because the order of the
// members matters only for dropping the oldest.
QCoro::Task<QHash<QString, QString>> cinemaRememberedYears(std::shared_ptr<db::AppDatabase> database,
                                                           QString playlistId) {
    QHash<QString, QString> years;
    const QString id = playlistId.trimmed();
    if (id.isEmpty()) co_return years;
    auto reading = cachedText(database, u"cinema_year_v1:"_s + id, kCinemaYearsMs);
    const std::optional<QString> payload = co_await std::move(reading);
    if (!payload) co_return years;
    const QJsonDocument doc = QJsonDocument::fromJson(payload->toUtf8());
    if (!doc.isObject()) co_return years;
    const QJsonObject object = doc.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        years.insert(it.key(), it->toVariant().toString());
    co_return years;
}

// Looks a film up by playlist and stream id in the table filled by buildCinemaRail; none for a
// copy the rail has not accepted.
std::optional<CinemaFilm> cinemaFilmOf(Container& container, const Movie& film) {
    const auto table = container.read(cinemaFilmTableProvider);
    const auto it = table->constFind(tableKey(film.playlistId().value_or(QString()), film.streamId()));
    if (it == table->constEnd()) return std::nullopt;
    return *it;
}

namespace {

struct CinemaPair {
    QString itemId;
    QString playlistId;
};

// The whole text must be a number: " 2019 " gives 2019, "2019-05" gives none.
std::optional<int> yearNumber(const QString& text) {
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return year;
}

// A copy's year more than one year away from the release (years before 1900 say nothing).
bool yearContradicts(const QString& text, int releaseYear) {
    const std::optional<int> year = yearNumber(text);
    // For a 2024 release "2022" contradicts, "2023" and "2025" do not, and "0" or a missing year
    // is ignored.
    return year && *year >= 1900 && std::abs(*year - releaseYear) > 1;
}

// Takes a number or a numeric string and cuts fractions, so 95.7 gives 95. None leaves the clip
// check out for that copy.
std::optional<qint64> summaryDuration(const QJsonValue& value) {
    if (value.isDouble()) return qint64(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qint64 secs = value.toString().trimmed().toLongLong(&ok);
        if (ok) return secs;
    }
    return std::nullopt;
}

// What the rail knows of one copy's playlist within a computation.
struct CinemaPlaylistFacts {
    std::optional<QSet<QString>> adultIds; // none: not answered (in time)
    std::optional<QHash<QString, QString>> years;
};

// A hidden copy is refused just like a rejected one; the two are told apart for the count in the
// log.
enum class CopyVerdict { accepted, hidden, rejected };

struct CinemaCheck {
    std::optional<Movie> movie;
    CopyVerdict verdict{CopyVerdict::rejected};
};

// Decides on one copy from its stored summary. The verdict starts as rejected, so an early return
// refuses the copy unless it sets another. facts is shared by the checks of one computation, which
// lets remembered years be loaded once per playlist.
QCoro::Task<CinemaCheck> checkCinemaCopy(std::shared_ptr<db::AppDatabase> database, CinemaPair pair, CinemaFilm film,
                                         HiddenByPlaylist hidden,
                                         std::shared_ptr<QHash<QString, CinemaPlaylistFacts>> facts) {
    CinemaCheck check;
    auto reading = database->searchIndexSummary(pair.playlistId, search::kFilmKind, pair.itemId);
    const std::optional<QString> summary = co_await std::move(reading);
    if (!summary) co_return check;
    const QByteArray utf8 = summary->toUtf8();
    const QJsonDocument doc = QJsonDocument::fromJson(utf8);
    if (!doc.isObject()) co_return check;
    const QJsonObject object = doc.object();
    const QString category = object.value(u"category_id").toVariant().toString();
    // A copy without a category cannot be hidden this way and goes on to the other checks.
    if (!category.isEmpty() && hidden.forPlaylist(pair.playlistId).contains(category)) {
        check.verdict = CopyVerdict::hidden;
        co_return check;
    }
    // Not to be used after the years lookup further down: that can insert into the hash and move
    // its entries.
    const CinemaPlaylistFacts& known = (*facts)[pair.playlistId];
    // While the playlist's adult categories are unknown, a copy with a category is refused as if
    // it were adult. A copy without one is judged by its name alone.
    const bool adult = isAdultItemTitle(object.value(u"name").toString()) ||
                       (!category.isEmpty() && (!known.adultIds || known.adultIds->contains(category)));
    if (adult) co_return check;
    const std::optional<qint64> duration = summaryDuration(object.value(u"duration_secs"));
    // A duration of 0 or less counts as unknown and passes; from 1 second up to just under
    // kCinemaClipSecs the copy is taken for a clip.
    if (duration && *duration >= 1 && *duration < kCinemaClipSecs) co_return check;
    // Movie::fromStream reads the app's own JSON value, so the text is parsed a second time, for
    // copies that passed the checks above. If this throws, the caller moves on to the film's next
    // copy.
    const JsonDocument parsed = JsonDocument::parse(utf8);
    Movie movie = Movie::fromStream(json::JsonValue(parsed.root()));
    // The playlist id is needed later for the film table's key and for fetching details, so a
    // summary without one gets that of the candidate.
    if (!movie.playlistId() || movie.playlistId()->isEmpty()) movie = movie.withPlaylist(pair.playlistId);
    const int releaseYear = film.release.date().year();
    if (yearContradicts(movie.year().value_or(QString()), releaseYear)) co_return check;
    // Years are looked up under the movie's own playlist id because the hero pick stores them
    // under that id.
    const QString yearsOf = movie.playlistId().value_or(pair.playlistId);
    if (!(*facts)[yearsOf].years) {
        auto remembering = cinemaRememberedYears(database, yearsOf);
        (*facts)[yearsOf].years = co_await std::move(remembering);
    }
    const QString remembered = (*facts)[yearsOf].years->value(movie.streamId()).trimmed();
    if (yearContradicts(remembered, releaseYear)) {
        log::line(u"CINEMARAIL skip"_s, movie.name() + u": provider year "_s + remembered + u", cinema release "_s +
                                            QString::number(releaseYear));
        co_return check;
    }
    check.movie = std::move(movie);
    check.verdict = CopyVerdict::accepted;
    co_return check;
}

} // namespace

// Runs in stages: gather candidates per playlist, order and cut the films, wait a limited time for
// the adult categories, then take the first acceptable copy of each film. Cancellation is tested
// after the longer waits, and a cancelled run returns an empty list.
QCoro::Task<QList<Movie>> buildCinemaRail(std::shared_ptr<Ref> ref) {
    auto database = ref->watch(appDatabaseProvider);
    const std::optional<QString> activeId = activePlaylistId(ref->watch(activePlaylistProvider));
    auto listing = awaitData(ref, playlistsProvider);
    const std::vector<db::Playlist> rows = co_await std::move(listing);
    QStringList order;
    // The active playlist goes first, so its copies stand ahead of the others' in each candidate
    // list and win when acceptable. The loop below skips it on its second appearance.
    if (activeId) order.append(*activeId);
    for (const db::Playlist& row : rows)
        if (!order.contains(row.id)) order.append(row.id);
    if (order.isEmpty()) co_return QList<Movie>{};

    auto filming = awaitData(ref, cinemaFilmsProvider);
    const QList<CinemaFilm> films = co_await std::move(filming);
    if (films.isEmpty()) co_return QList<Movie>{};
    const CinemaTitleIndex index = buildCinemaTitleIndex(films);
    if (index.isEmpty()) co_return QList<Movie>{};
    // Watched, so hiding or showing a film category computes the rail again.
    const HiddenByPlaylist hidden = ref->watch(hiddenByPlaylistProvider, kHiddenVodCategories);
    // A superseded computation stops its walk at the next page and ends with nothing.
    const std::function<bool()> cancelled = [ref] { return ref->cancelled(); };

    QHash<QString, QList<CinemaPair>> candidates;
    int contributing = 0;
    for (const QString& playlistId : order) {
        auto probing = database->searchIndexHasRows(playlistId);
        const bool hasRows = co_await std::move(probing);
        if (cancelled()) co_return QList<Movie>{};
        // A playlist without indexed names is left before the cache is touched, so no empty match
        // is stored for it.
        if (!hasRows) continue;
        const QString cacheKey = cinemaMatchCacheKey(index.signature, playlistId);
        auto completing = search::searchIndexCompleteEver(*database, playlistId);
        const bool complete = co_await std::move(completing);
        // The age limit depends on whether the index was ever complete, since matches from an
        // index still being filled may lack films.
        auto reading = cachedText(database, cacheKey, complete ? kCinemaMatchCompleteMs : kCinemaMatchBuildingMs);
        const std::optional<QString> payload = co_await std::move(reading);
        std::optional<CinemaMatchMap> matches = payload ? decodeCinemaMatches(*payload) : std::nullopt;
        // A cached map without matches does not lead here; only a missing or unreadable row makes
        // the playlist be walked.
        if (!matches) {
            auto walking = cinemaWalkPlaylist(database, playlistId, index, cancelled);
            matches = co_await std::move(walking);
            // Must come before the store: a stopped walk returns a partial map, which would
            // otherwise be cached as the playlist's full result.
            if (cancelled()) co_return QList<Movie>{};
            auto storing = storeText(database, cacheKey, QString::fromUtf8(encodeCinemaMatches(*matches)));
            co_await std::move(storing);
        }
        // Stubs are filtered after the cache, so stored matches still contain them and a changed
        // stub list takes effect without another walk.
        auto stubbing = ProviderStubs::ids(database.get(), playlistId);
        const QSet<QString> stubs = co_await std::move(stubbing);
        // At kCinemaStubLimit stubs or more the playlist offers no candidates and is not counted
        // as contributing.
        if (stubs.size() < kCinemaStubLimit) {
            for (auto it = matches->cbegin(); it != matches->cend(); ++it)
                for (const QString& id : *it)
                    if (!stubs.contains(id)) candidates[it.key()].append({id, playlistId});
            ++contributing;
        }
        auto yielding = sleepFor(0);
        co_await yielding;
        if (cancelled()) co_return QList<Movie>{};
    }

    QStringList keys;
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it)
        if (index.films.contains(it.key())) keys.append(it.key());
    // Equal films are ordered by key, because the hash gives its keys in no fixed order and the
    // cut below would otherwise vary between runs.
    std::sort(keys.begin(), keys.end(), [&index](const QString& a, const QString& b) {
        const int byFilm = compareCinemaFilms(index.films[a], index.films[b]);
        return byFilm != 0 ? byFilm < 0 : a < b;
    });
    const qsizetype entries = keys.size();
    const qsizetype examined = std::min<qsizetype>(entries, kCinemaCeiling);
    // Cut after sorting, so the films that sort last are the ones left out. This bounds the number
    // of summaries read below.
    keys = keys.mid(0, examined);

    // The adult categories of every playlist with a candidate: watched, so an answer that comes
    // after the wait below computes the rail again.
    auto facts = std::make_shared<QHash<QString, CinemaPlaylistFacts>>();
    QStringList askedPlaylists;
    for (const QString& key : keys)
        for (const CinemaPair& pair : candidates[key])
            if (!askedPlaylists.contains(pair.playlistId)) askedPlaylists.append(pair.playlistId);
    const qint64 waitStarted = Clock::instance().monotonicMs();
    // Asks again every 250 ms until the playlists have answered or kCinemaAdultWaitMs has passed.
    // Playlists that answer early are refreshed in facts on each round.
    for (;;) {
        bool pending = false;
        for (const QString& playlistId : askedPlaylists) {
            const AsyncValue<PlaylistAdultIds>& ids = ref->watch(adultCategoryIdsForPlaylistProvider, playlistId);
            // Loading alone prolongs the wait; a failed answer does not, and it leaves the
            // playlist without a set.
            if (ids.isLoading()) pending = true;
            (*facts)[playlistId].adultIds = ids.value() ? **ids.value() : std::optional<QSet<QString>>();
        }
        // After a timeout the unanswered playlists keep no set, and checkCinemaCopy refuses their
        // copies that have a category.
        if (!pending || Clock::instance().monotonicMs() - waitStarted >= kCinemaAdultWaitMs) break;
        auto pausing = sleepFor(250);
        co_await pausing;
        if (cancelled()) co_return QList<Movie>{};
    }

    QList<Movie> accepted;
    auto table = ref->read(cinemaFilmTableProvider);
    int hiddenCount = 0;
    int playing = 0;
    for (const QString& key : keys) {
        if (cancelled()) co_return QList<Movie>{};
        const CinemaFilm& film = index.films[key];
        bool sawHidden = false;
        bool taken = false;
        // The first accepted copy ends the loop, so a film appears once. The order of preference
        // is the active playlist first, then untagged before tagged names within a playlist.
        for (const CinemaPair& pair : candidates[key]) {
            CinemaCheck check;
            try {
                auto checking = checkCinemaCopy(database, pair, film, hidden, facts);
                check = co_await std::move(checking);
            } catch (const std::exception&) {
                // A copy that cannot be read or parsed costs that copy alone; the film's next one
                // is tried.
                continue;
            }
            if (check.verdict == CopyVerdict::hidden) sawHidden = true;
            if (check.verdict != CopyVerdict::accepted || !check.movie) continue;
            // The key is taken from the accepted movie, since cinemaFilmOf later has nothing but
            // the movie's own ids to look it up by.
            table->insert(tableKey(check.movie->playlistId().value_or(QString()), check.movie->streamId()), film);
            accepted.append(*check.movie);
            if (film.stillPlaying) ++playing;
            taken = true;
            break;
        }
        // Counts films lost to hiding: one with a hidden copy in one playlist and an accepted copy
        // in another is not among them.
        if (!taken && sawHidden) ++hiddenCount;
    }

    // Used for the log line only; the list returned is not cut to it. In that line dropped
    // includes hidden: 30 films examined, 25 accepted and 2 hidden log as dropped=5.
    const qsizetype shown = std::min<qsizetype>(accepted.size(), kCinemaShown);
    log::line(u"CINEMAMATCH"_s,
              u"films="_s + QString::number(films.size()) + u" keyed="_s + QString::number(entries) + u" matched="_s +
                  QString::number(accepted.size()) + u" shown="_s + QString::number(shown) + u" dropped="_s +
                  QString::number(examined - accepted.size()) + u" hidden="_s + QString::number(hiddenCount) +
                  u" playing="_s + QString::number(playing) + u" playlists="_s + QString::number(contributing) + u'/' +
                  QString::number(order.size()) + u" ceiling="_s + QString::number(kCinemaCeiling));
    // The order handed out is the one shuffleForThisLaunch gives, so the sort above decides which
    // films get past the ceiling and not where they stand in the rail.
    QList<Movie> rail = shuffleForThisLaunch(accepted);
    QStringList firstNames;
    // The bound covers rails of fewer than three films, down to an empty one.
    for (qsizetype i = 0; i < std::min<qsizetype>(rail.size(), 3); ++i) firstNames.append(rail[i].name());
    log::line(u"CINEMAORDER"_s, firstNames.join(u" | "_s));
    co_return rail;
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<std::shared_ptr<const CinemaRailService>> cinemaRailServiceProvider{
    "cinemaRailServiceProvider", [](Ref&) { return makeCinemaRailService(); }};

const FutureProvider<QList<CinemaFilm>> cinemaFilmsProvider{"cinemaFilmsProvider", buildCinemaFilms};

// Holds a shared pointer, so the rail's inserts reach cinemaFilmOf through the same table without
// the cell changing or its readers being recomputed.
const Provider<std::shared_ptr<CinemaFilmTable>> cinemaFilmTableProvider{
    "cinemaFilmTableProvider", [](Ref&) { return std::make_shared<CinemaFilmTable>(); }};

} // namespace tarvo::state
