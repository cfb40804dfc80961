/*
 * Builds series and their episodes from provider JSON. A list entry and a detail answer share
 * readDescription for the common fields, and the detail answer also has its episodes sorted into a
 * map by season. That "episodes" value may be an object keyed by season or a plain list of lists,
 * and the two are filed by different rules. SeriesInfoStream repeats these rules for answers read
 * in pieces, so a change to the filing here has to be made there too.
 */
#include "data/models/Series.h"

#include "data/models/ModelHelpers.h"

#include <cmath>

namespace tarvo {

using namespace tarvo::json;
using model::orElse;

namespace {

// The fields a series list entry and the "info" map of a series-detail answer both carry, under
// the same names.
void readDescription(JsonValue map, Series::Data& d) {
    // Fills only the shared fields; the series id, the playlist id and the episodes are left for
    // the caller.
    d.name = parseString(map["name"]).value_or(QStringLiteral("Unknown"));
    d.cover = parseFirstString(map, {"cover", "cover_big"});
    d.plot = parseFirstString(map, {"plot", "description"});
    d.rating = parseDouble(map["rating"]);
    d.genre = parseString(map["genre"]);
    d.year = model::yearOf(map, {"releaseDate", "release_date", "releasedate"});
    d.categoryId = parseString(map["category_id"]);
    d.backdrop = parseBackdrop(map["backdrop_path"]);
    d.trailer = parseString(map["youtube_trailer"]);
    d.director = parseString(map["director"]);
    d.cast = parseString(map["cast"]);
    d.lastModified = parseInt(map["last_modified"]);
}

} // namespace

Episode::Episode(QString id, qint64 season) : m_d{std::move(id)} { m_d.season = season; }

Episode::Episode(Data data) : m_d(std::move(data)) {}

Episode Episode::fromJson(JsonValue entry, qint64 season) {
    const JsonValue info = model::mapOrEmpty(entry["info"]);
    Data d;
    d.id = parseString(entry["id"]).value_or(QString());
    d.episodeNum = parseInt(entry["episode_num"]);
    // The season given by the caller is a fallback: an entry that names its own season keeps that
    // one.
    d.season = parseInt(entry["season"]).value_or(season);
    d.title = parseString(entry["title"]);
    d.containerExtension = parseString(entry["container_extension"]);
    // Three sources in falling order: the clock text in "info", the seconds in "info", then the
    // seconds on the entry itself.
    d.durationSecs = orElse(orElse(parseHmsSecs(info["duration"]), parseRuntimeSecs(info["duration_secs"])),
                            parseRuntimeSecs(entry["duration_secs"]));
    d.bitrate = parseInt(info["bitrate"]);
    d.plot = orElse(parseFirstString(info, {"plot", "description"}), parseString(entry["plot"]));
    d.stillImage = parseFirstString(info, {"movie_image", "still", "cover_big"});
    d.added = orElse(parseInt(entry["added"]), parseInt(info["added"]));
    const JsonValue infoSubs = info["subtitles"];
    d.subtitles = SubtitleSource::parseList(infoSubs.isAbsent() ? entry["subtitles"] : infoSubs);
    return Episode(std::move(d));
}

QString Episode::debugText() const {
    return QStringLiteral("Episode(%1, %2)").arg(m_d.id, m_d.title.value_or(QString()));
}

qint64 Series::seasonOfKey(std::string_view key) {
    // Keys are text; read them with the same tolerant integer rules as values.
    const QString text = toQString(key).trimmed();
    bool ok = false;
    const qint64 asInt = text.toLongLong(&ok, 10);
    if (ok) return asInt;
    const double asReal = text.toDouble(&ok);
    if (ok && std::isfinite(asReal) && std::fabs(asReal) < 9.2e18) return static_cast<qint64>(asReal);
    return 0;
}

Series::Series(QString seriesId, QString name) : m_d{std::move(seriesId), std::move(name)} {}

Series::Series(Data data) : m_d(std::move(data)) {}

Series Series::fromJson(JsonValue map) {
    Data d;
    d.seriesId = parseString(map["series_id"]).value_or(QString());
    readDescription(map, d);
    d.tmdbId = parseInt(map["tmdb"]);
    d.playlistId = parseString(map["playlist_id"]);
    return Series(std::move(d));
}

Series Series::fromInfo(JsonValue answer, const QString& seriesId) {
    const JsonValue info = model::mapOrEmpty(answer["info"]);
    Data d;
    d.seriesId = parseString(answer["series_id"]).value_or(seriesId);
    readDescription(info, d);

    const JsonValue episodes = answer["episodes"];
    if (const auto seasons = episodes.object()) {
        for (const auto field : *seasons) {
            const qint64 season = seasonOfKey(field.key);
            // The key decides where the list is filed, even if an episode inside names another
            // season. Since "1" and "01" both give 1, the later of the two replaces the earlier.
            // An empty list still makes an entry.
            d.episodes.insert(season, parseList(JsonValue(field.value), [season](simdjson::dom::object item) {
                                  return Episode::fromJson(item, season);
                              }));
        }
    } else if (const auto lists = episodes.array()) {
        qint64 position = 0;
        for (simdjson::dom::element inner : *lists) {
            // Counts from 1 and moves on for empty lists too: in [[], [x]] the episode x gets
            // season 2 unless it names its own.
            const qint64 season = ++position;
            const QList<Episode> read = parseList(
                JsonValue(inner), [season](simdjson::dom::object item) { return Episode::fromJson(item, season); });
            // Also guards the first() call below, which needs a list that is not empty.
            if (read.isEmpty()) continue;
            // The whole list goes under the season of its first episode. Two lists that start with
            // the same season are joined, unlike in the object form.
            d.episodes[read.first().season()].append(read);
        }
    }
    return Series(std::move(d));
}

QList<qint64> Series::seasons() const {
    return m_d.episodes.keys(); // QMap keeps its keys sorted ascending
}

Series Series::withPlaylist(const QString& playlistId) const {
    if (playlistId.trimmed().isEmpty()) return *this;
    // QMap is implicitly shared, so copying the data does not duplicate the episode lists.
    Data d = m_d;
    d.playlistId = playlistId;
    return Series(std::move(d));
}

Series Series::copyWithCategory(const std::optional<QString>& categoryId) const {
    Data d = m_d;
    if (categoryId) d.categoryId = categoryId;
    return Series(std::move(d));
}

QString Series::debugText() const { return QStringLiteral("Series(%1, %2)").arg(m_d.seriesId, m_d.name); }

} // namespace tarvo
