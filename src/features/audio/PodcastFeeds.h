#pragma once

// Podcasts: the search of the iTunes Search API and one podcast's RSS feed read into playable
// episodes. An empty answer is an empty list; an answer that did not come (no network, a time-out,
// a status other than 200, a body of the wrong shape) is the cell's error, so the screens can say
// "could not reach" rather than "nothing found".

#include "state/cells/Cell.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tarvo::features::audio {

// Names the search service's base address at run time; unset, the public one.
inline constexpr const char* kPodcastsUrlVariable = "TARVO_PODCASTS_URL";
[[nodiscard]] QString podcastSearchBaseUrl();

struct Podcast {
    qint64 id{0};
    QString title;
    QString author;
    QString artworkUrl;
    QString feedUrl;
    QString genre;
    // None for a result that is not an object, has a member of the wrong kind, or lacks a title or
    // a feed address.
    [[nodiscard]] static std::optional<Podcast> tryParse(const QJsonValue& value);
    bool operator==(const Podcast&) const = default;
};

struct Episode {
    QString title;
    QString audioUrl; // http or https only
    QString imageUrl;
    QString duration; // as shown ("2:05", "1:02:05"); may be empty
    std::optional<QDate> published;
    // "5 Mar 2024  ·  2:05", leaving out what is missing.
    [[nodiscard]] QString meta() const;
    bool operator==(const Episode&) const = default;
};

// The search answer's podcasts in order: at most 30, unreadable ones left out, one per id.
[[nodiscard]] QList<Podcast> readPodcasts(const QJsonObject& answer);
// The first 40 items of a feed that have a playable enclosure and a title.
[[nodiscard]] QList<Episode> readEpisodes(const QByteArray& body, const QByteArray& contentType);
// The search address for a term (trimmed, form-encoded).
[[nodiscard]] QString podcastSearchPath(const QString& term);
// "itunes:duration" as shown: "1:02:05", "2:05", the text itself when it holds ":", else "".
[[nodiscard]] QString prettyDuration(const QString& text);
// The calendar date of a "pubDate" ("Tue, 5 Mar 2024 10:00:00 GMT"); none when it does not read.
[[nodiscard]] std::optional<QDate> parsePubDate(const QString& text);

extern const state::Family<QString, state::FutureProvider<QList<Podcast>>> podcastSearchProvider;
extern const state::Family<QString, state::FutureProvider<QList<Episode>>> podcastEpisodesProvider;

} // namespace tarvo::features::audio
