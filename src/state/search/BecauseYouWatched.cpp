/*
 * Builds a row of titles related to one that the profile watched in the active playlist.
 * bywCompute picks this seed from the history, then gathers candidates step by step from related
 * titles, the seed's category pool, title searches and the series index. Every candidate goes
 * through BywRun::offer, which filters it and keeps one pick per id with its best score. The picks
 * are then ranked by score band and artwork and cut to size. Several sources may fail without
 * ending the build; other errors leave no row, and BuildCancelled is passed on to the caller.
 */
#include "state/search/BecauseYouWatched.h"

#include "core/Artwork.h"
#include "core/DeviceFacts.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/database/AppDatabase.h"
#include "data/domain/AdultContent.h"
#include "data/domain/GenreWords.h"
#include "data/domain/TitleMatch.h"
#include "data/repositories/ContentRepository.h"
#include "data/search/SearchSummary.h"
#include "data/sources/XtreamTypes.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/hidden/HiddenKeys.h"
#include "state/search/MoodTmdb.h"
#include "state/search/SharedGenresSeam.h"
#include "state/search/TitleLookup.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <exception>
#include <random>
#include <vector>

namespace tarvo::state {

namespace {

using namespace Qt::Literals::StringLiterals;

// Limits for one build: work between pauses, rows and titles taken, offers made and the time
// budgets handed to the title matcher. Devices with little memory read half as many index rows.
constexpr int kBreatheEvery = 250;
constexpr int kSearchTitleCap = 4'000;
constexpr int kIndexRows = 8'000;
constexpr int kIndexRowsLowRam = 4'000;
constexpr int kIndexYieldEvery = 400;
constexpr int kIndexGenreOffers = 120;
// With fewer offers than this, the index walk goes back to the series it set aside for want of a
// genre text.
constexpr int kIndexFewOffers = 12;
constexpr int kSetAsideCap = 300;
constexpr int kPoolLearnCap = 800;
constexpr qint64 kSameTitleBudgetMs = 3'000;
constexpr qint64 kThemeBudgetMs = 5'000;
constexpr int kThemeResultCap = 24;
constexpr int kThemeTermCap = 24;
constexpr int kThemeTermCapLowRam = 14;
constexpr int kMaxThemes = 2;

// A score also decides the band in becauseBand: 100, 85 and 80 give band 3, 60 gives 2, 48 gives 1
// and 5 gives 0. Bands are compared before anything else, so moving a score across 80, 60 or 30
// changes the ranking far more than a move within a band.
constexpr int kFranchiseScore = 100;
constexpr int kSameTitleScore = 85;
constexpr int kSequelScore = 80;
constexpr int kThemeScore = 60;
constexpr int kGenreWideScore = 48;
constexpr int kFillerScore = 5;
// The least shared genre weight that makes a candidate: one telling genre (3), or a middle and a
// broad one (2 + 1), but not drama and comedy alone (1 + 1).
constexpr int kMinOverlap = 3;

// bywDetail uses a tier's numeric value as an index into an array of this size, so each tier must
// be listed here and have a value below the count.
constexpr std::array kTiers{BecauseTier::franchise, BecauseTier::sameTitle, BecauseTier::sequel,  BecauseTier::theme,
                            BecauseTier::genreWide, BecauseTier::genre,     BecauseTier::category};

QSet<QString> bywSetOf(std::initializer_list<const char*> words) {
    QSet<QString> set;
    for (const char* w : words) set.insert(QString::fromUtf8(w));
    return set;
}

const QSet<QString>& bywJunkGenres() {
    static const QSet<QString> words = bywSetOf({"null", "n/a", "na", "none", "unknown", "undefined", "-", ""});
    return words;
}

// Genres that say little about a title. They weigh 1, so it takes three shared ones to reach
// kMinOverlap.
const QSet<QString>& bywBroadGenres() {
    static const QSet<QString> words = bywSetOf(
        {"drama",      "comedy",     "action", "adventure", "romance", "family",  "documentary",   "reality",
         "reality-tv", "reality tv", "talk",   "talk show", "news",    "soap",    "entertainment", "action & adventure",
         "general",    "other",      "movie",  "movies",    "series",  "tv show", "tv shows"});
    return words;
}

// Genres of middling weight, 2, the same as a genre found in none of the lists.
const QSet<QString>& bywMiddleGenres() {
    static const QSet<QString> words = bywSetOf({"thriller", "mystery", "history", "historical", "biography", "music",
                                                 "kids", "children", "teen", "holiday", "christmas", "game show",
                                                 "adult"});
    return words;
}

// Genres that describe a title well enough for a single shared one to reach kMinOverlap. Spelling
// variants are listed separately because the lookup compares whole words.
const QSet<QString>& bywTellingGenres() {
    static const QSet<QString> words = bywSetOf({"animation",       "animated",        "anime",
                                                 "cartoon",         "cartoons",        "horror",
                                                 "crime",           "western",         "war",
                                                 "war & politics",  "fantasy",         "sci-fi",
                                                 "scifi",           "science fiction", "sci-fi & fantasy",
                                                 "science-fiction", "musical",         "superhero",
                                                 "supernatural",    "martial arts",    "sport",
                                                 "sports"});
    return words;
}

// 0 for a word outside the weight table.
int bywListedWeight(const QString& word) {
    // The lists hold lower-case text and the test is exact, so the caller must pass lower-case
    // words. The 0 lets each caller choose its own weight for unlisted words: 2 for genres, 4 for
    // themes.
    if (bywBroadGenres().contains(word)) return 1;
    if (bywMiddleGenres().contains(word)) return 2;
    if (bywTellingGenres().contains(word)) return 3;
    return 0;
}

// "adult" also has a weight in the middle list, so it still counts when genres are compared; this
// test only keeps such words from becoming a search term.
bool bywAdultGenre(const QString& word) {
    static const QSet<QString> words = bywSetOf({"adult", "xxx", "erotic", "erotica", "porn", "porno"});
    return words.contains(word);
}

// Applied only to the final search term. Genre comparison uses the words as they are, so "sci-fi"
// and "science fiction" do not overlap there.
QString bywSearchAlias(const QString& genre) {
    if (genre == u"sci-fi & fantasy" || genre == u"sci-fi" || genre == u"scifi" || genre == u"science-fiction")
        return u"science fiction"_s;
    if (genre == u"action & adventure") return u"action"_s;
    if (genre == u"war & politics") return u"war"_s;
    if (genre == u"animation") return u"animated"_s;
    return genre;
}

QString bywNameOf(const CatalogueTitle& item) {
    return std::visit([](const auto& t) { return t.name(); }, item);
}
std::optional<QString> bywCategoryOf(const CatalogueTitle& item) {
    return std::visit([](const auto& t) { return t.categoryId(); }, item);
}
std::optional<QString> bywGenreOf(const CatalogueTitle& item) {
    return std::visit([](const auto& t) { return t.genre(); }, item);
}
// 0 stands for a missing id, which the callers rule out by asking for an id above 0.
qint64 bywTmdbOf(const CatalogueTitle& item) {
    return std::visit([](const auto& t) { return t.tmdbId().value_or(0); }, item);
}
bool bywHasArt(const CatalogueTitle& item) {
    if (const auto* movie = std::get_if<Movie>(&item)) return movie->poster() && !movie->poster()->isEmpty();
    const auto& cover = std::get<Series>(item).cover();
    return cover && !cover->isEmpty();
}

// Adds up the weights of the candidate's genres that the seed has too. Horror and drama shared
// give 3 + 1 = 4; a genre only one side has adds nothing.
int bywOverlap(const QStringList& genres, const QStringList& seedGenres) {
    int weight = 0;
    for (const QString& g : genres)
        if (seedGenres.contains(g)) weight += becauseGenreWeight(g);
    return weight;
}

// A fixed hash, so one seed title shuffles its search titles the same way on every run.
quint32 bywStableHash(const QString& text) {
    // Unsigned arithmetic wraps by definition, so long titles overflow without harm and give the
    // same value on each platform.
    quint32 h = 2'166'136'261u;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 16'777'619u;
    }
    return h;
}

// A hand-written Fisher-Yates shuffle. The standard fixes the numbers mt19937 produces but not how
// std::shuffle uses them, so this loop keeps the order the same across standard libraries too.
void bywShuffle(QStringList& titles, const QString& seedTitle) {
    std::mt19937 rng(bywStableHash(seedTitle));
    for (qsizetype i = titles.size() - 1; i > 0; --i) {
        const auto j = static_cast<qsizetype>(rng() % static_cast<quint32>(i + 1));
        titles.swapItemsAt(i, j);
    }
}

// The playlist id is added here, so that later checks on the item's own playlist see the right
// one. Text that is not a JSON object gives none.
template <typename T>
std::optional<T> bywDecode(const QString& summary, const QString& playlistId) {
    const JsonDocument doc = JsonDocument::parse(summary.toUtf8());
    if (!doc.isObject()) return std::nullopt;
    if constexpr (std::is_same_v<T, Movie>)
        return Movie::fromStream(json::JsonValue(doc.root())).withPlaylist(playlistId);
    else return Series::fromJson(json::JsonValue(doc.root())).withPlaylist(playlistId);
}

// The index summary of one item as a film (kind 1) or a series (kind 2); none when missing,
// malformed or on any failure.
QCoro::Task<std::optional<CatalogueTitle>> bywIndexedItem(std::shared_ptr<db::AppDatabase> database, QString playlistId,
                                                          int kind, QString itemId) {
    if (itemId.isEmpty() || !database) co_return std::nullopt;
    try {
        auto reading = database->searchIndexSummary(playlistId, kind, itemId);
        const std::optional<QString> summary = co_await std::move(reading);
        if (!summary) co_return std::nullopt;
        std::optional<CatalogueTitle> out;
        // Any kind other than the series kind is decoded as a film.
        if (kind == search::kSeriesKind) {
            if (auto s = bywDecode<Series>(*summary, playlistId)) out = *s;
        } else if (auto m = bywDecode<Movie>(*summary, playlistId)) {
            out = *m;
        }
        co_return out;
    } catch (...) {
        log::caught(u"becauseIndexedItem");
    }
    co_return std::nullopt;
}

// A row for a single episode counts as a series row; any other content type is treated as a film.
bool bywIsSeriesRow(const db::WatchHistoryData& row) {
    return row.contentType == u"series" || row.contentType == u"episode";
}

QString bywText(const std::optional<QString>& text) { return text.value_or(QString()); }

// One kept candidate. Its order number is given at the first offer and stays when a better offer
// replaces the rest, so ties are settled by who came first.
struct BywPick {
    CatalogueTitle item;
    QString name;
    int score{0};
    BecauseTier tier{BecauseTier::category};
    int order{0};
};

// One computation of a row: the seed's facts, the filters of the gate and the picks so far.
struct BywRun {
    // The run lives in bywCompute's coroutine frame and the helpers take it by reference. That
    // holds because bywCompute awaits each helper before it goes on or returns.
    std::shared_ptr<Ref> ref;
    QString playlistId;
    QSet<QString> adultIds;
    QSet<QString> highResIds;
    HiddenByPlaylist hiddenVod;
    HiddenByPlaylist hiddenSeries;
    // Null when the shared genres could not be loaded; each use has to allow for that.
    std::shared_ptr<GenreTexts> genres;

    db::WatchHistoryData seedRow;
    QString seedTitle;
    bool seedIsSeries{false};
    QString seedId;
    QString seedBase;
    // Content ids and series ids of all recent rows in this playlist, including rows that could
    // not serve as a seed.
    QSet<QString> watched;

    // Keyed by item id, which is what keeps a title found by several steps down to one pick.
    QHash<QString, BywPick> picks;
    int nextOrder{0};
    int breaths{0};

    // Called after awaits, since the build may have been cancelled while it was suspended. The
    // exception unwinds the whole computation, so no step needs a return code for it.
    void checkCancelled() const {
        if (ref->cancelled()) throw BuildCancelled();
    }

    // Every 250th call hands the event loop one turn.
    QCoro::Task<> breathe() {
        // The counter belongs to the run and not to a loop, so several short loops add up to a
        // pause as well: loops of 100, 100 and 100 titles pause once, in the third.
        if (++breaths % kBreatheEvery != 0) co_return;
        auto pause = sleepFor(0);
        co_await pause;
        checkCancelled();
    }

    // The seed appears under two ids because for a series the history row may carry an episode's
    // id while seedId is the series.
    QSet<QString> excludedIds() const {
        QSet<QString> ids = watched;
        ids.insert(seedId);
        ids.insert(seedRow.contentId);
        return ids;
    }

    // The gate every candidate passes; true when the offer made a new pick.
    bool offer(const CatalogueTitle& item, int score, BecauseTier tier) {
        const QString id = catalogueTitleId(item);
        const QString name = bywNameOf(item);
        if (id.isEmpty() || name.isEmpty()) return false;
        // Neither the seed nor anything already watched may come back as a suggestion.
        if (id == seedId || id == seedRow.contentId || watched.contains(id)) return false;
        const std::optional<QString> category = bywCategoryOf(item);
        // Either sign is enough: the title itself or a category known to be adult. An item without
        // a category is judged by its title alone.
        if (isAdultItemTitle(name) || (category && adultIds.contains(*category))) return false;
        if (becauseCandidateHidden(item, playlistId, hiddenSeries, hiddenVod)) return false;
        if (willRefuseToPlay(name, category && highResIds.contains(*category))) return false;
        const auto existing = picks.constFind(id);
        // Only a strictly better score replaces a pick. A title kept as theme at 60 becomes a
        // sequel at 80, while a same-title pick at 85 ignores that offer.
        if (existing != picks.constEnd() && existing->score >= score) return false;
        const bool added = existing == picks.constEnd();
        // An improved pick keeps its old number and the call returns false, so the filler count in
        // bywCompute rises only for titles that are new to the row.
        const int order = added ? nextOrder++ : existing->order;
        picks.insert(id, BywPick{item, name, score, tier, order});
        return added;
    }
};

} // namespace

QString becauseTierName(BecauseTier tier) {
    switch (tier) {
    case BecauseTier::franchise: return u"franchise"_s;
    case BecauseTier::sameTitle: return u"same-title"_s;
    case BecauseTier::sequel: return u"sequel"_s;
    case BecauseTier::theme: return u"theme"_s;
    case BecauseTier::genreWide: return u"genre-wide"_s;
    case BecauseTier::genre: return u"genre"_s;
    // This case leaves the switch and shares the return below, which also covers a value outside
    // the enum.
    case BecauseTier::category: break;
    }
    return u"category"_s;
}

QString becauseFranchiseBase(const QString& title) {
    static const QRegularExpression trailingYear(u"(19|20)\\d{2}$"_s);
    const QString key = normaliseTitle(title);
    QString base = key;
    // Removing the year lets "dune1984" and "dune2021" share the base "dune".
    base.remove(trailingYear);
    // A title that is itself a year, such as "1917", would be left empty, and a very short rest
    // would match too much, so the whole key is used instead.
    if (base.size() < 4) base = key;
    // The article goes only when at least four characters remain: "thematrix" becomes "matrix",
    // but "them" stays whole.
    if (base.startsWith(u"the") && base.size() > 6) base = base.mid(3);
    return base;
}

QStringList becauseRealGenres(const std::optional<QString>& genreText) {
    if (!genreText) return {};
    // "N/A" would otherwise split at its slash into the genres "n" and "a".
    static const QRegularExpression notAvailable(u"(^|[,|])\\s*n/a\\s*(?=[,|]|$)"_s,
                                                 QRegularExpression::CaseInsensitiveOption);
    QString text = *genreText;
    // Putting the captured separator back keeps the neighbours apart: "Drama, N/A, Crime" becomes
    // "Drama,, Crime" before it is split.
    text.replace(notAvailable, u"\\1"_s);
    QStringList real;
    for (const QString& word : genreWords(text))
        if (!bywJunkGenres().contains(word)) real.append(word);
    return real;
}

int becauseGenreWeight(const QString& genre) {
    const int listed = bywListedWeight(genre);
    // An unlisted genre counts as middling: it can support a match but needs a second shared genre
    // to reach kMinOverlap.
    return listed > 0 ? listed : 2;
}

// Ranks a theme from 1 (broad) to 4 (specific). Common plot themes are held at 2; otherwise an
// unlisted word is taken as specific, the opposite of becauseGenreWeight, where it is middling.
int becauseThemeSpecificity(const QString& theme) {
    static const QSet<QString> genericThemes = bywSetOf({"chase", "road-trip", "violent-action", "revenge",
                                                         "redemption", "friendship", "betrayal", "survival",
                                                         "coming-of-age", "rescue"});
    const QString word = theme.trimmed().toLower();
    if (genericThemes.contains(word)) return 2;
    if (const int listed = bywListedWeight(word)) return listed;
    // Themes may be written with hyphens where the lists have spaces: "martial-arts" is not
    // listed, but "martial arts" is and gives 3.
    if (const int spaced = bywListedWeight(QString(word).replace(u'-', u' '))) return spaced;
    return 4;
}

QStringList becauseChooseThemes(const QStringList& themes) {
    QStringList chosen;
    // Goes from specific to broad and keeps the given order within a level. From revenge (2),
    // heist (4) and horror (3) it takes heist, then horror, and stops at kMaxThemes.
    for (int specificity = 4; specificity >= 1 && chosen.size() < kMaxThemes; --specificity)
        for (const QString& theme : themes) {
            if (chosen.size() >= kMaxThemes) break;
            if (becauseThemeSpecificity(theme) == specificity) chosen.append(theme);
        }
    return chosen;
}

std::optional<QString> becauseGenreTerm(const QStringList& seedGenres) {
    QStringList usable;
    for (const QString& g : seedGenres)
        if (!bywAdultGenre(g)) usable.append(g);
    // A stable sort keeps the seed's own genre order among equal weights, so the first listed of
    // them wins.
    std::stable_sort(usable.begin(), usable.end(),
                     [](const QString& a, const QString& b) { return becauseGenreWeight(a) > becauseGenreWeight(b); });
    // Broad genres alone give no term, as a search for "drama" would say nothing about the seed.
    // Drama and sci-fi give "science fiction".
    if (usable.isEmpty() || becauseGenreWeight(usable.front()) < 2) return std::nullopt;
    return bywSearchAlias(usable.front());
}

// Coarse steps that let artwork outweigh small score differences. Genre picks score 4 * w + 30, so
// an overlap of 3 gives 42 and band 1, and one of 8 gives 62 and band 2.
int becauseBand(int score) {
    if (score >= 80) return 3;
    if (score >= 60) return 2;
    if (score >= 30) return 1;
    return 0;
}

QString becauseSlotKey(bool moviesOnly, bool seriesOnly, int skip) {
    const auto flag = [](bool b) { return b ? u"true"_s : u"false"_s; };
    // The series flag comes before the film flag, the reverse of the parameters: films only with
    // skip 2 gives "2|false|true". Anything that stores or compares these keys depends on this
    // order.
    return QString::number(skip) + u'|' + flag(seriesOnly) + u'|' + flag(moviesOnly);
}

// Both hidden sets have the same type, so swapping them in a call compiles without a word; the
// series set comes first here.
bool becauseCandidateHidden(const CatalogueTitle& item, const QString& activePlaylistId,
                            const HiddenByPlaylist& hiddenSeries, const HiddenByPlaylist& hiddenVod) {
    const bool film = std::holds_alternative<Movie>(item);
    const std::optional<QString> category = bywCategoryOf(item);
    // Hiding works by category, so an item without one cannot be hidden.
    if (!category || category->isEmpty()) return false;
    const std::optional<QString> own = std::visit([](const auto& t) { return t.playlistId(); }, item);
    // The item's own playlist decides, because a category id has meaning only together with its
    // playlist. The active one stands in when the item names none.
    const QString playlist = own && !own->isEmpty() ? *own : activePlaylistId;
    return (film ? hiddenVod : hiddenSeries).hides(playlist, *category);
}

namespace {

// The service uses the network manager, so the manager must be declared first: members are built
// in this order and destroyed in reverse.
struct OwnedThemesClient {
    QNetworkAccessManager network;
    TitleThemesService service{network};
};

// The pool of the seed's category, films or series, without high-resolution (low-memory
// devices) and adult entries; empty when it cannot be read.
QCoro::Task<QList<CatalogueTitle>> bywCategoryPool(std::shared_ptr<ContentRepository> repo, bool series,
                                                   QString categoryId, QSet<QString> adultIds) {
    QList<CatalogueTitle> pool;
    try {
        ListOptions options;
        options.categoryId = categoryId;
        options.priority = FetchPriority::background;
        if (series) {
            auto loading = repo->series(options);
            const QList<Series> all = co_await std::move(loading);
            const auto name = [](const Series& s) { return s.name(); };
            for (const Series& s :
                 filterAdultSeries(hideHighResVod(all, name), AdultVisibility::hidden, adultIds, false))
                pool.append(s);
        } else {
            auto loading = repo->vodStreams(options);
            const QList<Movie> all = co_await std::move(loading);
            const auto name = [](const Movie& m) { return m.name(); };
            for (const Movie& m :
                 filterAdultMovies(hideHighResVod(all, name), AdultVisibility::hidden, adultIds, false))
                pool.append(m);
        }
    } catch (const BuildCancelled&) {
        // Cancellation must not end up in the handler below, which would turn it into an empty
        // pool and let the build run on.
        throw;
    } catch (...) {
        log::caught(u"becausePool");
        // Drops what was added before the failure, so the pool is either complete or empty.
        pool.clear();
    }
    co_return pool;
}

// Asks the shared store to have the genres of these ids ready for bywHolderGenres. A failure is
// only logged; the later lookup then goes on with whatever the store has.
QCoro::Task<> bywEnsure(std::shared_ptr<GenreTexts> genres, QList<qint64> ids) {
    if (!genres || ids.isEmpty()) co_return;
    try {
        auto asking = genres->ensure(std::move(ids));
        co_await std::move(asking);
    } catch (...) {
        log::caught(u"becauseSharedGenres");
    }
}

// Reads one id's genres from the store without waiting, so bywEnsure has to run first for ids not
// yet learned. No store, no id or an error gives an empty list.
QStringList bywHolderGenres(const std::shared_ptr<GenreTexts>& genres, qint64 tmdbId) {
    if (!genres || tmdbId <= 0) return {};
    try {
        return becauseRealGenres(genres->genreOf(tmdbId));
    } catch (...) {
        log::caught(u"becauseSharedGenres");
    }
    return {};
}

// Tries the cheapest source first: the genre text of the item itself, then the shared genres by
// id, then the provider's details. Each step runs only while the list is still empty.
QCoro::Task<QStringList> bywSeedGenres(BywRun& run, std::shared_ptr<ContentRepository> repo,
                                       std::optional<CatalogueTitle> seedItem) {
    QStringList genres = seedItem ? becauseRealGenres(bywGenreOf(*seedItem)) : QStringList{};
    const qint64 tmdbId = seedItem ? bywTmdbOf(*seedItem) : 0;
    if (genres.isEmpty() && run.genres && tmdbId > 0) {
        auto learning = bywEnsure(run.genres, {tmdbId});
        co_await std::move(learning);
        run.checkCancelled();
        genres = bywHolderGenres(run.genres, tmdbId);
    }
    if (genres.isEmpty()) {
        try {
            if (run.seedIsSeries) {
                // Needs only seedId, so it also works when neither the index nor the pool had the
                // seed item.
                auto reading = repo->seriesInfo(run.seedId, FetchPriority::background);
                const Series details = co_await std::move(reading);
                genres = becauseRealGenres(details.genre());
            } else {
                auto reading = repo->vodInfo(run.seedId, FetchPriority::background);
                const Movie details = co_await std::move(reading);
                genres = becauseRealGenres(details.genre());
            }
        } catch (const BuildCancelled&) {
            throw;
        } catch (...) {
            log::caught(u"becauseSeedDetails");
        }
        run.checkCancelled();
    }
    co_return genres;
}

// A title without a match key is not asked about. No answer and an error both give an empty list,
// on which bywCompute falls back to a genre term for films.
QCoro::Task<QStringList> bywThemes(std::shared_ptr<const TitleThemesService> service, QString seedTitle) {
    const QString key = titleMatchKey(seedTitle);
    if (key.isEmpty() || !service) co_return QStringList{};
    try {
        auto asking = service->themes(key, yearOfTitle(seedTitle));
        const std::optional<QStringList> themes = co_await std::move(asking);
        if (themes) co_return becauseChooseThemes(*themes);
    } catch (...) {
        log::caught(u"becauseThemes");
    }
    co_return QStringList{};
}

// The titles keep their order and any repeats for the later search; wanted holds their match keys
// for quick tests against the pool.
struct BywSearch {
    QStringList titles;
    QSet<QString> wanted;
};

QCoro::Task<BywSearch> bywSearchTitles(BywRun& run, std::shared_ptr<const MoodTmdbService> service, QStringList terms) {
    BywSearch found;
    if (!service) co_return found;
    for (const QString& term : terms) {
        // The cap covers all terms together, so a first term with 4,000 usable titles leaves no
        // room for the second.
        if (found.titles.size() >= kSearchTitleCap) break;
        std::optional<QStringList> titles;
        try {
            auto asking = service->titlesFor(term);
            titles = co_await std::move(asking);
        } catch (...) {
            log::caught(u"becauseTitleSearch");
        }
        run.checkCancelled();
        // A term that failed or has no answer is passed over, and the next one still gets its
        // turn.
        if (!titles) continue;
        for (const QString& title : *titles) {
            if (found.titles.size() >= kSearchTitleCap) break;
            // Titles of one or two characters would match too easily.
            if (title.size() < 3) continue;
            found.titles.append(title);
            for (const QString& k : titleKeysOf(title)) found.wanted.insert(k);
            auto pausing = run.breathe();
            co_await std::move(pausing);
        }
    }
    co_return found;
}

// Series of the index whose genres overlap the seed's; those without a genre text of their own
// are looked up among the shared genres when the walk found few. The number of rows read.
QCoro::Task<int> bywIndexGenres(BywRun& run, std::shared_ptr<db::AppDatabase> database, QStringList seedGenres) {
    // Bounds both the query and the list of summaries held in memory.
    const int limit = DeviceTier::isLowRam() ? kIndexRowsLowRam : kIndexRows;
    auto querying = database->searchIndexQuery(run.playlistId, search::kSeriesKind, QString(), {}, limit);
    const QStringList rows = co_await std::move(querying);
    run.checkCancelled();
    int offers = 0;
    QList<Series> setAside;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Counts the offers made, not the picks won, so an offer that the gate refuses uses up one
        // of the 120 as well.
        if (offers >= kIndexGenreOffers) break;
        // Pauses at rows 399, 799 and so on. Rows skipped further down count too, because the test
        // stands before every skip.
        if (i % kIndexYieldEvery == kIndexYieldEvery - 1) {
            auto pause = sleepFor(0);
            co_await pause;
            run.checkCancelled();
        }
        std::optional<Series> series;
        try {
            series = bywDecode<Series>(rows[i], run.playlistId);
        } catch (...) {
            // One unreadable summary costs only its own row.
            continue;
        }
        if (!series) continue;
        const QString& id = series->seriesId();
        // Cheap checks come before the genre work. A series that is already picked is skipped,
        // even if its overlap would have scored higher.
        if (id.isEmpty() || id == run.seedId || run.watched.contains(id) || run.picks.contains(id)) continue;
        const QString category = bywText(series->categoryId());
        if (!category.isEmpty() && run.hiddenSeries.hides(run.playlistId, category)) continue;
        const QStringList genres = becauseRealGenres(series->genre());
        if (genres.isEmpty()) {
            // Without an id above 0 the shared genres cannot be asked, so such a series is
            // dropped. The check also makes it valid to read tmdbId without a test in the second
            // pass.
            if (setAside.size() < kSetAsideCap && series->tmdbId().value_or(0) > 0) setAside.append(*series);
            continue;
        }
        const int w = bywOverlap(genres, seedGenres);
        if (w < kMinOverlap) continue;
        // The smallest accepted overlap, 3, scores 42, above the filler and below a genre-wide
        // search hit at 48; an overlap of 5 scores 50 and passes it.
        run.offer(*series, 4 * w + 30, BecauseTier::genre);
        ++offers;
    }
    if (offers < kIndexFewOffers && run.genres && !setAside.isEmpty()) {
        QList<qint64> ids;
        for (const Series& s : setAside) ids.append(*s.tmdbId());
        // All ids go out in one request, so the loop below can read the answers without waiting.
        auto learning = bywEnsure(run.genres, ids);
        co_await std::move(learning);
        run.checkCancelled();
        for (const Series& s : setAside) {
            if (offers >= kIndexGenreOffers) break;
            const int w = bywOverlap(bywHolderGenres(run.genres, *s.tmdbId()), seedGenres);
            if (w < kMinOverlap) continue;
            run.offer(s, 4 * w + 30, BecauseTier::genre);
            ++offers;
        }
    }
    // The number of rows the query returned, even when the walk stopped early at the offer limit.
    co_return static_cast<int>(rows.size());
}

QString bywQuoted(const QString& text) { return u'"' + text + u'"'; }

// Builds the one-line summary for the log: the seed, its genres and search terms, the size of each
// source and how many picks each tier gave. The counts cover all picks, before the row is cut to
// size.
QString bywDetail(const BywRun& run, const QStringList& seedGenres, const QStringList& terms, int searchTitles,
                  int poolSize, int indexRows, int filler) {
    std::array<int, kTiers.size()> perTier{};
    for (const BywPick& pick : run.picks) ++perTier[static_cast<size_t>(pick.tier)];
    QStringList tiers;
    for (const BecauseTier tier : kTiers)
        if (const int n = perTier[static_cast<size_t>(tier)]; n > 0)
            tiers.append(becauseTierName(tier) + u':' + QString::number(n));
    return u"seed="_s + bywQuoted(run.seedTitle) + u" kind="_s + (run.seedIsSeries ? u"series"_s : u"movie"_s) +
           u" id="_s + run.seedId + u" base="_s + bywQuoted(run.seedBase) + u" genres={"_s + seedGenres.join(u',') +
           u"} themes={"_s + terms.join(u',') + u"}/"_s + QString::number(searchTitles) + u" pool=cat:"_s +
           QString::number(poolSize) + u",idx:"_s + QString::number(indexRows) + u" tiers={"_s + tiers.join(u',') +
           u"} filler="_s + QString::number(filler);
}

// Runs the numbered steps in order. The order matters in two ways: a later step can only replace a
// pick by beating its score, and the filler step looks at how many picks the earlier ones left.
QCoro::Task<std::optional<BecauseRow>> bywCompute(std::shared_ptr<Ref> ref, BecauseKey key) {
    std::shared_ptr<ContentRepository> repo;
    try {
        auto sourcing = awaitData(ref, contentRepoForActivePlaylistProvider);
        repo = co_await std::move(sourcing);
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(u"becauseRepository");
    }
    // The pool and the seed's details both come from this repository, so without it there is no
    // row.
    if (!repo) co_return std::nullopt;

    BywRun run;
    run.ref = ref;
    const QString profileId = ref->select(currentProfileProvider, currentProfileIdOf).value_or(u"default"_s);
    const std::shared_ptr<db::AppDatabase> database = ref->watch(appDatabaseProvider);
    const auto& adult = ref->watch(adultCategoryIdsProvider);
    // While the adult categories are still loading there is no row, since their titles could not
    // be told apart yet. A failed load goes on with an empty set.
    if (!adult.value() && !adult.hasError()) co_return std::nullopt;
    run.adultIds = adult.value() ? *adult.value() : QSet<QString>{};
    const auto& highRes = ref->watch(highResCategoryIdsProvider);
    // These ids are not waited for: while pending or after an error, the set is empty and only the
    // title is left to judge by.
    run.highResIds = highRes.value() ? *highRes.value() : QSet<QString>{};
    run.hiddenVod = ref->watch(hiddenByPlaylistProvider, kHiddenVodCategories);
    run.hiddenSeries = ref->watch(hiddenByPlaylistProvider, kHiddenSeriesCategories);
    const std::optional<QString> activeId = ref->select(activePlaylistProvider, activePlaylistId);
    if (!activeId || !database) co_return std::nullopt;
    run.playlistId = *activeId;
    // The shared genres only improve the result, so a failure leaves the pointer null and the
    // build goes on.
    try {
        auto holding = awaitData(ref, sharedGenresProvider);
        run.genres = co_await std::move(holding);
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(u"becauseSharedGenres");
    }

    // Seeds: the newest row of each franchise the profile watched here.
    auto reading = database->continueWatchingVod(profileId);
    const std::vector<db::WatchHistoryData> history = co_await std::move(reading);
    run.checkCancelled();
    std::vector<db::WatchHistoryData> recent;
    for (const db::WatchHistoryData& row : history)
        if (row.playlistId == run.playlistId) recent.push_back(row);
    std::vector<db::WatchHistoryData> seeds;
    QStringList seedBases;
    for (const db::WatchHistoryData& row : recent) {
        const QString category = bywText(row.categoryId);
        const QString title = bywText(row.title);
        // A seed needs a category for its pool and a title for every search, so a row missing
        // either is passed over.
        if (category.isEmpty() || title.isEmpty() || row.isAdult || isAdultItemTitle(title)) continue;
        if (run.adultIds.contains(category)) continue;
        const bool series = bywIsSeriesRow(row);
        if ((series && key.moviesOnly) || (!series && key.seriesOnly)) continue;
        if ((series ? run.hiddenSeries : run.hiddenVod).hides(row.playlistId, category)) continue;
        const QString base = becauseFranchiseBase(title);
        // The first row of a franchise wins, so the order of the history decides which title
        // stands for it. Rows with an empty base are never taken as duplicates of each other.
        if (!base.isEmpty() && seedBases.contains(base)) continue;
        seedBases.append(base);
        seeds.push_back(row);
    }
    if (seeds.empty()) {
        log::line(u"BYW", u"becauseYouWatched: HID — no usable seed in "_s + QString::number(recent.size()) +
                              u" recent watch(es)"_s);
        co_return std::nullopt;
    }
    const int count = static_cast<int>(seeds.size());
    // Tested before the nudge is added, so a slot beyond the number of seeds stays empty instead
    // of wrapping round to a seed another slot shows.
    if (key.skip >= count) co_return std::nullopt;
    // Wraps in both directions. With 3 seeds, skip 1 and nudge 3 give 1; skip 0 and nudge -1 give
    // -1 % 3 = -1, then 2. Adding count is needed because % keeps the sign in C++.
    const int at = (((key.skip + key.nudge) % count) + count) % count;

    run.seedRow = seeds[static_cast<size_t>(at)];
    run.seedTitle = bywText(run.seedRow.title);
    run.seedIsSeries = bywIsSeriesRow(run.seedRow);
    const QString seriesId = bywText(run.seedRow.seriesId);
    // Candidates are whole series, so the seed must be named by its series id; the id of an
    // episode would match none of them. A series row without one falls back to its content id.
    run.seedId = run.seedIsSeries && !seriesId.isEmpty() ? seriesId : run.seedRow.contentId;
    for (const db::WatchHistoryData& row : recent) {
        run.watched.insert(row.contentId);
        // An episode row marks its series as watched as well, which keeps the series out of the
        // row.
        if (row.seriesId && !row.seriesId->isEmpty()) run.watched.insert(*row.seriesId);
    }
    run.seedBase = becauseFranchiseBase(run.seedTitle);
    const QStringList seedKeys = titleKeysOf(run.seedTitle);
    const QString plainTitle = plainSearchTitle(run.seedTitle);

    // 1. The franchise our related-titles feed names.
    {
        // The container is handed over as a QPointer, which turns null if the container is
        // destroyed while the call is suspended.
        auto asking = franchiseSiblings(QPointer<Container>(&ref->container()), run.seedId, run.seedTitle, run.watched,
                                        run.seedIsSeries);
        const QList<CatalogueTitle> siblings = co_await std::move(asking);
        run.checkCancelled();
        for (const CatalogueTitle& t : siblings) run.offer(t, kFranchiseScore, BecauseTier::franchise);
    }
    // 2. Other copies of the seed title.
    {
        OwnedMatchOptions options;
        options.budgetMs = kSameTitleBudgetMs;
        options.crossKind = false;
        options.perTitle = 2;
        auto matching = ownedTitleMatches(ref, run.excludedIds(), 2, 2, run.seedIsSeries,
                                          {plainTitle.isEmpty() ? run.seedTitle : plainTitle}, options);
        const QList<CatalogueTitle> copies = co_await std::move(matching);
        run.checkCancelled();
        for (const CatalogueTitle& t : copies) run.offer(t, kSameTitleScore, BecauseTier::sameTitle);
    }
    // 3. The seed item and its category's pool.
    auto finding = bywIndexedItem(database, run.playlistId, run.seedIsSeries ? search::kSeriesKind : search::kFilmKind,
                                  run.seedId);
    std::optional<CatalogueTitle> seedItem = co_await std::move(finding);
    run.checkCancelled();
    auto pooling = bywCategoryPool(repo, run.seedIsSeries, bywText(run.seedRow.categoryId), run.adultIds);
    const QList<CatalogueTitle> pool = co_await std::move(pooling);
    run.checkCancelled();
    // The pool may hold the seed when the index does not. If both lack it, seedItem stays empty
    // and the genres come from the details request.
    if (!seedItem)
        for (const CatalogueTitle& t : pool)
            if (catalogueTitleId(t) == run.seedId) {
                seedItem = t;
                break;
            }
    // 4. The seed's genres.
    auto learning = bywSeedGenres(run, repo, seedItem);
    const QStringList seedGenres = co_await std::move(learning);
    // 5. and 6. Themes, else a film's main genre, as title-search terms.
    auto theming = bywThemes(ref->read(titleThemesServiceProvider), run.seedTitle);
    const QStringList themes = co_await std::move(theming);
    run.checkCancelled();
    QStringList terms;
    int themeScore = kThemeScore;
    BecauseTier themeTier = BecauseTier::theme;
    if (!themes.isEmpty()) {
        terms = themes;
    } else if (!run.seedIsSeries && !seedGenres.isEmpty()) {
        themeScore = kGenreWideScore;
        themeTier = BecauseTier::genreWide;
        // With only broad or adult genres there is no term, and terms stays empty.
        if (const auto term = becauseGenreTerm(seedGenres)) terms = {*term};
    }
    // 7. The titles the search finds for the terms.
    auto searching = bywSearchTitles(run, ref->read(moodTmdbServiceProvider), terms);
    BywSearch found = co_await std::move(searching);
    // 8. Those of the pool and of the index.
    if (!found.wanted.isEmpty()) {
        for (const CatalogueTitle& t : pool) {
            auto pausing = run.breathe();
            co_await std::move(pausing);
            // The pool is matched in memory by title key, which finds the titles of the seed's
            // category before the matcher spends its time budget.
            if (matchedWantKey(titleKeysOf(bywNameOf(t)), found.wanted)) run.offer(t, themeScore, themeTier);
        }
        QStringList shuffled = found.titles;
        // The matcher gets a term cap, so the order of the list matters. Shuffling mixes the
        // results of both terms, and seeding it with the title keeps the row the same from build
        // to build.
        bywShuffle(shuffled, run.seedTitle);
        QSet<QString> excluded = run.excludedIds();
        // Leaving out present picks loses nothing: at this point each has at least themeScore, so
        // a second offer could not raise it.
        for (auto it = run.picks.cbegin(); it != run.picks.cend(); ++it) excluded.insert(it.key());
        OwnedMatchOptions options;
        options.budgetMs = kThemeBudgetMs;
        options.crossKind = false;
        options.excludeKeys = seedKeys;
        auto matching = ownedTitleMatches(ref, excluded, kThemeResultCap,
                                          DeviceTier::isLowRam() ? kThemeTermCapLowRam : kThemeTermCap,
                                          run.seedIsSeries, shuffled, options);
        const QList<CatalogueTitle> owned = co_await std::move(matching);
        run.checkCancelled();
        for (const CatalogueTitle& t : owned) run.offer(t, themeScore, themeTier);
    }
    // 9. Sequels and prequels in the seed's category.
    for (const CatalogueTitle& t : pool) {
        auto pausing = run.breathe();
        co_await std::move(pausing);
        // A short base is the start of too many others: "up" would take in "upgrade".
        if (run.seedBase.size() < 4) continue;
        const QString base = becauseFranchiseBase(bywNameOf(t));
        // One base must begin with the other without being equal. From the seed "shrek", "shrek2"
        // is found, and the other way round; an equal base is a copy, not a sequel. A pick that
        // was a theme at 60 rises to 80 here.
        if (!base.isEmpty() && base != run.seedBase && (base.startsWith(run.seedBase) || run.seedBase.startsWith(base)))
            run.offer(t, kSequelScore, BecauseTier::sequel);
    }
    // 10. Series of the index with overlapping genres.
    int indexRows = 0;
    if (run.seedIsSeries && !seedGenres.isEmpty()) {
        auto walking = bywIndexGenres(run, database, seedGenres);
        indexRows = co_await std::move(walking);
    }
    // 11. Titles of the pool with overlapping genres.
    if (!seedGenres.isEmpty()) {
        if (run.genres) {
            QList<qint64> ids;
            // Learns the ids of the pool in one request, up to 800, so that the loop after it can
            // look up each title without waiting.
            for (const CatalogueTitle& t : pool) {
                if (ids.size() >= kPoolLearnCap) break;
                if (const qint64 id = bywTmdbOf(t); id >= 1) ids.append(id);
            }
            auto asking = bywEnsure(run.genres, ids);
            co_await std::move(asking);
            run.checkCancelled();
        }
        for (const CatalogueTitle& t : pool) {
            auto pausing = run.breathe();
            co_await std::move(pausing);
            QStringList genres = becauseRealGenres(bywGenreOf(t));
            // A title's own genre text comes first; the shared genres only fill a gap.
            if (genres.isEmpty()) genres = bywHolderGenres(run.genres, bywTmdbOf(t));
            const int w = bywOverlap(genres, seedGenres);
            if (w >= kMinOverlap) run.offer(t, 4 * w + 30, BecauseTier::genre);
        }
    }
    // 12. Filler from the category, titles with artwork first.
    int filler = 0;
    // Runs only when the related titles are too few, and stops as soon as the minimum is reached.
    if (run.picks.size() < kBecauseMinItems) {
        QList<CatalogueTitle> ordered;
        QList<CatalogueTitle> bare;
        for (const CatalogueTitle& t : pool) (bywHasArt(t) ? ordered : bare).append(t);
        ordered += bare;
        for (const CatalogueTitle& t : ordered) {
            if (run.picks.size() >= kBecauseMinItems) break;
            if (!seedGenres.isEmpty()) {
                const QStringList own = becauseRealGenres(bywGenreOf(t));
                // A title whose known genres share nothing with the seed is left out even as
                // filler. One without a genre text may still come in, since nothing speaks against
                // it.
                if (!own.isEmpty() &&
                    std::none_of(own.cbegin(), own.cend(), [&](const QString& g) { return seedGenres.contains(g); }))
                    continue;
            }
            if (run.offer(t, kFillerScore, BecauseTier::category)) ++filler;
        }
    }

    // Ranking, then at most two copies of the seed's own franchise.
    std::vector<BywPick> ranked(run.picks.cbegin(), run.picks.cend());
    std::sort(ranked.begin(), ranked.end(), [](const BywPick& a, const BywPick& b) {
        const int bandA = becauseBand(a.score), bandB = becauseBand(b.score);
        if (bandA != bandB) return bandA > bandB;
        const bool artA = bywHasArt(a.item), artB = bywHasArt(b.item);
        // Artwork counts before the score within a band: a sequel at 80 with a picture comes
        // before a franchise title at 100 without one, but a theme at 60 with a picture does not.
        if (artA != artB) return artA;
        if (a.score != b.score) return a.score > b.score;
        return a.order < b.order;
    });
    const bool capped = run.seedBase.size() >= 4;
    QList<CatalogueTitle> items;
    QList<CatalogueTitle> setAside;
    int ownFranchise = 0;
    for (const BywPick& pick : ranked) {
        if (items.size() >= kBecauseMaxItems) break;
        // Compares for an equal base, so it limits remakes and copies of the seed; a sequel with a
        // longer base is not counted. Short bases are exempt because unrelated titles could share
        // them.
        if (capped && becauseFranchiseBase(pick.name) == run.seedBase) {
            if (ownFranchise >= kBecauseFranchiseCopies) {
                setAside.append(pick.item);
                continue;
            }
            ++ownFranchise;
        }
        items.append(pick.item);
    }
    // Extra copies come back only to lift a short row to the minimum, and then stand at the end.
    for (const CatalogueTitle& t : setAside) {
        if (items.size() >= kBecauseMinItems) break;
        items.append(t);
    }

    const QString detail = bywDetail(run, seedGenres, terms, static_cast<int>(found.titles.size()),
                                     static_cast<int>(pool.size()), indexRows, filler);
    // A row that is still too short is not shown at all, and the log line says what each source
    // gave.
    if (items.size() < kBecauseMinItems) {
        log::line(u"BYW", u"becauseYouWatched: HID — only "_s + QString::number(items.size()) + u" item(s), need "_s +
                              QString::number(kBecauseMinItems) + u" · "_s + detail);
        co_return std::nullopt;
    }
    log::line(u"BYW", u"becauseYouWatched: "_s + QString::number(items.size()) + u" item(s) · "_s + detail);
    std::optional<BecauseRow> row = BecauseRow{run.seedTitle, items};
    co_return row;
}

} // namespace

std::shared_ptr<const TitleThemesService> makeTitleThemesService() {
    auto owned = std::make_shared<OwnedThemesClient>();
    // The aliasing form of shared_ptr: it points to the service but owns the whole client, so the
    // network manager lives as long as anyone holds the service.
    return {owned, &owned->service};
}

QCoro::Task<std::optional<BecauseRow>> buildBecauseYouWatched(std::shared_ptr<Ref> ref, BecauseKey key) {
    try {
        auto computing = bywCompute(ref, key);
        std::optional<BecauseRow> row = co_await std::move(computing);
        co_return row;
    } catch (const BuildCancelled&) {
        // Passed on so that the caller can tell a cancelled build from one that found no row. The
        // handler must stand before the general ones, since the first that matches is used.
        throw;
    } catch (const std::exception& e) {
        log::line(u"BYW", u"becauseYouWatched failed: "_s + QString::fromUtf8(e.what()));
    } catch (...) {
        log::line(u"BYW", u"becauseYouWatched failed: unknown error"_s);
    }
    co_return std::nullopt;
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<std::shared_ptr<const TitleThemesService>> titleThemesServiceProvider{
    "titleThemesServiceProvider", [](Ref&) { return makeTitleThemesService(); }};

// Each key string has its own number, starting at 0. The build takes the nudge from its BecauseKey
// and does not read this cell.
const Family<QString, StateProvider<int>> becauseSeedNudgeProvider{
    "becauseSeedNudgeProvider", [](const QString&) { return [](Ref&) { return 0; }; }};

const Family<BecauseKey, FutureProvider<std::optional<BecauseRow>>> becauseYouWatchedAtProvider{
    "becauseYouWatchedAtProvider", [](const BecauseKey& key) {
        // The key is captured by value, as the outer parameter is a reference. Another skip or
        // nudge is another key, and so a build of its own.
        return [key](std::shared_ptr<Ref> ref) { return buildBecauseYouWatched(std::move(ref), key); };
    }};

} // namespace tarvo::state
