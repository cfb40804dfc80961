/*
 * Turns catalogue items and guide programmes into the JSON objects kept in the content cache, and
 * turns a stored programme back into an object. Small helpers settle how absent values, fractions
 * and nested lists are written, so the forms agree on these points. List entries are flat objects,
 * while the detail forms nest their fields under separate blocks for the general information and
 * for the episodes or the film's data. A key renamed on the writing side must be renamed wherever
 * it is read, or the value is lost when the record is loaded.
 */
#include "data/repositories/ContentForms.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QTimeZone>

namespace tarvo::forms {

namespace {

// An absent value is written as an explicit null, so the key stays in the object. An empty string
// stays an empty string and remains distinct from null.
QJsonValue text(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
// JSON numbers are doubles here, so whole numbers are exact only up to 2^53. Ids, durations and
// times in seconds fit well within that.
QJsonValue number(const std::optional<qint64>& value) {
    return value ? QJsonValue(double(*value)) : QJsonValue(QJsonValue::Null);
}
QJsonValue real(const std::optional<double>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
// The model holds at most one backdrop but the stored form is a list: a value gives a list of one,
// and an absent or empty value gives an empty list, not a list holding an empty string.
QJsonArray backdrops(const std::optional<QString>& backdrop) {
    QJsonArray out;
    if (backdrop && !backdrop->isEmpty()) out.append(*backdrop);
    return out;
}
QJsonArray subtitles(const QList<SubtitleSource>& list) {
    QJsonArray out;
    for (const auto& s : list) out.append(s.toJson());
    return out;
}
// Whole seconds, the fraction dropped towards the past.
qint64 epochSeconds(const QDateTime& time) {
    // Plain integer division would round negative times towards zero. With 999 added first, -1 ms
    // gives -(1000 / 1000) = -1 and -1000 ms gives -(1999 / 1000) = -1, while 1999 ms gives 1.
    const qint64 ms = time.toMSecsSinceEpoch();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}
// Keeps "no value" apart from "unreadable value": without a scalar the result is nullopt, while a
// scalar that parseString cannot turn into text becomes an empty string.
std::optional<QString> optText(json::JsonValue value) {
    const auto scalar = value.scalar();
    if (!scalar) return std::nullopt;
    return json::parseString(value).value_or(QString());
}

} // namespace

QJsonObject channelJson(const LiveChannel& c) {
    QJsonObject o;
    o.insert(QStringLiteral("stream_id"), c.streamId());
    o.insert(QStringLiteral("name"), c.name());
    o.insert(QStringLiteral("stream_icon"), text(c.icon()));
    o.insert(QStringLiteral("epg_channel_id"), text(c.epgChannelId()));
    o.insert(QStringLiteral("category_id"), text(c.categoryId()));
    o.insert(QStringLiteral("num"), number(c.num()));
    o.insert(QStringLiteral("is_adult"), c.isAdult());
    o.insert(QStringLiteral("tv_archive"), c.tvArchive());
    o.insert(QStringLiteral("added"), number(c.added()));
    // Unlike the fields above, these keys are left out entirely when there is no value, so a
    // reader must cope with both a null and a missing key.
    if (c.playlistId()) o.insert(QStringLiteral("playlist_id"), *c.playlistId());
    if (c.streamUrl()) o.insert(QStringLiteral("stream_url"), *c.streamUrl());
    if (!c.headers().isEmpty()) {
        QJsonObject headers;
        for (auto it = c.headers().cbegin(); it != c.headers().cend(); ++it) headers.insert(it.key(), it.value());
        o.insert(QStringLiteral("stream_headers"), headers);
    }
    return o;
}

// The short form for film lists: plot, cast, director and subtitles are not in it and are written
// only by filmDetailJson. The poster is "stream_icon" here but "movie_image" there, so the two
// forms are not interchangeable.
QJsonObject filmEntryJson(const Movie& m) {
    QJsonObject o;
    o.insert(QStringLiteral("stream_id"), m.streamId());
    o.insert(QStringLiteral("name"), m.name());
    o.insert(QStringLiteral("stream_icon"), text(m.poster()));
    o.insert(QStringLiteral("rating"), real(m.rating()));
    o.insert(QStringLiteral("year"), text(m.year()));
    o.insert(QStringLiteral("duration_secs"), number(m.durationSecs()));
    o.insert(QStringLiteral("category_id"), text(m.categoryId()));
    o.insert(QStringLiteral("container_extension"), text(m.containerExtension()));
    o.insert(QStringLiteral("added"), number(m.added()));
    o.insert(QStringLiteral("tmdb"), number(m.tmdbId()));
    o.insert(QStringLiteral("youtube_trailer"), text(m.trailer()));
    if (m.streamUrl()) o.insert(QStringLiteral("stream_url"), *m.streamUrl());
    if (m.playlistId()) o.insert(QStringLiteral("playlist_id"), *m.playlistId());
    return o;
}

QJsonObject seriesEntryJson(const Series& s) {
    QJsonObject o;
    o.insert(QStringLiteral("series_id"), s.seriesId());
    o.insert(QStringLiteral("name"), s.name());
    o.insert(QStringLiteral("cover"), text(s.cover()));
    o.insert(QStringLiteral("plot"), text(s.plot()));
    o.insert(QStringLiteral("rating"), real(s.rating()));
    o.insert(QStringLiteral("genre"), text(s.genre()));
    o.insert(QStringLiteral("year"), text(s.year()));
    o.insert(QStringLiteral("category_id"), text(s.categoryId()));
    o.insert(QStringLiteral("tmdb"), number(s.tmdbId()));
    // Written as a list even though a series has one backdrop, in the same shape as in the detail
    // form.
    o.insert(QStringLiteral("backdrop_path"), backdrops(s.backdrop()));
    o.insert(QStringLiteral("youtube_trailer"), text(s.trailer()));
    o.insert(QStringLiteral("director"), text(s.director()));
    o.insert(QStringLiteral("cast"), text(s.cast()));
    return o;
}

// Builds from the inside out: the general block first, then one list of episodes per season, then
// the outer object that joins them with the id. The series id stands only on the outer level, not
// in "info".
QJsonObject seriesDetailJson(const Series& s) {
    QJsonObject info;
    info.insert(QStringLiteral("name"), s.name());
    info.insert(QStringLiteral("cover"), text(s.cover()));
    info.insert(QStringLiteral("plot"), text(s.plot()));
    info.insert(QStringLiteral("rating"), real(s.rating()));
    info.insert(QStringLiteral("genre"), text(s.genre()));
    info.insert(QStringLiteral("year"), text(s.year()));
    info.insert(QStringLiteral("category_id"), text(s.categoryId()));
    info.insert(QStringLiteral("backdrop_path"), backdrops(s.backdrop()));
    info.insert(QStringLiteral("youtube_trailer"), text(s.trailer()));
    info.insert(QStringLiteral("director"), text(s.director()));
    info.insert(QStringLiteral("cast"), text(s.cast()));
    QJsonObject seasons;
    for (auto it = s.episodes().cbegin(); it != s.episodes().cend(); ++it) {
        QJsonArray list;
        for (const Episode& e : it.value()) {
            // Duration, plot, picture and subtitles sit one level deeper than the episode's id and
            // title, in its own "info" object.
            QJsonObject einfo;
            einfo.insert(QStringLiteral("duration_secs"), number(e.durationSecs()));
            einfo.insert(QStringLiteral("plot"), text(e.plot()));
            einfo.insert(QStringLiteral("movie_image"), text(e.stillImage()));
            einfo.insert(QStringLiteral("subtitles"), subtitles(e.subtitles()));
            QJsonObject eo;
            eo.insert(QStringLiteral("id"), e.id());
            eo.insert(QStringLiteral("episode_num"), number(e.episodeNum()));
            eo.insert(QStringLiteral("season"), double(e.season()));
            eo.insert(QStringLiteral("title"), text(e.title()));
            eo.insert(QStringLiteral("container_extension"), text(e.containerExtension()));
            eo.insert(QStringLiteral("added"), number(e.added()));
            eo.insert(QStringLiteral("info"), einfo);
            list.append(eo);
        }
        // Object keys must be text, so season 2 is stored under "2". QJsonObject orders its keys
        // as text, which puts "10" before "2"; season order must come from the number and not from
        // the position.
        seasons.insert(QString::number(it.key()), list);
    }
    QJsonObject o;
    o.insert(QStringLiteral("series_id"), s.seriesId());
    o.insert(QStringLiteral("info"), info);
    o.insert(QStringLiteral("episodes"), seasons);
    return o;
}

// Splits the film in two: descriptive fields go to "info", and what identifies and plays the
// stream goes to "movie_data". Name and category are written to both blocks, so a change to either
// field has to be made twice.
QJsonObject filmDetailJson(const Movie& m) {
    QJsonObject info;
    info.insert(QStringLiteral("name"), m.name());
    info.insert(QStringLiteral("movie_image"), text(m.poster()));
    info.insert(QStringLiteral("rating"), real(m.rating()));
    info.insert(QStringLiteral("year"), text(m.year()));
    info.insert(QStringLiteral("category_id"), text(m.categoryId()));
    info.insert(QStringLiteral("plot"), text(m.plot()));
    info.insert(QStringLiteral("genre"), text(m.genre()));
    info.insert(QStringLiteral("director"), text(m.director()));
    info.insert(QStringLiteral("cast"), text(m.cast()));
    info.insert(QStringLiteral("duration_secs"), number(m.durationSecs()));
    info.insert(QStringLiteral("youtube_trailer"), text(m.trailer()));
    info.insert(QStringLiteral("backdrop_path"), backdrops(m.backdrop()));
    info.insert(QStringLiteral("subtitles"), subtitles(m.subtitles()));
    QJsonObject data;
    data.insert(QStringLiteral("stream_id"), m.streamId());
    data.insert(QStringLiteral("name"), m.name());
    data.insert(QStringLiteral("added"), number(m.added()));
    data.insert(QStringLiteral("category_id"), text(m.categoryId()));
    data.insert(QStringLiteral("container_extension"), text(m.containerExtension()));
    QJsonObject o;
    o.insert(QStringLiteral("info"), info);
    o.insert(QStringLiteral("movie_data"), data);
    return o;
}

QJsonObject programmeJson(const EpgProgramme& p) {
    QJsonObject o;
    o.insert(QStringLiteral("title_plain"), p.title());
    o.insert(QStringLiteral("desc_plain"), text(p.description()));
    // Times are stored in whole seconds, so a start of 12:00:00.900 comes back from
    // programmeFromJson as 12:00:00.
    o.insert(QStringLiteral("start_ts"), double(epochSeconds(p.start())));
    o.insert(QStringLiteral("stop_ts"), double(epochSeconds(p.end())));
    o.insert(QStringLiteral("channel_id"), text(p.channelId()));
    o.insert(QStringLiteral("has_archive"), p.hasArchive());
    o.insert(QStringLiteral("panel_start"), text(p.startText()));
    return o;
}

// The counterpart of programmeJson, reading the same seven keys. A missing title becomes an empty
// string, whereas a missing description, channel or panel start stays absent.
EpgProgramme programmeFromJson(json::JsonValue map) {
    // The times are rebuilt in UTC, whatever time zone the programme had when it was written; the
    // instant is the same.
    const auto utc = [](qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()); };
    return EpgProgramme(optText(map["title_plain"]).value_or(QString()), optText(map["desc_plain"]),
                        utc(json::parseInt(map["start_ts"]).value_or(0)),
                        utc(json::parseInt(map["stop_ts"]).value_or(0)), optText(map["channel_id"]),
                        json::parseBool(map["has_archive"]), optText(map["panel_start"]));
}

} // namespace tarvo::forms
