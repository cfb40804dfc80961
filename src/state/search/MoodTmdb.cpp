/*
 * Finds which titles suggested by a TMDB-backed service the user's catalogue really holds. The
 * typed text goes to MoodTmdbService, whose answer becomes candidates; buildTmdbOwned then
 * searches the catalogue for each usable candidate by its normalised title and keeps the best
 * match. Candidates and owned titles sit in separate cells keyed by the text, the second waiting
 * for the first. The catalogue is reached through MoodTitleSearch, a pair of functions, one for
 * films and one for series. Failed requests and searches are logged and count as finding nothing.
 */
#include "state/search/MoodTmdb.h"

#include "core/Preferences.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Log.h"
#include "data/domain/TitleMatch.h"
#include "data/sources/ServiceGet.h"
#include "state/cells/SettledValue.h"
#include "state/prefs/PrefHolders.h"
#include "state/search/CatalogueSearch.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSet>

namespace tarvo::state {

// The functions hold a plain pointer, so the container must outlive them. They use it before their
// first co_await: a lambda's captures live in the closure, not in the coroutine frame. A search
// that settles without a value gives an empty list.
MoodTitleSearch catalogueTitleSearch(Container& container) {
    Container* c = &container;
    MoodTitleSearch search;
    search.movies = [c](QString word) -> QCoro::Task<QList<Movie>> {
        auto finding = settledValue(*c, catalogMovieSearchProvider, std::move(word));
        std::optional<QList<Movie>> found = co_await std::move(finding);
        co_return found.value_or(QList<Movie>{});
    };
    search.series = [c](QString word) -> QCoro::Task<QList<Series>> {
        auto finding = settledValue(*c, catalogSeriesSearchProvider, std::move(word));
        std::optional<QList<Series>> found = co_await std::move(finding);
        co_return found.value_or(QList<Series>{});
    };
    return search;
}

namespace {

using namespace Qt::Literals::StringLiterals;

// Together with the 40 interleaved titles this fills the 60 places of a mood result.
constexpr int kMoodOwnedLimit = 20;

// The order of the members matters: the service keeps a pointer to the network manager, which is
// therefore built first and destroyed last.
struct OwnedMoodTmdbClient {
    QNetworkAccessManager network;
    MoodTmdbService service{network};
};

// Accepts a year sent as text or as a number: 1999 becomes "1999". Numbers are written with six
// significant digits, so longer ones would not survive. Missing values and other types give an
// empty string.
QString jsonText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isString()) return value.toString();
    if (value.isDouble()) return QString::number(value.toDouble());
    return {};
}

// Labels no title search can tell apart: too short, a bare number or number range, or without
// three letters in a row in any script.
bool uselessCandidate(const QString& label) {
    // "Up" is too short, "1917" and "1990-1999" are numbers, and "9-1-1" has no three letters in a
    // row.
    static const QRegularExpression numberRange(u"^[0-9]{1,4}([-–][0-9]{1,4})?$"_s);
    static const QRegularExpression threeLetters(u"\\p{L}{3}"_s);
    const QString trimmed = label.trimmed();
    return trimmed.size() < 3 || numberRange.match(trimmed).hasMatch() || !threeLetters.match(trimmed).hasMatch();
}

// Runs one search so that its failure costs a single word: errors are logged and give an empty
// list, cancellation is passed on. The by-value `search` keeps the closure alive in this frame
// until its coroutine has finished.
template <typename T>
QCoro::Task<QList<T>> searchWith(std::function<QCoro::Task<QList<T>>(QString)> search, QString word) {
    if (!search) co_return QList<T>{};
    try {
        QCoro::Task<QList<T>> searching = search(word);
        QList<T> found = co_await std::move(searching);
        co_return found;
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(u"moodTitleSearch");
    }
    co_return QList<T>{};
}

} // namespace

MoodTmdbService::MoodTmdbService(QNetworkAccessManager& network, QString baseUrl, qint64 timeLimitMs)
    : m_network(&network), m_baseUrl(std::move(baseUrl)), m_timeLimitMs(timeLimitMs) {}

// Blank text sends no request. No answer, or one without a `results` array, gives an empty list,
// and entries without a title are left out. Any type other than "series" counts as a film.
QCoro::Task<QList<TmdbCandidate>> MoodTmdbService::candidates(QString query, QString language) const {
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) co_return QList<TmdbCandidate>{};
    QCoro::Task<std::optional<QJsonObject>> asking = getServiceObject(
        *m_network, m_baseUrl, kPath, {{u"q"_s, trimmed}, {u"lang"_s, language}}, m_timeLimitMs);
    const std::optional<QJsonObject> answer = co_await std::move(asking);
    QList<TmdbCandidate> out;
    if (!answer || !answer->value(u"results").isArray()) co_return out;
    for (const QJsonValue& element : answer->value(u"results").toArray()) {
        if (!element.isObject()) continue;
        const QJsonObject item = element.toObject();
        TmdbCandidate candidate;
        candidate.title = jsonText(item, u"title"_s);
        if (candidate.title.isEmpty()) continue;
        candidate.originalTitle = jsonText(item, u"original_title"_s);
        candidate.year = jsonText(item, u"year"_s);
        candidate.isSeries = jsonText(item, u"type"_s) == u"series";
        out.append(candidate);
    }
    co_return out;
}

// Unlike candidates, this tells a failed request (none) from an answer without titles (an empty
// list). An object without a title still adds an empty string.
QCoro::Task<std::optional<QStringList>> MoodTmdbService::titlesFor(QString term) const {
    QCoro::Task<std::optional<QJsonObject>> asking = getServiceObject(*m_network, m_baseUrl, kPath, {{u"q"_s, term}},
                                                                      m_timeLimitMs);
    const std::optional<QJsonObject> answer = co_await std::move(asking);
    if (!answer || !answer->value(u"results").isArray()) co_return std::nullopt;
    QStringList titles;
    for (const QJsonValue& element : answer->value(u"results").toArray())
        if (element.isObject()) titles.append(jsonText(element.toObject(), u"title"_s));
    std::optional<QStringList> found = std::move(titles);
    co_return found;
}

std::shared_ptr<const MoodTmdbService> makeMoodTmdbService() {
    auto owned = std::make_shared<OwnedMoodTmdbClient>();
    // The returned pointer addresses the service but shares ownership of the whole client, so the
    // network manager lives as long as anyone holds the service.
    return {owned, &owned->service};
}

QCoro::Task<QList<Movie>> moodSearchMovies(MoodTitleSearch search, QString word) {
    auto searching = searchWith<Movie>(std::move(search.movies), std::move(word));
    QList<Movie> found = co_await std::move(searching);
    co_return found;
}

QCoro::Task<QList<Series>> moodSearchSeries(MoodTitleSearch search, QString word) {
    auto searching = searchWith<Series>(std::move(search.series), std::move(word));
    QList<Series> found = co_await std::move(searching);
    co_return found;
}

// The steps depend on their order. Lower-casing comes first because the patterns know only small
// letters, and brackets go before the other signs, or their contents would stay. "EN - The Matrix
// (1999)" loses "en - ", then "(1999)", then "the", leaving "matrix". The tag needs a space after
// its dash, so "Ant-Man" becomes "ant man".
QString tmdbNormTitle(const QString& title) {
    static const QRegularExpression leadingTag(u"^\\s*\\|?[a-z]{2,4}\\|?\\s*[-:]\\s+"_s);
    static const QRegularExpression enclosed(u"\\([^)]*\\)|\\[[^\\]]*\\]"_s);
    static const QRegularExpression others(u"[^a-z0-9]+"_s);
    static const QRegularExpression leadingThe(u"^\\s*the\\s+"_s);
    QString key = title.toLower();
    key.remove(leadingTag);
    key.replace(enclosed, u" "_s);
    key.replace(others, u" "_s);
    key.remove(leadingThe);
    return key.trimmed();
}

// Read without a dependency: a changed language applies from the next build and does not restart
// finished lookups.
QString moodTmdbLanguage(Ref& ref) {
    const QString chosen =
        ref.read(preferencesProvider)->stringValue(QString::fromLatin1(i18n::LocaleController::kPreferenceKey));
    return chosen.isEmpty() ? u"en"_s : chosen;
}

// The prefix keeps the kinds apart, as a film and a series may share an id: 42 gives "m42" and
// "s42".
QString moodResultKey(const CatalogueTitle& title) {
    if (const auto* movie = std::get_if<Movie>(&title)) return u"m"_s + movie->streamId();
    return u"s"_s + std::get<Series>(title).seriesId();
}

QCoro::Task<QList<TmdbCandidate>> buildTmdbCandidates(std::shared_ptr<Ref> ref, QString query) {
    if (query.trimmed().isEmpty()) co_return QList<TmdbCandidate>{};
    // The local pointer keeps the service and its network manager alive while the request is
    // running.
    const std::shared_ptr<const MoodTmdbService> service = ref->read(moodTmdbServiceProvider);
    const QString language = moodTmdbLanguage(*ref);
    try {
        QCoro::Task<QList<TmdbCandidate>> asking = service->candidates(query, language);
        QList<TmdbCandidate> found = co_await std::move(asking);
        co_return found;
    } catch (...) {
        log::caught(u"tmdbCandidates");
    }
    co_return QList<TmdbCandidate>{};
}

// Takes the candidates in the service's order and searches for them one after another until 20
// owned titles are found. The result keeps that order, which moodComputeResults relies on when it
// puts suggestions first.
QCoro::Task<QList<CatalogueTitle>> buildTmdbOwned(std::shared_ptr<Ref> ref, QString raw) {
    auto waiting = awaitData(ref, tmdbCandidatesProvider, raw);
    const QList<TmdbCandidate> candidates = co_await std::move(waiting);
    const MoodTitleSearch search = ref->watch(moodTitleSearchProvider);
    QList<CatalogueTitle> owned;
    QSet<QString> keys;
    for (const TmdbCandidate& candidate : candidates) {
        if (owned.size() >= kMoodOwnedLimit) break;
        const QString& label = candidate.title;
        if (uselessCandidate(label)) continue;
        const QString key = tmdbNormTitle(label);
        // Normalising keeps only a-z and digits, so a title wholly in Cyrillic passes the check
        // above but ends as an empty key; nothing can be searched with that.
        if (key.size() <= 1) continue;
        // The search uses the bare key, while the match is judged against the full label with its
        // year, such as "Heat (1995)".
        const QString wanted = candidate.year.isEmpty() ? label : label + u" ("_s + candidate.year + u')';
        std::optional<CatalogueTitle> chosen;
        if (candidate.isSeries) {
            auto searching = moodSearchSeries(search, key);
            const QList<Series> found = co_await std::move(searching);
            if (const auto best = pickBestMatch(
                    found, [](const Series& s) { return s.name(); }, wanted))
                chosen = *best;
        } else {
            auto searching = moodSearchMovies(search, key);
            const QList<Movie> found = co_await std::move(searching);
            if (const auto best = pickBestMatch(
                    found, [](const Movie& m) { return m.name(); }, wanted))
                chosen = *best;
        }
        if (ref->cancelled()) throw BuildCancelled();
        if (!chosen) continue;
        const QString resultKey = moodResultKey(*chosen);
        // Two candidates can lead to the same catalogue title; the first one keeps its place.
        if (keys.contains(resultKey)) continue;
        keys.insert(resultKey);
        owned.append(*chosen);
    }
    co_return owned;
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<std::shared_ptr<const MoodTmdbService>> moodTmdbServiceProvider{
    "moodTmdbServiceProvider", [](Ref&) { return makeMoodTmdbService(); }};

const Provider<MoodTitleSearch> moodTitleSearchProvider{"moodTitleSearchProvider",
                                                        [](Ref& ref) { return catalogueTitleSearch(ref.container()); }};

const Family<QString, FutureProvider<QList<TmdbCandidate>>> tmdbCandidatesProvider{
    "tmdbCandidatesProvider", [](const QString& query) {
        return [query](std::shared_ptr<Ref> ref) { return buildTmdbCandidates(std::move(ref), query); };
    }};

// Keyed by the text alone, so views with different scopes share one lookup and narrow it
// themselves.
const Family<QString, FutureProvider<QList<CatalogueTitle>>> tmdbOwnedProvider{
    "tmdbOwnedProvider",
    [](const QString& raw) { return [raw](std::shared_ptr<Ref> ref) { return buildTmdbOwned(std::move(ref), raw); }; }};

} // namespace tarvo::state
