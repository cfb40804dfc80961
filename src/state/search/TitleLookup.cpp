/*
 * Finds which of a list of titles the active playlist holds, using its search index. Titles become
 * normalised keys and short search terms; each term fetches candidate rows, and a row counts only
 * if its own keys match a wanted one and it passes the adult, hidden and resolution filters.
 * `tlMatches` prepares this and runs `tlSweepKind` for one kind and possibly the other, both
 * sharing one `TlSweep`. `franchiseSiblings` first asks the related-titles service and feeds its
 * answer into the same lookup. The container is held by a weak pointer and checked again after
 * waits, and the public lookups turn failures into an empty list.
 */
#include "state/search/TitleLookup.h"

#include "core/Artwork.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/database/AppDatabase.h"
#include "data/domain/AdultContent.h"
#include "data/domain/TitleMatch.h"
#include "data/search/SearchSummary.h"
#include "data/sources/XtreamTypes.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/cells/SettledValue.h"
#include "state/hidden/HiddenContent.h"
#include "state/hidden/HiddenKeys.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <array>

namespace tarvo::state {

namespace {

constexpr int kTitlesRead = 4'000;
// The walk over the titles gives way after each block of this many, so a long list does not hold
// the thread in one stretch.
constexpr int kTitlesPerYield = 250;
constexpr int kRowsPerTerm = 30;
constexpr qint64 kAdultIdsWaitMs = 10'000;
constexpr int kSiblingCap = 12;
constexpr int kSiblingTermCap = 28;

// Playlists whose index is known to hold rows; only grows.
QSet<QString>& tlKnownNonEmpty() {
    static QSet<QString> ids;
    return ids;
}

// Quality, source and language tags that may trail a title's key. `isNoiseTail` lower-cases before
// the lookup, so entries must be lower case.
const QSet<QString>& tlNoiseWords() {
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"fhd",  "uhd",  "hd",   "sd",   "hq",  "lq",  "4k",  "8k",  "3d",  "imax",  "hevc",  "h264",
              "h265", "x264", "x265", "1080", "720", "576", "480", "cam", "ts",  "hdts",  "hdcam", "web",
              "dvd",  "raw",  "bk",   "bkp",  "alt", "vip", "ppv", "new", "top", "multi", "dub",   "sub",
              "vo",   "vf",   "vost", "en",   "eng", "us",  "uk",  "fr",  "fra", "de",    "ger",   "es",
              "esp",  "it",   "ita",  "pt",   "por", "br",  "nl",  "se",  "no",  "dk",    "fi",    "pl",
              "ro",   "gr",   "tr",   "ru",   "rus", "ar",  "ara", "jp",  "kr",  "cn",    "in",    "lat"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// Adds the key and, if it starts with "the", the key without it: "thematrix" also gives "matrix".
// The length test leaves at least four characters, so "theboy" stays whole.
void tlAddKeysOf(const QString& key, QStringList& into) {
    if (key.isEmpty()) return;
    if (!into.contains(key)) into.append(key);
    if (key.startsWith(u"the") && key.size() > 6 && !into.contains(key.mid(3))) into.append(key.mid(3));
}

// What differs between films and series in the sweep.
template <typename T>
struct TlKind;
template <>
struct TlKind<Movie> {
    static constexpr int kIndexKind = search::kFilmKind;
    static Movie decode(json::JsonValue v) { return Movie::fromStream(v); }
    static QString idOf(const Movie& m) { return m.streamId(); }
};
template <>
struct TlKind<Series> {
    static constexpr int kIndexKind = search::kSeriesKind;
    static Series decode(json::JsonValue v) { return Series::fromJson(v); }
    static QString idOf(const Series& s) { return s.seriesId(); }
};

// The working state of one lookup. Both kind sweeps get it by reference, so the caps, the time
// budget and the counts per title hold for the two together; it must outlive them, which
// `tlMatches` ensures by awaiting each sweep.
struct TlSweep {
    std::shared_ptr<db::AppDatabase> database;
    QString playlistId;
    QStringList terms;
    // Keys of the titles looked for. It can cover more titles than `terms`, which stops growing at
    // the term cap.
    QSet<QString> wanted;
    QSet<QString> adultIds;
    QSet<QString> hiddenVod;
    QSet<QString> hiddenSeries;
    OwnedMatchOptions options;
    int resultCap{0};
    // Limits the terms collected and also the queries run, so the second kind gets only the
    // queries the first one left.
    int termCap{0};
    // Starts as the caller's ids and grows with each accepted item.
    QSet<QString> excluded;
    // Accepted items per wanted key, held against `options.perTitle` so that many copies of one
    // title cannot fill the result.
    QHash<QString, int> perWanted;
    int queries{0};
    qint64 startedMs{0};
    QList<CatalogueTitle> found;
};

// True for names or categories that count as adult, for hidden categories, and for names that look
// high resolution. An item without a category is judged by its name alone.
bool tlFilteredOut(const QString& name, const std::optional<QString>& categoryId, const QSet<QString>& adultIds,
                   const QSet<QString>& hidden) {
    if (isAdultItemTitle(name)) return true;
    if (categoryId && !categoryId->isEmpty() && (adultIds.contains(*categoryId) || hidden.contains(*categoryId)))
        return true;
    return looksHighRes(name);
}

// Runs one query per term and tests each returned row against the wanted keys. The index only
// proposes candidates; the key comparison decides, since a term is just a part of a title.
template <typename T>
QCoro::Task<> tlSweepKind(TlSweep& s) {
    const QSet<QString>& hidden = std::is_same_v<T, Movie> ? s.hiddenVod : s.hiddenSeries;
    for (const QString& term : s.terms) {
        // Checked between queries, so a query already running is not cut short and the time budget
        // can be passed by that one query.
        if (s.found.size() >= s.resultCap || s.queries >= s.termCap ||
            Clock::instance().monotonicMs() - s.startedMs > s.options.budgetMs)
            co_return;
        ++s.queries;
        auto querying = s.database->searchIndexQuery(s.playlistId, TlKind<T>::kIndexKind, term, {}, kRowsPerTerm);
        const QStringList rows = co_await std::move(querying);
        for (const QString& row : rows) {
            if (s.found.size() >= s.resultCap) co_return;
            std::optional<T> item;
            try {
                const JsonDocument doc = JsonDocument::parse(row.toUtf8());
                if (!doc.isObject()) continue;
                item = TlKind<T>::decode(json::JsonValue(doc.root())).withPlaylist(s.playlistId);
            } catch (...) {
                continue;
            }
            const QString id = TlKind<T>::idOf(*item);
            if (id.isEmpty() || s.excluded.contains(id)) continue;
            const QStringList keys = titleKeysOf(item->name());
            // Drops other copies of the title the search started from, which have different ids
            // and so slip past the id test.
            if (!s.options.excludeKeys.isEmpty() && sameTitleKeys(keys, s.options.excludeKeys)) continue;
            const std::optional<QString> want = matchedWantKey(keys, s.wanted);
            if (!want || s.perWanted.value(*want) >= s.options.perTitle) continue;
            if (tlFilteredOut(item->name(), item->categoryId(), s.adultIds, hidden)) continue;
            // The same item can come back for several terms; recording its id keeps it from being
            // added twice.
            s.excluded.insert(id);
            ++s.perWanted[*want];
            s.found.append(*item);
        }
    }
}

// Counted once per process for a playlist whose index has rows; an empty one is counted again.
QCoro::Task<bool> tlIndexHasRows(std::shared_ptr<db::AppDatabase> database, QString playlistId) {
    if (tlKnownNonEmpty().contains(playlistId)) co_return true;
    auto counting = database->searchIndexCount(playlistId);
    // Nothing is remembered for an empty index, so a playlist that is still being indexed is
    // noticed on a later call.
    if (co_await std::move(counting) == 0) co_return false;
    tlKnownNonEmpty().insert(playlistId);
    co_return true;
}

struct TlIndexed {
    QString playlistId;
    std::shared_ptr<db::AppDatabase> database;
};

// The active playlist and the database, while that playlist's index has rows.
QCoro::Task<std::optional<TlIndexed>> tlIndexedActive(QPointer<Container> container) {
    if (!container) co_return std::nullopt;
    const std::optional<QString> playlistId = activePlaylistId(container->read(activePlaylistProvider));
    std::shared_ptr<db::AppDatabase> database = container->read(appDatabaseProvider);
    if (!playlistId || !database) co_return std::nullopt;
    auto counting = tlIndexHasRows(database, *playlistId);
    if (!co_await std::move(counting)) co_return std::nullopt;
    std::optional<TlIndexed> out = TlIndexed{*playlistId, std::move(database)};
    co_return out;
}

// An empty optional means the adult categories are not known, which differs from a known but empty
// set.
QCoro::Task<std::optional<QSet<QString>>> tlAdultIds(QPointer<Container> container) {
    auto settling = settledValue(std::move(container), {kAdultIdsWaitMs}, adultCategoryIdsProvider);
    std::optional<QSet<QString>> out = co_await std::move(settling);
    co_return out;
}

QCoro::Task<QList<CatalogueTitle>> tlMatches(QPointer<Container> container, QSet<QString> excludeIds, int resultCap,
                                             int termCap, bool seriesFirst, QStringList titles,
                                             OwnedMatchOptions options) {
    auto finding = tlIndexedActive(container);
    const std::optional<TlIndexed> indexed = co_await std::move(finding);
    if (!indexed) co_return QList<CatalogueTitle>{};
    // The playlist is fixed from here on: switching the active one during the waits below does not
    // redirect this lookup.
    const QString& playlistId = indexed->playlistId;
    const std::shared_ptr<db::AppDatabase>& database = indexed->database;
    auto knowing = tlAdultIds(container);
    const std::optional<QSet<QString>> adultIds = co_await std::move(knowing);
    // Without the adult categories nothing is returned, because the rows could not be filtered.
    // The container may also have gone away during the wait.
    if (!adultIds || !container) co_return QList<CatalogueTitle>{};

    TlSweep s;
    s.database = database;
    s.playlistId = playlistId;
    s.adultIds = *adultIds;
    s.hiddenVod = container->read(hiddenByPlaylistProvider, kHiddenVodCategories).forPlaylist(playlistId);
    s.hiddenSeries = container->read(hiddenByPlaylistProvider, kHiddenSeriesCategories).forPlaylist(playlistId);
    s.options = std::move(options);
    s.resultCap = resultCap;
    s.termCap = termCap;
    s.excluded = std::move(excludeIds);
    const qsizetype walked = std::min<qsizetype>(titles.size(), kTitlesRead);
    for (qsizetype i = 0; i < walked; ++i) {
        if (i > 0 && i % kTitlesPerYield == 0) {
            auto yielding = sleepFor(0);
            co_await yielding;
        }
        const QString& title = titles[i];
        if (title.trimmed().size() < 3) continue;
        const QStringList keys = titleKeysOf(title);
        if (keys.isEmpty()) continue;
        if (!s.options.excludeKeys.isEmpty() && sameTitleKeys(keys, s.options.excludeKeys)) continue;
        // Keys are collected even after the terms are full, since a row fetched for one title's
        // term can match another title.
        for (const QString& k : keys) s.wanted.insert(k);
        if (s.terms.size() < termCap) {
            const QString term = indexLikeTerm(title);
            // Titles that share a term cost one query. Terms under three characters are left out.
            if (term.size() >= 3 && !s.terms.contains(term)) s.terms.append(term);
        }
    }
    if (s.wanted.isEmpty() || s.terms.isEmpty()) co_return QList<CatalogueTitle>{};
    // The budget starts here, so the index check, the wait for the adult ids and the walk over the
    // titles do not use it up.
    s.startedMs = Clock::instance().monotonicMs();
    if (seriesFirst) {
        auto first = tlSweepKind<Series>(s);
        co_await std::move(first);
    } else {
        auto first = tlSweepKind<Movie>(s);
        co_await std::move(first);
    }
    // The other kind is searched only on request and only while there is room, so results of the
    // preferred kind come first in the list.
    if (s.options.crossKind && s.found.size() < resultCap) {
        if (seriesFirst) {
            auto second = tlSweepKind<Movie>(s);
            co_await std::move(second);
        } else {
            auto second = tlSweepKind<Series>(s);
            co_await std::move(second);
        }
    }
    co_return s.found;
}

// The service refers to the network manager, so the manager is declared first: it is built before
// the service and destroyed after it.
struct TlOwnedClient {
    QNetworkAccessManager network;
    RelatedTitlesService service{network};
};

} // namespace

QString titleMatchKey(const QString& title) { return title_detail::yearlessKey(title); }

// Gives the keys a title may be found under. "Fast & Furious" is keyed as written and again with
// "and" in place of the sign, and each key may add its form without a leading "the". The list is
// empty when no key can be made.
QStringList titleKeysOf(const QString& title) {
    QStringList keys;
    tlAddKeysOf(titleMatchKey(title), keys);
    if (title.contains(u'&')) {
        QString spelt = title;
        tlAddKeysOf(titleMatchKey(spelt.replace(u'&', QStringLiteral(" and "))), keys);
    }
    return keys;
}

// Accepts a listed tag, a year from 1900 to 2099, or a season mark such as "s2" or "s02". The
// patterns are anchored, so the whole tail must be one of these.
bool isNoiseTail(const QString& tail) {
    static const QRegularExpression year(QStringLiteral("^(19|20)\\d{2}$"));
    static const QRegularExpression season(QStringLiteral("^s\\d{1,2}$"));
    const QString t = tail.toLower();
    return tlNoiseWords().contains(t) || year.match(t).hasMatch() || season.match(t).hasMatch();
}

// Returns the wanted key that one of the item's keys stands for. An exact hit is tried first, then
// tails of one to four characters are cut off: for "duneuhd" the tail "hd" leaves "duneu", which
// is not wanted, but "uhd" leaves "dune", which is.
std::optional<QString> matchedWantKey(const QStringList& keys, const QSet<QString>& wanted) {
    for (const QString& k : keys) {
        if (wanted.contains(k)) return k;
        for (int i = 1; i <= 4; ++i) {
            const qsizetype a = k.size() - i;
            // At least four characters must remain, or short keys would match by chance. The
            // remainder only shrinks, so the loop can end here.
            if (a < 4) break;
            const QString tail = k.right(i).toLower();
            if (!tail.isEmpty() && isNoiseTail(tail) && wanted.contains(k.left(a))) return k.left(a);
        }
    }
    return std::nullopt;
}

// Works in one direction: an item key equals an excluded key or extends it by a noise tail of up
// to four characters. Unlike `matchedWantKey` it sets no minimum length, so "uphd" is the same
// title as "up".
bool sameTitleKeys(const QStringList& keys, const QStringList& excluded) {
    for (const QString& k : keys) {
        for (const QString& w : excluded) {
            if (k == w) return true;
            if (w.size() < k.size() && k.size() - w.size() <= 4 && k.startsWith(w) && isNoiseTail(k.mid(w.size())))
                return true;
        }
    }
    return false;
}

// Picks a distinctive piece of the title to search for: the longest word plus a neighbour from the
// same unbroken run. "The Matrix Reloaded" gives "matrix reloaded", and "Spider-Man: No Way Home"
// gives "spider", because the hyphen ends that run.
QString indexLikeTerm(const QString& title) {
    static const QRegularExpression cut(QStringLiteral("[^a-z0-9 ]+"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString lower = title.toLower();
    QList<QStringList> segments;
    // Any character outside a-z, 0-9 and the space ends a run, so a pair is not joined across
    // punctuation. Single characters at the ends go too, such as the "s" left by "Ocean's".
    for (const QString& part : lower.split(cut, Qt::SkipEmptyParts)) {
        QStringList words = part.split(blanks, Qt::SkipEmptyParts);
        while (!words.isEmpty() && words.front().size() < 2) words.removeFirst();
        while (!words.isEmpty() && words.back().size() < 2) words.removeLast();
        if (!words.isEmpty()) segments.append(words);
    }
    // A title in another script may leave no run at all; its full lower-case text is used then.
    if (segments.isEmpty()) return lower.trimmed();
    // The comparison below is strict, so the first of several equally long words wins.
    qsizetype bestSegment = 0, bestWord = 0;
    for (qsizetype s = 0; s < segments.size(); ++s)
        for (qsizetype w = 0; w < segments[s].size(); ++w)
            if (segments[s][w].size() > segments[bestSegment][bestWord].size()) {
                bestSegment = s;
                bestWord = w;
            }
    const QStringList& words = segments[bestSegment];
    const QString& longest = words[bestWord];
    // A lone word under four characters is too vague. "Amélie" splits into "am" and "lie", so the
    // whole title is searched instead.
    if (words.size() == 1) return longest.size() >= 4 ? longest : lower.trimmed();
    if (bestWord + 1 < words.size()) return longest + u' ' + words[bestWord + 1];
    // The longest word is the last of at least two here, so the index before it is valid.
    return words[bestWord - 1] + u' ' + longest;
}

QCoro::Task<QList<CatalogueTitle>> ownedTitleMatches(QPointer<Container> container, QSet<QString> excludeIds,
                                                     int resultCap, int termCap, bool seriesFirst, QStringList titles,
                                                     OwnedMatchOptions options) {
    try {
        auto matching = tlMatches(container, std::move(excludeIds), resultCap, termCap, seriesFirst, std::move(titles),
                                  std::move(options));
        // Awaited inside the `try`; returning the task itself would let its failure pass by the
        // handler.
        co_return co_await std::move(matching);
    } catch (...) {
        log::caught(u"ownedTitleMatches");
    }
    co_return QList<CatalogueTitle>{};
}

QCoro::Task<QList<CatalogueTitle>> ownedTitleMatches(std::shared_ptr<Ref> ref, QSet<QString> excludeIds, int resultCap,
                                                     int termCap, bool seriesFirst, QStringList titles,
                                                     OwnedMatchOptions options) {
    // A change of the hidden categories recomputes the caller.
    (void)ref->watch(hiddenByPlaylistProvider, kHiddenVodCategories);
    (void)ref->watch(hiddenByPlaylistProvider, kHiddenSeriesCategories);
    auto matching = ownedTitleMatches(QPointer<Container>(&ref->container()), std::move(excludeIds), resultCap, termCap,
                                      seriesFirst, std::move(titles), std::move(options));
    QList<CatalogueTitle> found = co_await std::move(matching);
    // The inputs may have changed during the lookup; throwing keeps a cancelled build from
    // delivering its outdated list.
    if (ref->cancelled()) throw BuildCancelled();
    co_return found;
}

std::shared_ptr<const RelatedTitlesService> makeRelatedTitlesService() {
    auto owned = std::make_shared<TlOwnedClient>();
    // The pointer leads to the service but shares ownership of the whole client, so the network
    // manager lives as long as anyone holds the service.
    return {owned, &owned->service};
}

// Asks the service for titles related to this one and returns those the active playlist holds, at
// most `kSiblingCap`, without the item itself.
QCoro::Task<QList<CatalogueTitle>> franchiseSiblings(QPointer<Container> container, QString itemId, QString title,
                                                     QSet<QString> excludeIds, bool seriesFirst) {
    try {
        // An index without rows can own no sibling: the service is not asked for nothing.
        auto finding = tlIndexedActive(container);
        if (!co_await std::move(finding)) co_return QList<CatalogueTitle>{};
        static const QRegularExpression year(QStringLiteral("\\((?:19|20)\\d{2}\\)"));
        QString plain = plainSearchTitle(title);
        const QRegularExpressionMatch m = year.match(plain);
        // The year goes to the service as a separate argument, so "Dune (2021)" is asked for as
        // "Dune".
        if (m.hasMatch()) plain.replace(m.capturedStart(), m.capturedLength(), QStringLiteral(" "));
        plain = plain.simplified();
        const auto service = container->read(relatedTitlesServiceProvider);
        if (!service) co_return QList<CatalogueTitle>{};
        auto asking = service->related(plain.isEmpty() ? title : plain, yearOfTitle(title), seriesFirst);
        const std::optional<RelatedTitles> answer = co_await std::move(asking);
        if (!answer || !container) co_return QList<CatalogueTitle>{};
        if (!answer->attribution.isEmpty() && answer->attribution != container->read(wikipediaAttributionProvider))
            container->set(wikipediaAttributionProvider, answer->attribution);
        if (answer->titles.isEmpty()) co_return QList<CatalogueTitle>{};
        // The id rules out this item, and the keys below rule out its other copies, such as one
        // with a quality tag.
        excludeIds.insert(itemId);
        OwnedMatchOptions options;
        options.excludeKeys = titleKeysOf(title);
        auto matching = ownedTitleMatches(container, std::move(excludeIds), kSiblingCap, kSiblingTermCap, seriesFirst,
                                          answer->titles, std::move(options));
        co_return co_await std::move(matching);
    } catch (...) {
        log::caught(u"franchiseSiblings");
    }
    co_return QList<CatalogueTitle>{};
}

FranchiseSiblings franchiseSiblingsOf(Container& container) {
    // The returned callable may outlive the container; the weak pointer then reads as null and the
    // call yields an empty list.
    QPointer<Container> c(&container);
    return [c](QString id, QString name, bool seriesFirst) {
        return franchiseSiblings(c, std::move(id), std::move(name), {}, seriesFirst);
    };
}

} // namespace tarvo::state

namespace tarvo::state {

// Empty until `franchiseSiblings` stores the attribution that came with a service answer.
const StateProvider<QString> wikipediaAttributionProvider{"wikipediaAttributionProvider",
                                                          [](Ref&) { return QString(); }};

const Provider<std::shared_ptr<const RelatedTitlesService>> relatedTitlesServiceProvider{
    "relatedTitlesServiceProvider", [](Ref&) { return makeRelatedTitlesService(); }};

} // namespace tarvo::state
