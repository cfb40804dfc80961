/*
 * Turns the news service's JSON answers and the broadcasters' RSS feeds into the cells the news
 * screens watch. One news document feeds three paths: the live channels, the region chips and the
 * clip rails, while headlines come separately from the RSS feeds, fetched side by side and joined.
 * The coroutines catch their request and reading failures and return an empty or fallback value,
 * so a cell built from them still gets something to show. Parsing drops unusable entries one by
 * one instead of rejecting the whole answer. The clip order set while reading the document is
 * relied on later, when the rails are grouped.
 */
#include "state/news/NewsFeeds.h"

#include "core/YoutubeLinks.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/feeds/FeedClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

// Given to each request on its own, so buildNewsChannels can wait for two limits in a row: one for
// the news document, then one for the channel list.
constexpr qint64 kNewsTimeLimitMs = 12'000;
constexpr int kItemsPerFeed = 20;
// Applied after all feeds are joined: six world feeds with 20 headlines each make 120, of which
// joinHeadlines keeps 50.
constexpr int kHeadlinesKept = 50;

// Function-local static, so the text is constructed on first use and does not depend on the
// start-up order of other globals. Empty means no override is set.
QString& rssBaseOverride() {
    static QString value;
    return value;
}

// Gives the moment in UTC, so dates with different offsets compare and subtract correctly: 12:00
// at +02:00 becomes 10:00 UTC. Text without an offset is read as local time before the conversion.
// Anything unreadable gives no date, and the callers decide whether that drops the entry.
std::optional<QDateTime> isoDateOf(const QJsonValue& value) {
    QString text;
    if (value.isString()) text = value.toString();
    else if (value.isDouble()) text = QString::number(value.toDouble());
    else return std::nullopt;
    QDateTime at = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!at.isValid()) return std::nullopt;
    return at.toUTC();
}

// The fallback stands in only for a missing or non-text value. A text of blanks is trimmed to an
// empty string and does not become the fallback.
QString trimmedText(const QJsonObject& o, const QString& key, const QString& fallback) {
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString().trimmed() : fallback;
}

// How widely an outlet is seen: wire services first, then the big broadcasters.
int reach(const QString& source) {
    // Names are matched exactly, including case, against the clip's source. A lower number sorts
    // earlier in newsRailsFor, and an outlet in neither set gets 2 and comes last.
    static const QSet<QString> wires{u"Reuters"_s, u"Associated Press"_s};
    static const QSet<QString> broadcasters{u"BBC News"_s,
                                            u"CNN"_s,
                                            u"Al Jazeera English"_s,
                                            u"Sky News"_s,
                                            u"DW News"_s,
                                            u"France 24 English"_s,
                                            u"euronews"_s,
                                            u"Bloomberg Television"_s,
                                            u"CNA"_s,
                                            u"TRT World"_s,
                                            u"WION"_s};
    if (wires.contains(source)) return 0;
    if (broadcasters.contains(source)) return 1;
    return 2;
}

// The override set in code wins over the environment variable, and both are read on every call.
// With a usable base, only the path still tells the feeds apart.
QString feedAddress(const QString& host, const QString& path) {
    const QString base = rssBaseOverride().isEmpty() ? qEnvironmentVariable("TARVO_NEWS_RSS_URL").trimmed()
                                                     : rssBaseOverride();
    if (!base.isEmpty()) {
        const QUrl url(base);
        // Only http and https bases count; any other text is ignored and the broadcaster's own
        // host is used.
        if (url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s)) {
            // Every path passed here starts with a slash, so the base must lose all of its own
            // trailing ones, or the address would hold a double slash.
            QString trimmed = base;
            while (trimmed.endsWith(u'/')) trimmed.chop(1);
            return trimmed + path;
        }
    }
    return u"https://"_s + host + path;
}

// A failed request is logged and becomes an empty document. That document has no verifiedAt and no
// streams, so buildNewsChannels moves on to the channel list, and the chips and rails come out
// empty.
QCoro::Task<NewsFeed> buildNewsFeed(std::shared_ptr<Ref>) {
    // Held in the coroutine frame, so the manager stays alive while the request is awaited.
    auto network = std::make_shared<QNetworkAccessManager>();
    try {
        feeds::FeedRequest request{.url = feeds::feedUrl(feeds::feedBaseUrl(), u"/api/news.php"_s, {}),
                                   .timeLimitMs = kNewsTimeLimitMs};
        auto fetching = feeds::fetchFeedObject(*network, std::move(request));
        const QJsonObject answer = co_await std::move(fetching);
        co_return NewsFeed::fromJson(answer);
    } catch (...) {
        log::caught(u"news document"_s);
    }
    co_return NewsFeed{};
}

// Tries three sources in order: the streams of the news document if they were checked recently,
// then the separate channel list, then the built-in pair. The second request is made only when the
// first source is not good enough.
QCoro::Task<QList<NewsChannel>> buildNewsChannels(std::shared_ptr<Ref> ref) {
    auto waiting = awaitData(ref, newsFeedProvider);
    const NewsFeed feed = co_await std::move(waiting);
    // The clock is read after the document has arrived, so the time spent waiting counts towards
    // the age of the check.
    if (feed.liveIsTrustworthy(Clock::instance().nowUtc())) co_return channelsFromFeed(feed);
    auto network = std::make_shared<QNetworkAccessManager>();
    try {
        feeds::FeedRequest request{.url = feeds::feedUrl(feeds::feedBaseUrl(), u"/api/newstv.php"_s, {}),
                                   .timeLimitMs = kNewsTimeLimitMs};
        auto fetching = feeds::fetchFeedObject(*network, std::move(request));
        const QJsonObject answer = co_await std::move(fetching);
        // No value here means the answer held no usable channel; control then falls through to the
        // built-in pair, just as after an exception.
        if (auto channels = readNewsChannels(answer)) co_return std::move(*channels);
    } catch (...) {
        log::caught(u"news channels"_s);
    }
    co_return builtInNewsChannels();
}

// One feed's headlines; nothing on any failure. Big feeds are read off the main thread.
QCoro::Task<QList<NewsItem>> fetchHeadlines(std::shared_ptr<QNetworkAccessManager> network, NewsFeedSource source) {
    try {
        // The network pointer and the source are taken by value, so this coroutine keeps its own
        // copies while it is suspended and the caller's loop moves on.
        feeds::FeedRequest request{.url = QUrl(source.address),
                                   .timeLimitMs = kNewsTimeLimitMs,
                                   .userAgent = false,
                                   .sizeLimit = feeds::kXmlFeedLimit};
        auto fetching = feeds::fetchFeedBytes(*network, std::move(request));
        feeds::FeedBytes bytes = co_await std::move(fetching);
        auto reading = readHeadlinesOffThread(std::move(bytes.body), std::move(bytes.contentType), source.label);
        std::optional<QList<NewsItem>> items = co_await std::move(reading);
        // An empty list and no value differ: a readable feed without headlines returns its empty
        // list quietly, while a body that could not be read as a feed is logged and then gives an
        // empty list.
        if (items) co_return std::move(*items);
        log::line(u"NEWS", {{u"feed", source.label}, {u"error", u"not-xml"_s}});
    } catch (...) {
        log::caught(u"news feed"_s);
    }
    co_return QList<NewsItem>{};
}

QCoro::Task<QList<NewsItem>> fetchAllHeadlines(QList<NewsFeedSource> sources) {
    // One manager serves all the feeds; each running task holds a share of it.
    auto network = std::make_shared<QNetworkAccessManager>();
    // Tasks start when made: every feed is asked for at once, then each is awaited.
    std::vector<QCoro::Task<QList<NewsItem>>> running;
    running.reserve(std::size_t(sources.size()));
    for (const NewsFeedSource& source : sources) running.push_back(fetchHeadlines(network, source));
    QList<QList<NewsItem>> results;
    // Awaited in the order of the sources, not in the order they finish. The joined order of
    // headlines with equal times therefore stays the same whichever feed answers first. A failed
    // feed adds an empty list and does not hold back the others.
    for (auto& task : running) {
        QList<NewsItem> items = co_await std::move(task);
        results.append(std::move(items));
    }
    co_return joinHeadlines(results);
}

} // namespace

QCoro::Task<std::optional<QList<NewsItem>>> readHeadlinesOffThread(QByteArray body, QByteArray contentType,
                                                                   QString label) {
    // The body, type and label are moved into the job, so the worker thread reads data it owns and
    // needs nothing from the caller's frame.
    QFuture<std::optional<QList<NewsItem>>> parsing = QtConcurrent::run(
        [body = std::move(body), contentType = std::move(contentType), label = std::move(label)] {
            return feeds::parseRssHeadlines(body, contentType, label, kItemsPerFeed);
        });
    co_return co_await parsing;
}

namespace {

// Applied only in liveNewsStreamsProvider; newsStreamChannelsProvider still holds these streams.
// The comparison is by exact id.
const QStringList kExcludedLiveIds{u"jdFq5Lg3fsE"_s, u"0sXSSOWgr28"_s, u"qEdR0NvSYl8"_s, u"qQe6zWw1_ss"_s};

} // namespace

// Only a non-empty text id is required, since the stream cannot be addressed without it. A missing
// name becomes "News" and a missing country an empty string, which countries() later skips.
std::optional<NewsLiveStream> NewsLiveStream::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(u"id"_s);
    if (!id.isString() || id.toString().isEmpty()) return std::nullopt;
    NewsLiveStream stream{
        .id = id.toString(), .name = trimmedText(o, u"name"_s, u"News"_s), .country = trimmedText(o, u"country"_s, {})};
    const QJsonValue logo = o.value(u"logo"_s);
    if (logo.isString() && !logo.toString().isEmpty()) stream.logo = feeds::safeImageUrl(logo.toString());
    // An address that comes back empty is turned into no logo at all, because channelsFromFeed
    // picks the video still only when the optional is unset.
    if (stream.logo && stream.logo->isEmpty()) stream.logo.reset();
    return stream;
}

// Stricter than the stream reader: a clip without an id, a readable date or a non-blank title is
// dropped. The date is required because the clips are sorted by it and their age is shown from it.
std::optional<NewsClip> NewsClip::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(u"id"_s);
    if (!id.isString() || id.toString().isEmpty()) return std::nullopt;
    const std::optional<QDateTime> published = isoDateOf(o.value(u"published"_s));
    if (!published) return std::nullopt;
    const QJsonValue title = o.value(u"title"_s);
    if (!title.isString() || title.toString().trimmed().isEmpty()) return std::nullopt;
    return NewsClip{.id = id.toString(),
                    .title = title.toString().trimmed(),
                    .source = trimmedText(o, u"source"_s, u"News"_s),
                    .country = trimmedText(o, u"country"_s, {}),
                    .published = *published};
}

QString NewsClip::thumb() const { return youtubeStill(id); }

// Worked out anew on each call, so the text follows the clock and is not stored with the clip.
QString NewsClip::age() const { return headlineAge(published); }

// Each entry is read on its own, so one bad entry costs only itself. A list that is missing or not
// an array stays empty.
NewsFeed NewsFeed::fromJson(const QJsonObject& o) {
    NewsFeed feed;
    const QJsonValue live = o.value(u"live"_s);
    if (live.isArray())
        for (const QJsonValue& v : live.toArray())
            if (auto stream = NewsLiveStream::tryParse(v)) feed.live.append(std::move(*stream));
    const QJsonValue clips = o.value(u"clips"_s);
    if (clips.isArray())
        for (const QJsonValue& v : clips.toArray())
            if (auto clip = NewsClip::tryParse(v)) feed.clips.append(std::move(*clip));
    // Newest first, with clips of equal time left in the document's order. newsRailsFor walks the
    // clips in this order and does not sort them again.
    std::stable_sort(feed.clips.begin(), feed.clips.end(),
                     [](const NewsClip& a, const NewsClip& b) { return a.published > b.published; });
    // Without a readable date this stays unset, and liveIsTrustworthy then answers false however
    // many streams were read.
    feed.verifiedAt = isoDateOf(o.value(u"verifiedAt"_s));
    return feed;
}

QStringList NewsFeed::countries() const {
    QStringList seen;
    const auto add = [&seen](const QString& country) {
        if (!country.isEmpty() && !seen.contains(country)) seen.append(country);
    };
    for (const NewsLiveStream& stream : live) add(stream.country);
    for (const NewsClip& clip : clips) add(clip.country);
    return seen;
}

bool NewsFeed::liveIsTrustworthy(const QDateTime& nowUtc) const {
    // The limit is 10,800 seconds, or three hours: a check 10,799 seconds old passes and one of
    // 10,800 does not. A check dated after nowUtc gives a negative number and passes as well. An
    // empty stream list fails, so that the channel list is asked instead.
    return verifiedAt && !live.isEmpty() && verifiedAt->secsTo(nowUtc) < 10'800;
}

std::optional<NewsChannel> NewsChannel::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(u"id"_s);
    if (!id.isString() || id.toString().isEmpty()) return std::nullopt;
    NewsChannel channel{.id = id.toString()};
    const QJsonValue name = o.value(u"name"_s);
    channel.name = name.isString() ? name.toString() : u"News"_s;
    const QJsonValue region = o.value(u"region"_s);
    channel.region = region.isString() ? region.toString() : QString();
    const QJsonValue logo = o.value(u"logo"_s);
    const QJsonValue image = o.value(u"image"_s);
    // The image field is looked at only when the logo is missing, not text or empty. Once a
    // non-empty logo is found, whatever safeImageUrl returns for it stands.
    if (logo.isString() && !logo.toString().isEmpty()) channel.logo = feeds::safeImageUrl(logo.toString());
    else if (image.isString()) channel.logo = feeds::safeImageUrl(image.toString());
    return channel;
}

// The order here is the order of the chips. Each key must match one in newsRegionOf, or its chip
// would never be chosen. "World" is kept out because regionChipsFor puts it first by itself.
const QList<NewsRegion>& newsRegions() {
    static const QList<NewsRegion> regions{
        {u"UK"_s, u"United Kingdom"_s, u"qrc:/assets/news/regions/uk.png"_s},
        {u"Europe"_s, u"Europe"_s, u"qrc:/assets/news/regions/europe.png"_s},
        {u"Americas"_s, u"Americas"_s, u"qrc:/assets/news/regions/americas.png"_s},
        {u"NZAU"_s, u"NZ & Australia"_s, u"qrc:/assets/news/regions/nzau.png"_s},
        {u"Asia"_s, u"Asia"_s, u"qrc:/assets/news/regions/asia.png"_s},
        {u"MEA"_s, u"Middle East & Africa"_s, u"qrc:/assets/news/regions/mea.png"_s}};
    return regions;
}

NewsRegion newsWorldRegion() { return {u"World"_s, u"All"_s, u"qrc:/assets/news/regions/world_all.png"_s}; }

// Countries are matched by their exact English names, including case. A name not in the table,
// such as "International", gives "World"; its clips then appear only under the "All" chip, since
// no other chip carries that key.
QString newsRegionOf(const QString& country) {
    static const QList<std::pair<QString, QStringList>> table{
        {u"UK"_s, {u"United Kingdom"_s}},
        {u"Europe"_s, {u"Ireland"_s,     u"Germany"_s,  u"France"_s,  u"Spain"_s,   u"Italy"_s,   u"Netherlands"_s,
                       u"Belgium"_s,     u"Portugal"_s, u"Greece"_s,  u"Cyprus"_s,  u"Malta"_s,   u"Austria"_s,
                       u"Switzerland"_s, u"Poland"_s,   u"Czechia"_s, u"Romania"_s, u"Ukraine"_s, u"Sweden"_s,
                       u"Norway"_s,      u"Denmark"_s,  u"Finland"_s, u"Europe"_s}},
        {u"Americas"_s, {u"United States"_s, u"Canada"_s, u"Mexico"_s, u"Brazil"_s}},
        {u"NZAU"_s, {u"New Zealand"_s, u"Australia"_s}},
        {u"Asia"_s,
         {u"India"_s, u"Japan"_s, u"Singapore"_s, u"South Korea"_s, u"China"_s, u"Philippines"_s, u"Indonesia"_s,
          u"Malaysia"_s, u"Thailand"_s, u"Vietnam"_s, u"Pakistan"_s}},
        {u"MEA"_s,
         {u"Qatar"_s, u"Turkey"_s, u"Israel"_s, u"UAE"_s, u"Egypt"_s, u"Saudi Arabia"_s, u"South Africa"_s,
          u"Nigeria"_s, u"Kenya"_s, u"Ghana"_s, u"Ethiopia"_s}}};
    for (const auto& [key, countries] : table)
        if (countries.contains(country)) return key;
    return u"World"_s;
}

QString headlineAgeAt(const QDateTime& published, const QDateTime& nowUtc) {
    // Whole units are counted by integer division, so the age is rounded down: 3,599 seconds is 59
    // minutes, 7,199 is 1 hour and 200,000 is 2 days. A time ahead of the clock gives a negative
    // number and reads as just now.
    const qint64 seconds = published.secsTo(nowUtc);
    if (seconds < 60) return i18n::trKey(u"just_now"_s);
    // The number takes the place of %s in the translated text, so each translation can put it
    // where its grammar needs it. A translation without %s would show no number.
    const auto ago = [](const char16_t* key, qint64 n) {
        return i18n::trKey(QString::fromUtf16(key)).replace(u"%s"_s, QString::number(n));
    };
    if (seconds < 3600) return ago(u"age_minutes_ago", seconds / 60);
    if (seconds < 86'400) return ago(u"age_hours_ago", seconds / 3600);
    return ago(u"age_days_ago", seconds / 86'400);
}

QString headlineAge(const std::optional<QDateTime>& published) {
    if (!published || !published->isValid()) return {};
    return headlineAgeAt(*published, Clock::instance().nowUtc());
}

QString tickerStamp(const NewsItem& item) {
    // Collected as a list so that the dot stands only between two present parts; an item without a
    // date shows just its source.
    QStringList parts;
    const QString source = item.source.trimmed().toUpper();
    if (!source.isEmpty()) parts << source;
    const QString age = headlineAge(item.published);
    if (!age.isEmpty()) parts << age;
    return parts.join(u" \u00b7 "_s);
}

QList<NewsRegion> regionChipsFor(const NewsFeed& feed) {
    const QStringList countries = feed.countries();
    if (countries.isEmpty()) return {};
    // The set removes repeats, and walking newsRegions() afterwards gives the table's order
    // instead of the feed's. Countries Japan, United Kingdom and International give All, United
    // Kingdom, Asia. Countries of live streams count as well as those of clips.
    QSet<QString> keys;
    for (const QString& country : countries) keys.insert(newsRegionOf(country));
    QList<NewsRegion> chips{newsWorldRegion()};
    for (const NewsRegion& region : newsRegions())
        if (keys.contains(region.key)) chips.append(region);
    return chips;
}

QList<NewsRail> newsRailsFor(const NewsFeed& feed, const QString& regionKey) {
    const bool world = regionKey == u"World"_s;
    QList<NewsRail> rails;
    // The clips arrive newest first, so each rail is newest first too, and the rails start out
    // ordered by their latest clip. A key that matches no clip's region gives an empty list.
    for (const NewsClip& clip : feed.clips) {
        if (!world && newsRegionOf(clip.country) != regionKey) continue;
        auto it = std::find_if(rails.begin(), rails.end(),
                               [&clip](const NewsRail& r) { return r.name == clip.source; });
        if (it == rails.end()) rails.append({clip.source, {clip}});
        else it->clips.append(clip);
    }
    // The stable sort moves rails only between the three reach groups: rails first met as WION,
    // CNN, Reuters become Reuters, WION, CNN. Region rails keep the order of their latest clips.
    if (world)
        std::stable_sort(rails.begin(), rails.end(),
                         [](const NewsRail& a, const NewsRail& b) { return reach(a.name) < reach(b.name); });
    return rails;
}

QList<NewsChannel> channelsFromFeed(const NewsFeed& feed) {
    QList<NewsChannel> channels;
    // The stream's country goes into the channel's region field, and a stream without a logo gets
    // its video still.
    for (const NewsLiveStream& stream : feed.live)
        channels.append({stream.id, stream.name, stream.country, stream.logo ? *stream.logo : youtubeStill(stream.id)});
    return channels;
}

QList<NewsChannel> builtInNewsChannels() {
    return {{u"YDvsBbKfLPA"_s, u"Sky News"_s, u"United Kingdom"_s, youtubeStill(u"YDvsBbKfLPA"_s)},
            {u"gCNeDWCI0vo"_s, u"Al Jazeera"_s, u"International"_s, youtubeStill(u"gCNeDWCI0vo"_s)}};
}

std::optional<QList<NewsChannel>> readNewsChannels(const QJsonObject& answer) {
    const QJsonValue list = answer.value(u"channels"_s);
    if (!list.isArray()) return std::nullopt;
    QList<NewsChannel> channels;
    for (const QJsonValue& v : list.toArray())
        if (auto channel = NewsChannel::tryParse(v)) channels.append(std::move(*channel));
    // An array without one usable channel counts as no answer, the same as a missing array, so the
    // caller falls back to the built-in pair instead of showing an empty row.
    if (channels.isEmpty()) return std::nullopt;
    return channels;
}

QList<NewsItem> joinHeadlines(const QList<QList<NewsItem>>& feeds) {
    QList<NewsItem> all;
    for (const QList<NewsItem>& items : feeds) all.append(items);
    // Undated headlines are compared as if from 1970, which puts them behind the current ones and
    // makes them the first to be cut.
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    std::stable_sort(all.begin(), all.end(), [&epoch](const NewsItem& a, const NewsItem& b) {
        return a.published.value_or(epoch) > b.published.value_or(epoch);
    });
    // The cut must follow the sort: made before it, the limit would keep the first feeds'
    // headlines instead of the newest ones.
    if (all.size() > kHeadlinesKept) all.resize(kHeadlinesKept);
    return all;
}

// Addresses are worked out on each call, so they follow the base in force at that moment. The
// label is handed to the parser with the feed's body.
QList<NewsFeedSource> worldNewsFeeds() {
    return {{u"BBC"_s, feedAddress(u"feeds.bbci.co.uk"_s, u"/news/world/rss.xml"_s)},
            {u"Al Jazeera"_s, feedAddress(u"www.aljazeera.com"_s, u"/xml/rss/all.xml"_s)},
            {u"Euronews"_s, feedAddress(u"www.euronews.com"_s, u"/rss?level=theme&name=news"_s)},
            {u"France 24"_s, feedAddress(u"www.france24.com"_s, u"/en/rss"_s)},
            {u"DW"_s, feedAddress(u"rss.dw.com"_s, u"/rdf/rss-en-world"_s)},
            {u"Sky News"_s, feedAddress(u"feeds.skynews.com"_s, u"/feeds/rss/world.xml"_s)}};
}

QList<NewsFeedSource> sportNewsFeeds() {
    return {{u"BBC Sport"_s, feedAddress(u"feeds.bbci.co.uk"_s, u"/sport/rss.xml"_s)},
            {u"Guardian Sport"_s, feedAddress(u"www.theguardian.com"_s, u"/sport/rss"_s)},
            {u"Sky Sports"_s, feedAddress(u"www.skysports.com"_s, u"/rss/12040"_s)}};
}

// Blank text clears the override, which brings the environment variable back into play. Headlines
// already fetched are not touched; the new base counts when the feed lists are next built.
void setNewsRssBaseOverride(const QString& baseUrl) { rssBaseOverride() = baseUrl.trimmed(); }

const FutureProvider<NewsFeed> newsFeedProvider{"newsFeedProvider", buildNewsFeed};

const FutureProvider<QList<NewsChannel>> newsStreamChannelsProvider{"newsStreamChannelsProvider", buildNewsChannels};

const Provider<QList<NewsChannel>> liveNewsStreamsProvider{"liveNewsStreamsProvider", [](Ref& ref) {
                                                               QList<NewsChannel> kept;
                                                               const auto& all = ref.watch(newsStreamChannelsProvider);
                                                               // No value while the channels are loading, so the
                                                               // row starts empty and fills once they arrive.
                                                               if (const auto* channels = all.value())
                                                                   for (const NewsChannel& c : *channels)
                                                                       if (!kExcludedLiveIds.contains(c.id))
                                                                           kept.append(c);
                                                               return kept;
                                                           }};

const Provider<QList<NewsRegion>> newsRegionChipsProvider{"newsRegionChipsProvider", [](Ref& ref) {
                                                              const auto& feed = ref.watch(newsFeedProvider);
                                                              const NewsFeed* value = feed.value();
                                                              return value ? regionChipsFor(*value)
                                                                           : QList<NewsRegion>{};
                                                          }};

// One cell per region key, and all of them group the same fetched document, so changing the region
// needs no new request.
const Family<QString, Provider<QList<NewsRail>>> newsRailsProvider{
    "newsRailsProvider", [](const QString& key) {
        // The key is copied into the inner function, which is called after the outer one has
        // returned.
        return [key](Ref& ref) {
            const auto& feed = ref.watch(newsFeedProvider);
            const NewsFeed* value = feed.value();
            return value ? newsRailsFor(*value, key) : QList<NewsRail>{};
        };
    }};

// Takes nothing from other cells. Feeds that fail simply add no headlines, so the list may come
// from only some of the broadcasters.
const FutureProvider<QList<NewsItem>> newsProvider{
    "newsProvider", [](std::shared_ptr<Ref>) { return fetchAllHeadlines(worldNewsFeeds()); }};

const FutureProvider<QList<NewsItem>> sportsNewsProvider{
    "sportsNewsProvider", [](std::shared_ptr<Ref>) { return fetchAllHeadlines(sportNewsFeeds()); }};

} // namespace tarvo::state
