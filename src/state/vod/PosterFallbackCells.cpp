/*
 * Supplies pictures for tiles along three routes, each a family whose key is what the tile knows:
 * an id for the provider's title information, a name for the local search index, or a title for
 * the web service. Requests that leave the device first take a slot of the shared poster gate, and
 * those to the playlist's provider then take the narrower provider gate inside it; index searches
 * take neither. What a build watches (the active repository, the active playlist or the refresh
 * tick) decides when its answer is worked out again.
 */
#include "state/vod/PosterFallbackCells.h"

#include "data/database/AppDatabase.h"
#include "data/domain/TitleMatch.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "data/repositories/ContentRepository.h"
#include "data/search/SearchIndexReadiness.h"
#include "data/search/SearchSummary.h"
#include "data/sources/XtreamTypes.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/prefs/CatalogRefresh.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <exception>
#include <functional>

namespace tarvo::state {

namespace {

// The order of the members matters: the service is built on the network manager, so the manager
// has to be constructed before it and destroyed after it.
struct OwnedPosterClient {
    QNetworkAccessManager network;
    PosterService service{network};
};

using Address = std::optional<QString>;

// A present but empty text counts as missing, so an empty cover still lets the backdrop through.
Address firstPresent(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (a && !a->isEmpty()) return a;
    if (b && !b->isEmpty()) return b;
    return std::nullopt;
}

Address pictureOf(const Movie& movie) { return firstPresent(movie.poster(), movie.backdrop()); }
Address pictureOf(const Series& series) { return firstPresent(series.cover(), series.backdrop()); }

std::shared_ptr<ContentRepository> activeRepo(Ref& ref) {
    // Watched: a repository made later (or another playlist's) asks again.
    const auto* repo = ref.watch(contentRepoForActivePlaylistProvider).value();
    // No value yet, a failed one and a null repository all come out as null, which callers treat
    // as "no picture for now".
    return repo ? *repo : nullptr;
}

// The title's information through the gate; `keep` says whether its picture may be used.
template <typename T>
QCoro::Task<Address> infoPicture(std::shared_ptr<Ref> ref, QString id, std::function<bool(const T&)> keep = {}) {
    const std::shared_ptr<ContentRepository> repo = activeRepo(*ref);
    if (!repo || id.isEmpty()) co_return Address{};
    const std::shared_ptr<SlotGate> gate = ref->read(posterGateProvider);
    const std::shared_ptr<SlotGate> provider = ref->read(providerPosterGateProvider);
    // The poster slot is taken first and stays held while the request queues for the single
    // provider slot. The captured copies keep the repository and the inner gate alive for as long
    // as the work waits.
    QCoro::Task<Address> queued = gate->run<Address>([repo, id, keep, provider]() -> QCoro::Task<Address> {
        return provider->run<Address>([repo, id, keep]() -> QCoro::Task<Address> {
            try {
                // Decided at compile time because `keep` accepts only a T: the branch for the
                // other type would not compile.
                if constexpr (std::is_same_v<T, Movie>) {
                    QCoro::Task<Movie> asking = repo->vodInfo(id, FetchPriority::background);
                    const Movie movie = co_await std::move(asking);
                    // An empty `keep` means no condition, as for the plain film and series
                    // fallbacks; a refused title ends without a picture, even if it has one.
                    if (keep && !keep(movie)) co_return Address{};
                    Address found = pictureOf(movie);
                    co_return found;
                } else {
                    QCoro::Task<Series> asking = repo->seriesInfo(id, FetchPriority::background);
                    const Series series = co_await std::move(asking);
                    if (keep && !keep(series)) co_return Address{};
                    Address found = pictureOf(series);
                    co_return found;
                }
            } catch (const std::exception&) {
                // A provider that is down or answers nonsense leaves the tile on its placeholder.
            }
            co_return Address{};
        });
    });
    Address found = co_await std::move(queued);
    co_return found;
}

template <typename T>
T fromSummary(const json::JsonValue& value) {
    if constexpr (std::is_same_v<T, Movie>) return Movie::fromStream(value);
    else return Series::fromJson(value);
}

// Unlike pictureOf, this never falls back to the backdrop, so a title match yields a real poster
// or nothing.
std::optional<QString> ownPicture(const Movie& movie) { return movie.poster(); }
std::optional<QString> ownPicture(const Series& series) { return series.cover(); }

// The poster of the indexed title of kind T that best matches `title`.
template <typename T>
QCoro::Task<Address> titleMatchPicture(std::shared_ptr<Ref> ref, QString title) {
    const QString text = posterSearchText(title);
    // Too short a text ends here, before anything is watched or the database is touched.
    if (text.size() < 2) co_return Address{};
    // Watched, so switching playlists searches again in the new one; the database is only read.
    const std::optional<QString> playlistId = activePlaylistId(ref->watch(activePlaylistProvider));
    const std::shared_ptr<db::AppDatabase> database = ref->read(appDatabaseProvider);
    if (!playlistId || !database) co_return Address{};
    const int kind = std::is_same_v<T, Movie> ? search::kFilmKind : search::kSeriesKind;
    QList<T> candidates;
    try {
        QCoro::Task<bool> checking = search::searchIndexReady(*database, *playlistId);
        const bool ready = co_await std::move(checking);
        if (ref->cancelled()) co_return Address{};
        // The tick is watched in this branch alone, so an answer taken from a ready index is not
        // worked out again at every refresh.
        if (!ready) {
            // Every finished build of an index bumps the refresh tick: look again then.
            (void)ref->watch(catalogueRefreshTickProvider);
            co_return Address{};
        }
        QCoro::Task<QStringList> querying = database->searchIndexQuery(*playlistId, kind, text.toLower());
        const QStringList summaries = co_await std::move(querying);
        for (const QString& summary : summaries) {
            const JsonDocument doc = JsonDocument::parse(summary.toUtf8());
            // A summary that parses to something other than an object is skipped, whereas an
            // exception while parsing or decoding ends the whole search without a picture.
            if (!doc.isObject()) continue;
            T item = fromSummary<T>(json::JsonValue(doc.root()));
            const std::optional<QString> picture = ownPicture(item);
            // Titles without a poster are dropped before the match, so the closest name cannot win
            // with nothing to show while another copy has a poster.
            if (picture && !picture->isEmpty()) candidates.append(std::move(item));
        }
    } catch (const std::exception&) {
        co_return Address{};
    }
    // Compares with the full title, not the shortened search text, so a year removed for the query
    // is still there to tell candidates apart.
    const std::optional<T> best = pickBestMatch(
        candidates, [](const T& t) { return t.name(); }, title);
    if (!best) co_return Address{};
    Address found = ownPicture(*best);
    co_return found;
}

} // namespace

// The pattern takes "(1900)" to "(2099)"; "(1895)" and a bare 1995 are not matched. Folding blanks
// comes last because removing a year from the middle of a title leaves two blanks side by side.
// The expression is static, so it is compiled once.
QString posterSearchText(const QString& title) {
    static const QRegularExpression bracketedYear(QStringLiteral(R"(\((?:19|20)\d{2}\))"));
    return plainSearchTitle(title).remove(bracketedYear).simplified();
}

const Family<QString, FutureProvider<std::optional<QString>>> catalogPosterByTitleProvider{
    "catalogPosterByTitleProvider", [](const QString& title) {
        return [title](std::shared_ptr<Ref> ref) { return titleMatchPicture<Movie>(std::move(ref), title); };
    }};

const Family<QString, FutureProvider<std::optional<QString>>> catalogSeriesPosterByTitleProvider{
    "catalogSeriesPosterByTitleProvider", [](const QString& title) {
        return [title](std::shared_ptr<Ref> ref) { return titleMatchPicture<Series>(std::move(ref), title); };
    }};

std::shared_ptr<const PosterService> makePosterService() {
    auto owned = std::make_shared<OwnedPosterClient>();
    // The returned pointer leads to the service but shares ownership of the whole
    // OwnedPosterClient, so the network manager lives as long as any holder of the service.
    return {owned, &owned->service};
}

// Characters outside the two ranges are dropped, not converted: "Amélie" with a single é character
// becomes "amlie". Both sides of a comparison must therefore go through this function.
QString posterMatchKey(const QString& name) {
    QString key;
    for (const QChar c : name.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) key += c;
    }
    return key;
}

const Family<QString, FutureProvider<std::optional<QString>>> moviePosterFallbackProvider{
    "moviePosterFallbackProvider", [](const QString& streamId) {
        // The id is copied into the inner function and again into the task's own parameters, so a
        // running request depends on neither the family key nor this closure.
        return [streamId](std::shared_ptr<Ref> ref) { return infoPicture<Movie>(std::move(ref), streamId); };
    }};

const Family<QString, FutureProvider<std::optional<QString>>> seriesPosterFallbackProvider{
    "seriesPosterFallbackProvider", [](const QString& seriesId) {
        return [seriesId](std::shared_ptr<Ref> ref) { return infoPicture<Series>(std::move(ref), seriesId); };
    }};

const Family<SharePosterArgs, FutureProvider<std::optional<QString>>> sharePosterProvider{
    "sharePosterProvider", [](const SharePosterArgs& key) {
        return [key](std::shared_ptr<Ref> ref) -> QCoro::Task<Address> {
            // This function is not a coroutine itself but passes on a task made elsewhere, so an
            // empty answer needs a small coroutine of its own. It captures nothing and can outlive
            // the temporary lambda it came from.
            if (key.id.isEmpty()) return []() -> QCoro::Task<Address> { co_return Address{}; }();
            // The playlist may have given the id to another title since it was shared.
            const QString wanted = posterMatchKey(key.title);
            // The kind is compared exactly, including case; another value reaches the last line
            // and gives no picture.
            if (key.kind == u"series")
                return infoPicture<Series>(std::move(ref), key.id,
                                           [wanted](const Series& s) { return posterMatchKey(s.name()) == wanted; });
            if (key.kind == u"movie")
                return infoPicture<Movie>(std::move(ref), key.id,
                                          [wanted](const Movie& m) { return posterMatchKey(m.name()) == wanted; });
            return []() -> QCoro::Task<Address> { co_return Address{}; }();
        };
    }};

const Family<ExternalPosterArgs, FutureProvider<std::optional<QString>>> externalPosterProvider{
    "externalPosterProvider", [](const ExternalPosterArgs& key) {
        return [key](std::shared_ptr<Ref> ref) -> QCoro::Task<Address> {
            // Checked before the gate, so a title the service cannot be asked about takes no slot.
            if (!PosterService::askable(key.title)) co_return Address{};
            const std::shared_ptr<const PosterService> service = ref->read(posterServiceProvider);
            const std::shared_ptr<SlotGate> gate = ref->read(posterGateProvider);
            // Only the poster gate is passed here, because this request goes to the web service
            // and does not compete with the playlist provider's lists.
            QCoro::Task<Address> queued = gate->run<Address>([service, key]() -> QCoro::Task<Address> {
                QCoro::Task<Address> asking = service->lookup(key.title, key.series);
                Address found = co_await std::move(asking);
                co_return found;
            });
            Address found = co_await std::move(queued);
            co_return found;
        };
    }};

} // namespace tarvo::state

namespace tarvo::state {

// The families above name these cells only inside functions that run later, so defining them
// further down does no harm.
const Provider<std::shared_ptr<const PosterService>> posterServiceProvider{"posterServiceProvider",
                                                                           [](Ref&) { return makePosterService(); }};

// The limit holds because requests read this one shared gate; a gate made per request would limit
// nothing.
const Provider<std::shared_ptr<SlotGate>> posterGateProvider{
    "posterGateProvider", [](Ref&) { return std::make_shared<SlotGate>(kPosterGateSlots); }};

const Provider<std::shared_ptr<SlotGate>> providerPosterGateProvider{
    "providerPosterGateProvider", [](Ref&) { return std::make_shared<SlotGate>(1); }};

} // namespace tarvo::state
