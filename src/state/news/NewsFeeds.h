#pragma once

// What the news hub and the sports hub's ticker show: the maker's news document (live news
// streams and recent news clips, "/api/news.php"), the live channels with their fallbacks
// ("/api/newstv.php", then two built-in channels), and the headlines of nine broadcasters' RSS
// feeds. Each is fetched once per run and kept; no cell here ever holds an error.

#include "data/feeds/RssHeadlines.h"
#include "state/cells/Cell.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QJsonObject;
class QJsonValue;

namespace tarvo::state {

struct NewsLiveStream {
    QString id;
    QString name;
    QString country;
    std::optional<QString> logo;
    [[nodiscard]] static std::optional<NewsLiveStream> tryParse(const QJsonValue& value);
    bool operator==(const NewsLiveStream&) const = default;
};

struct NewsClip {
    QString id;
    QString title;
    QString source;
    QString country;
    QDateTime published; // UTC
    [[nodiscard]] static std::optional<NewsClip> tryParse(const QJsonValue& value);
    [[nodiscard]] QString thumb() const;
    // The age against the clock's now.
    [[nodiscard]] QString age() const;
    bool operator==(const NewsClip&) const = default;
};

struct NewsFeed {
    std::optional<QDateTime> verifiedAt;
    QList<NewsLiveStream> live;
    QList<NewsClip> clips; // newest first

    [[nodiscard]] static NewsFeed fromJson(const QJsonObject& o);
    // Non-empty countries of the streams, then of the clips, first seen first.
    [[nodiscard]] QStringList countries() const;
    // The live streams were checked less than three hours before `nowUtc`.
    [[nodiscard]] bool liveIsTrustworthy(const QDateTime& nowUtc) const;
    bool operator==(const NewsFeed&) const = default;
};

struct NewsChannel {
    QString id;
    QString name;
    QString region;
    QString logo;
    [[nodiscard]] static std::optional<NewsChannel> tryParse(const QJsonValue& value);
    bool operator==(const NewsChannel&) const = default;
};

using NewsItem = feeds::RssHeadline;

struct NewsRegion {
    QString key;
    QString label;
    QString logo; // asset path
    bool operator==(const NewsRegion&) const = default;
};
// The region key of a country ("World" for any country of no region).
[[nodiscard]] QString newsRegionOf(const QString& country);
[[nodiscard]] NewsRegion newsWorldRegion();
[[nodiscard]] const QList<NewsRegion>& newsRegions();

struct NewsRail {
    QString name;
    QList<NewsClip> clips;
    bool operator==(const NewsRail&) const = default;
};

// "just now", "5m ago", "3h ago", "2d ago" from the time between `published` and `nowUtc`.
[[nodiscard]] QString headlineAgeAt(const QDateTime& published, const QDateTime& nowUtc);
// The same against the clock's now; nothing without a date.
[[nodiscard]] QString headlineAge(const std::optional<QDateTime>& published);
// "BBC · 5m ago": the source upper-cased, then the age, each when present.
[[nodiscard]] QString tickerStamp(const NewsItem& item);

// The chips for the feed: "All", then each region a country of the feed belongs to, in table
// order; none without a country.
[[nodiscard]] QList<NewsRegion> regionChipsFor(const NewsFeed& feed);
// The clip rails of a region: one per source, first met first; "World" takes every clip and
// orders the rails by the outlets' reach.
[[nodiscard]] QList<NewsRail> newsRailsFor(const NewsFeed& feed, const QString& regionKey);
// The live row's channels from the document, or from the channel list (none: the built-in pair).
[[nodiscard]] QList<NewsChannel> channelsFromFeed(const NewsFeed& feed);
[[nodiscard]] QList<NewsChannel> builtInNewsChannels();
[[nodiscard]] std::optional<QList<NewsChannel>> readNewsChannels(const QJsonObject& answer);
// Joined headlines, newest first (undated last), at most 50.
[[nodiscard]] QList<NewsItem> joinHeadlines(const QList<QList<NewsItem>>& feeds);

// One feed of a headline list: its label and address (on the feed's host).
struct NewsFeedSource {
    QString label;
    QString address;
};
// TARVO_NEWS_RSS_URL replaces every feed's host (a local stand-in); unset, each broadcaster's own.
[[nodiscard]] QList<NewsFeedSource> worldNewsFeeds();
[[nodiscard]] QList<NewsFeedSource> sportNewsFeeds();
void setNewsRssBaseOverride(const QString& baseUrl);

// One feed's body read into headlines on a worker thread (a feed of megabytes would hold the
// main thread for tens of milliseconds); none for a body that is not acceptable XML.
QCoro::Task<std::optional<QList<NewsItem>>> readHeadlinesOffThread(QByteArray body, QByteArray contentType,
                                                                   QString label);

extern const FutureProvider<NewsFeed> newsFeedProvider;
extern const FutureProvider<QList<NewsChannel>> newsStreamChannelsProvider;
// The channels without the four streams the row leaves out; empty while they load.
extern const Provider<QList<NewsChannel>> liveNewsStreamsProvider;
extern const Provider<QList<NewsRegion>> newsRegionChipsProvider;
extern const Family<QString, Provider<QList<NewsRail>>> newsRailsProvider;
extern const FutureProvider<QList<NewsItem>> newsProvider;
extern const FutureProvider<QList<NewsItem>> sportsNewsProvider;

} // namespace tarvo::state
