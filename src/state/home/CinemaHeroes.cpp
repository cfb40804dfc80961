/*
 * Picks the films of the home page's hero carousel from the cinema rail and keeps a per-playlist
 * memory of provider years that contradict the cinema release. The pick walks the rail in order,
 * takes a film's own plot when there is one and otherwise fetches its details through the function
 * held by cinemaFilmDetailsProvider. A fetched year too far from the release is written to the
 * database cache, where the rail's own computation reads it back and passes over that copy. The
 * pick relies on the film table the rail fills, so the rail is awaited first.
 */
#include "state/home/CinemaHeroes.h"

#include "core/utils/Log.h"
#include "data/sources/XtreamTypes.h"
#include "state/app/AppCells.h"
#include "state/home/CinemaRailCells.h"
#include "state/vod/CatalogueLists.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace tarvo::state {

using namespace Qt::StringLiterals;

const QList<Movie>& CinemaBeltList::take(const AsyncValue<QList<Movie>>& rail) {
    // A rail without a value, or with an empty list, leaves the previous films in place, so the
    // returned list becomes empty again for no state of the rail.
    if (const QList<Movie>* films = rail.value(); films && !films->isEmpty()) m_films = *films;
    return m_films;
}

namespace {

// cinemaRememberedYears builds the same key text on its own, so a change of the prefix has to be
// made in both places or the rail stops seeing the remembered years.
QString chYearsKey(const QString& playlistId) { return u"cinema_year_v1:"_s + playlistId; }

// A JSON string literal of `text`, quotes included.
QByteArray chJsonString(const QString& text) {
    // A QJsonDocument holds an array or an object at its top, not a bare string, so the text is
    // wrapped in an array and the brackets are cut off: ["a\"b"] becomes "a\"b" with its escapes
    // done.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// The members in the order written: the oldest is the one to drop, and a QJsonObject would sort
// them by stream id.
QByteArray chEncodeYears(const QList<std::pair<QString, QString>>& years) {
    QByteArray out = "{";
    for (const auto& [streamId, year] : years) {
        // A size of 1 means that just the opening brace is there, so the first member gets no
        // comma.
        if (out.size() > 1) out += ',';
        out += chJsonString(streamId) + ':' + chJsonString(year);
    }
    return out + '}';
}

// Accepts whole numbers beside strings, so a stored 2019 and "2019" both read as the text 2019;
// other types give an empty text. The unchecked getters are valid because the type was tested
// first.
QString chMemberText(simdjson::dom::element value) {
    switch (value.type()) {
    case simdjson::dom::element_type::STRING: {
        const std::string_view text = value.get_string().value_unsafe();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case simdjson::dom::element_type::INT64: return QString::number(value.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64: return QString::number(value.get_uint64().value_unsafe());
    default: return {};
    }
}

// The provider year as a number, when it is a whole number after 1899.
std::optional<int> chProviderYear(const QString& text) {
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    // "2024" passes; "1899", "0", an empty text and "2024-05-01" give none, which means the year
    // cannot contradict anything.
    if (!ok || year <= 1899) return std::nullopt;
    return year;
}

QString chTrimmed(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

// Waits until the cell has data or an error, reading it afresh after each change. It uses read,
// not watch, so the caller's cell gains no dependency. Data wins over an error when both are
// present, and a cancelled build leaves by BuildCancelled.
template <typename T, typename K, typename P>
QCoro::Task<T> chSettledOrThrow(std::shared_ptr<Ref> ref, const Family<K, P>& family, K key) {
    for (;;) {
        if (ref->cancelled()) throw BuildCancelled();
        const auto& state = ref->read(family, key);
        if (state.hasData()) {
            // Copied out of the cell before returning, because the state belongs to the container
            // and can change afterwards.
            T value = *state.data;
            co_return value;
        }
        if (state.hasError()) {
            if (state.exception) std::rethrow_exception(state.exception);
            throw std::runtime_error(state.error.toStdString());
        }
        CellChangeAwaiter wait{ref, &ref->container().cell(family, key)};
        co_await wait;
    }
}

} // namespace

QCoro::Task<Movie> catalogueFilmDetails(std::shared_ptr<Ref> ref, Movie film) {
    // Waited for without a dependency: a detail arriving must not start the hero pick again.
    auto waiting = chSettledOrThrow<Movie>(ref, movieInfoProvider, TitleKey{film.streamId(), film.playlistId()});
    Movie details = co_await std::move(waiting);
    co_return details;
}

QCoro::Task<QList<std::pair<QString, QString>>> cinemaYearsInOrder(std::shared_ptr<db::AppDatabase> database,
                                                                   QString playlistId) {
    QList<std::pair<QString, QString>> years;
    if (!database || playlistId.trimmed().isEmpty()) co_return years;
    std::optional<QString> payload;
    try {
        auto reading = database->getCache(chYearsKey(playlistId.trimmed()), std::chrono::milliseconds(kCinemaYearsMs));
        payload = co_await std::move(reading);
    } catch (const std::exception&) {
        // A failed read counts as no memory, the same as an absent or expired row.
        payload.reset();
    }
    if (!payload) co_return years;
    try {
        const JsonDocument doc = JsonDocument::parse(payload->toUtf8());
        simdjson::dom::object object;
        if (doc.root().get_object().get(object) != simdjson::SUCCESS) co_return years;
        // simdjson walks the members in the order of the text, which is what keeps the oldest year
        // first.
        for (const auto member : object) {
            years.append(
                {QString::fromUtf8(member.key.data(), qsizetype(member.key.size())), chMemberText(member.value)});
        }
    } catch (const std::exception&) {
        // Unreadable text gives no years at all rather than the members read before the failure.
        years.clear();
    }
    co_return years;
}

QCoro::Task<> rememberCinemaYear(std::shared_ptr<db::AppDatabase> database, QString playlistId, QString streamId,
                                 QString year) {
    // The reader trims the playlist id as well, so both sides arrive at the same cache key.
    playlistId = playlistId.trimmed();
    streamId = streamId.trimmed();
    year = year.trimmed();
    if (!database || playlistId.isEmpty() || streamId.isEmpty() || year.isEmpty()) co_return;
    try {
        auto reading = cinemaYearsInOrder(database, playlistId);
        QList<std::pair<QString, QString>> years = co_await std::move(reading);
        const auto same = [&streamId](const std::pair<QString, QString>& m) { return m.first == streamId; };
        // Returning here also leaves the row's age as it was; a changed or new year rewrites the
        // row.
        if (const auto it = std::find_if(years.cbegin(), years.cend(), same); it != years.cend() && it->second == year)
            co_return;
        // Removing and appending moves a changed year to the end, so it counts as the newest. With
        // 200 kept, a 201st film pushes out the one at the front.
        years.removeIf(same);
        years.append({streamId, year});
        if (years.size() > kCinemaYearsKept) years.remove(0, years.size() - kCinemaYearsKept);
        auto writing = database->putCache(chYearsKey(playlistId), QString::fromUtf8(chEncodeYears(years)));
        (void)co_await std::move(writing);
    } catch (const std::exception&) {
        // A year not remembered only lets the rail offer that copy once more.
        log::caught(u"rememberCinemaYear");
    }
}

QCoro::Task<QList<CinemaHero>> buildCinemaHeroes(std::shared_ptr<Ref> ref) {
    auto listing = awaitData(ref, cinemaRailProvider);
    const QList<Movie> films = co_await std::move(listing);
    QList<CinemaHero> heroes;
    if (films.isEmpty()) co_return heroes;
    const CinemaFilmDetails details = ref->read(cinemaFilmDetailsProvider);
    const std::shared_ptr<db::AppDatabase> database = ref->read(appDatabaseProvider);
    int probes = 0;
    for (const Movie& film : films) {
        // A pick that went away mid-way gives nothing rather than half a list.
        if (ref->cancelled()) co_return QList<CinemaHero>{};
        // Films with a plot of their own cost no probe, but the eighth probe ends the pick for
        // them too, even with fewer than five heroes found.
        if (heroes.size() >= kCinemaHeroes || probes >= kCinemaHeroProbes) break;
        if (const QString plot = chTrimmed(film.plot()); !plot.isEmpty()) {
            heroes.append({film, plot, film.backdrop(), film.durationSecs()});
            continue;
        }
        const QString playlistId = chTrimmed(film.playlistId());
        // Without a playlist there is nowhere to fetch details from, and the film is passed over
        // without using a probe.
        if (playlistId.isEmpty()) continue;
        // Counted before the fetch, so a failing or rejected film uses up its probe as well.
        ++probes;
        try {
            auto fetching = details(ref, film);
            const Movie full = co_await std::move(fetching);
            const std::optional<CinemaFilm> cinema = cinemaFilmOf(ref->container(), film);
            const QString yearText = chTrimmed(full.year());
            // The check needs both sides: a film missing from the rail's table or a year that is
            // not a number lets the film through.
            if (const std::optional<int> year = chProviderYear(yearText); cinema && year) {
                const int release = cinema->release.date().year();
                // For a 2024 release the years 2023 to 2025 pass, while 2010 marks the copy as
                // another film.
                if (std::abs(*year - release) > 1) {
                    log::line(u"CINEMAHERO"_s, u"skip "_s + film.name() + u": provider year "_s + yearText +
                                                   u", cinema release "_s + QString::number(release));
                    auto remembering = rememberCinemaYear(database, playlistId, film.streamId(), yearText);
                    co_await std::move(remembering);
                    continue;
                }
            }
            if (const QString plot = chTrimmed(full.plot()); !plot.isEmpty()) {
                // The details' backdrop and duration are preferred, with the rail's own values
                // filling in for a blank backdrop or a missing duration.
                const bool ownBackdrop = !chTrimmed(full.backdrop()).isEmpty();
                heroes.append({film, plot, ownBackdrop ? full.backdrop() : film.backdrop(),
                               full.durationSecs() ? full.durationSecs() : film.durationSecs()});
            }
        } catch (const BuildCancelled&) {
            // Caught ahead of the general handler, which would otherwise go on with the next film.
            co_return QList<CinemaHero>{};
        } catch (const std::exception&) {
            // One film's details failing costs that film its place, not the others theirs.
        }
    }
    const auto withBackdrop = std::count_if(heroes.cbegin(), heroes.cend(),
                                            [](const CinemaHero& h) { return !chTrimmed(h.backdrop).isEmpty(); });
    log::line(u"CINEMAHERO"_s, u"candidates="_s + QString::number(heroes.size()) + u"/5 probed="_s +
                                   QString::number(probes) + u"/8 pool="_s + QString::number(films.size()) +
                                   u" withBackdrop="_s + QString::number(withBackdrop));
    co_return heroes;
}

} // namespace tarvo::state

namespace tarvo::state {

// The pick takes its fetch function from this cell instead of naming catalogueFilmDetails, so the
// source of the details is chosen here.
const Provider<CinemaFilmDetails> cinemaFilmDetailsProvider{
    "cinemaFilmDetailsProvider", [](Ref&) -> CinemaFilmDetails { return catalogueFilmDetails; }};

const FutureProvider<QList<CinemaHero>> cinemaHeroesProvider{"cinemaHeroesProvider", buildCinemaHeroes};

} // namespace tarvo::state
