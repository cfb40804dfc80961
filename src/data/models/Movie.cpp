/*
 * Builds films from two shapes of provider JSON and keeps the rarely filled fields apart from the
 * rest. Both factories collect what they read in a Data value and hand it to the Data constructor,
 * which moves the detail fields into a shared constant block or leaves that block out. The getters
 * for those fields go through details(), so callers need not know whether a block exists.
 */
#include "data/models/Movie.h"

#include "data/models/ModelHelpers.h"

namespace tarvo {

using namespace tarvo::json;
using model::orElse;

Movie::Movie(QString streamId, QString name) : m_streamId(std::move(streamId)), m_name(std::move(name)) {}

Movie::Movie(Data d)
    : m_streamId(std::move(d.streamId)), m_name(std::move(d.name)), m_poster(std::move(d.poster)), m_rating(d.rating),
      m_year(std::move(d.year)), m_categoryId(std::move(d.categoryId)),
      m_containerExtension(std::move(d.containerExtension)), m_added(d.added), m_tmdbId(d.tmdbId),
      m_trailer(std::move(d.trailer)), m_streamUrl(std::move(d.streamUrl)), m_playlistId(std::move(d.playlistId)) {
    // One filled field is enough to create the block. A field added to Details must also be tested
    // here, or a film that has only that field would lose it.
    if (d.plot || d.genre || d.director || d.cast || d.durationSecs || d.backdrop || !d.subtitles.isEmpty()) {
        // The values are matched by position, and several neighbours have the same type, so a
        // swapped pair would still compile. The order must be that of Details.
        m_details = std::make_shared<const Details>(Details{std::move(d.plot), std::move(d.genre),
                                                            std::move(d.director), std::move(d.cast), d.durationSecs,
                                                            std::move(d.backdrop), std::move(d.subtitles)});
    }
}

const Movie::Details& Movie::details() const {
    // The getters return references, so the empty block has to outlive the call; one static block
    // serves every film without details.
    static const Details none;
    return m_details ? *m_details : none;
}

Movie::Data Movie::data() const {
    const Details& x = details();
    // Also matched by position: the order is that of Data, where the detail fields stand between
    // the others.
    return Data{m_streamId, m_name,     m_poster,    m_rating,    m_year,      m_categoryId, m_containerExtension,
                m_added,    m_tmdbId,   x.plot,      x.genre,     x.director,  x.cast,       x.durationSecs,
                m_trailer,  x.backdrop, m_streamUrl, x.subtitles, m_playlistId};
}

// Reads no detail field, so m_details stays null for these films.
Movie Movie::fromStream(JsonValue map) {
    Data d;
    d.streamId = parseString(map["stream_id"]).value_or(QString());
    d.name = parseString(map["name"]).value_or(QStringLiteral("Unknown"));
    d.poster = parseFirstString(map, {"stream_icon", "movie_image", "cover_big", "cover"});
    d.rating = parseDouble(map["rating"]);
    d.year = model::yearOf(map, {"releasedate", "release_date", "releaseDate"});
    d.categoryId = parseString(map["category_id"]);
    d.containerExtension = parseString(map["container_extension"]);
    d.added = parseInt(map["added"]);
    d.tmdbId = parseInt(map["tmdb"]);
    d.trailer = parseFirstString(map, {"trailer", "youtube_trailer"});
    d.streamUrl = parseString(map["stream_url"]);
    d.playlistId = parseString(map["playlist_id"]);
    return Movie(std::move(d));
}

Movie Movie::fromInfo(JsonValue answer) {
    const JsonValue info = model::mapOrEmpty(answer["info"]);
    const JsonValue data = model::mapOrEmpty(answer["movie_data"]);
    Data d;
    // The "movie_data" map is asked first for the id, and the top level of the answer only when it
    // has none.
    d.streamId = orElse(parseString(data["stream_id"]), parseString(answer["stream_id"])).value_or(QString());
    d.name = orElse(parseString(data["name"]), parseString(info["name"])).value_or(QStringLiteral("Unknown"));
    // Here "movie_image" comes first and "stream_icon" last, while fromStream starts with
    // "stream_icon".
    d.poster = parseFirstString(info, {"movie_image", "cover_big", "cover", "stream_icon"});
    d.rating = parseDouble(info["rating"]);
    d.year = model::yearOf(info, {"releasedate", "release_date", "releaseDate"});
    d.categoryId = orElse(parseString(data["category_id"]), parseString(info["category_id"]));
    d.containerExtension = parseString(data["container_extension"]);
    d.added = orElse(parseInt(data["added"]), parseInt(info["added"]));
    d.tmdbId = orElse(parseInt(info["tmdb_id"]), parseInt(data["tmdb"]));
    d.plot = parseFirstString(info, {"plot", "description"});
    d.genre = parseString(info["genre"]);
    d.director = parseString(info["director"]);
    d.cast = orElse(parseString(info["cast"]), parseString(info["actors"]));
    // The clock-style "duration" wins over "duration_secs" when both can be read.
    d.durationSecs = orElse(parseHmsSecs(info["duration"]), parseRuntimeSecs(info["duration_secs"]));
    d.trailer = parseFirstString(info, {"youtube_trailer", "trailer"});
    d.backdrop = parseBackdrop(info["backdrop_path"]);
    const JsonValue infoSubs = info["subtitles"];
    // The choice goes by absence, not by content: an empty list in "info" still keeps the list at
    // the top level from being read.
    d.subtitles = SubtitleSource::parseList(infoSubs.isAbsent() ? answer["subtitles"] : infoSubs);
    return Movie(std::move(d));
}

Movie Movie::withPlaylist(const QString& playlistId) const {
    if (playlistId.trimmed().isEmpty()) return *this;
    // The copy shares the details block through its pointer, so only the fields held inline are
    // copied.
    Movie copy = *this;
    copy.m_playlistId = playlistId;
    return copy;
}

// The two-argument arg() fills both places in one pass, so a "%2" inside the id stays as it is.
QString Movie::debugText() const { return QStringLiteral("Movie(%1, %2)").arg(m_streamId, m_name); }

} // namespace tarvo
