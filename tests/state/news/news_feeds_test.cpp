// The news cells against the local feeds: the news document's readers, when the live streams are
// trusted and when the channel list (or the built-in pair) stands in, the region chips and clip
// rails, the age texts, and the nine broadcasters' headlines joined newest first.
#include "state/news/NewsFeeds.h"

#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace tarvo;
using namespace tarvo::state;
using tarvo::test::FakeFeedService;
using tarvo::test::FeedAnswer;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// Serves as "now" for the whole file: the fixture's clock starts here and the time helpers count
// back from it, so expected ages stay the same on whatever day the tests run.
constexpr qint64 kNow = 1'749'564'300'000; // 2025-06-10 14:05:00 UTC

// A literal that is not valid JSON gives an empty object here, not an error, so a typo in test
// data shows up as missing entries.
QJsonObject object(const std::string& json) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

// The time is built in UTC, so the text ends in Z and needs no local zone to be read back:
// isoAgo(7200) gives 2025-06-10T12:05:00Z.
QString isoAgo(qint64 seconds) {
    return QDateTime::fromMSecsSinceEpoch(kNow - seconds * 1000, Qt::UTC).toString(Qt::ISODate);
}

QStringList namesOf(const QList<NewsRail>& rails) {
    QStringList names;
    for (const auto& r : rails) names << r.name;
    return names;
}

// Points both base addresses at the local service before a test reads a provider. They are set
// through free functions and not through a container, so TearDown has to reset them or later tests
// would inherit an address whose service is gone.
class NewsCells : public ::testing::Test {
protected:
    void SetUp() override {
        feeds::setFeedBaseUrlOverride(feeds.baseUrl());
        setNewsRssBaseOverride(feeds.baseUrl());
    }
    void TearDown() override {
        feeds::setFeedBaseUrlOverride(QString());
        setNewsRssBaseOverride(QString());
    }
    // Polls the provider's cell until it holds data, then returns a copy of the value. After a
    // time-out the expectation fails and a default-constructed value comes back, so the caller's
    // own checks run on something empty instead of dereferencing null.
    template <typename P>
    auto settled(Container& c, const P& provider) {
        auto& cell = c.cell(provider);
        EXPECT_TRUE(waitUntil([&] { return cell.get().hasData(); }));
        return cell.get().value() ? *cell.get().value() : std::decay_t<decltype(*cell.get().value())>{};
    }

    // Declared before the feeds, so the fake time is in place when the service is built and is
    // removed only after the service is gone.
    test::ScopedFakeClock clock{kNow};
    FakeFeedService feeds;
};

} // namespace

// Feeds the readers well-formed and broken entries side by side. A live stream needs a non-empty
// id, so two of five remain; a clip also needs a title that is not blank and a date that parses,
// so two of five remain there too.
TEST(NewsReaders, TheDocumentKeepsWhatQualifies) {
    const NewsFeed feed = NewsFeed::fromJson(object(R"({
        "verifiedAt": "2025-06-10T12:05:00Z",
        "live": [{"id":"liveAAAAAA1","name":" Sky ","country":"United Kingdom"},
                 {"id":"liveAAAAAA2","logo":"https://logo.test/x.png"}, {"id":""}, {"name":"no id"}, 3],
        "clips": [{"id":"clipAAAAAA1","title":"Older","published":"2025-06-10T10:00:00Z","source":"","country":"Canada"},
                  {"id":"clipAAAAAA2","title":"Newer","published":"2025-06-10T13:00:00+01:00","source":7},
                  {"id":"clipAAAAAA3","title":"No date"},
                  {"id":"clipAAAAAA4","title":"Bad date","published":"soon"},
                  {"id":"clipAAAAAA5","title":"   ","published":"2025-06-10T10:00:00Z"}]})"));
    ASSERT_EQ(feed.live.size(), 2);
    EXPECT_EQ(feed.live[0].name, u"Sky"_s);
    // A missing name falls back to "News", while a given one is trimmed, as " Sky " above shows.
    EXPECT_EQ(feed.live[1].name, u"News"_s);
    EXPECT_EQ(feed.live[0].logo, std::nullopt);
    ASSERT_EQ(feed.clips.size(), 2);
    EXPECT_EQ(feed.clips[0].title, u"Newer"_s) << "13:00+01:00 is 12:00 UTC: newest first";
    EXPECT_EQ(feed.clips[0].source, u"News"_s) << "a source that is not a text";
    EXPECT_EQ(feed.clips[1].source, QString()) << "an empty source text stays empty";
    // Countries of the live streams come before those of the clips, and an entry without a country
    // adds nothing.
    EXPECT_EQ(feed.countries(), (QStringList{u"United Kingdom"_s, u"Canada"_s}));

    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kNow, Qt::UTC);
    // The document was verified at 12:05 and now is 14:05. An age of exactly three hours is
    // already too old, and a document with no verification time is not trusted at all.
    EXPECT_TRUE(feed.liveIsTrustworthy(now)) << "checked two hours ago";
    NewsFeed stale = feed;
    stale.verifiedAt = now.addSecs(-3 * 3600);
    EXPECT_FALSE(stale.liveIsTrustworthy(now));
    stale.verifiedAt.reset();
    EXPECT_FALSE(stale.liveIsTrustworthy(now));

    // The two readers treat a missing logo differently: streams from the news document get a still
    // built from their id, while entries of the channel list fall back to their image field and
    // then to an empty text.
    const QList<NewsChannel> channels = channelsFromFeed(feed);
    EXPECT_EQ(channels[0].logo, u"https://i.ytimg.com/vi/liveAAAAAA1/mqdefault.jpg"_s) << "no logo: the still";
    EXPECT_EQ(channels[1].logo, u"https://logo.test/x.png"_s);
    const auto fromList = readNewsChannels(object(
        R"({"channels":[{"id":"chanAAAAAA1"},{"id":"chanAAAAAA2","image":"https://i.test/a.png","name":"X"}]})"));
    ASSERT_TRUE(fromList);
    EXPECT_EQ(fromList->at(0).logo, QString()) << "neither logo nor image keeps an empty logo";
    EXPECT_EQ(fromList->at(0).name, u"News"_s);
    EXPECT_EQ(fromList->at(1).logo, u"https://i.test/a.png"_s);
    // An empty list and a value that is not a list both give no result instead of an empty one, so
    // a caller can tell that it has to use something else.
    EXPECT_FALSE(readNewsChannels(object(R"({"channels":[]})")));
    EXPECT_FALSE(readNewsChannels(object(R"({"channels":"x"})")));
}

TEST(NewsReaders, RegionsRailsAndAges) {
    const auto clip = [](const char* id, const char* source, const char* country, int minutesAgo) {
        return NewsClip{QString::fromLatin1(id), u"t"_s, QString::fromUtf8(source), QString::fromUtf8(country),
                        QDateTime::fromMSecsSinceEpoch(kNow - minutesAgo * 60'000LL, Qt::UTC)};
    };
    NewsFeed feed;
    // The order matters: Local Paper comes before CNN and has two clips to CNN's one, so neither
    // first-met order nor clip count could produce the World order expected below.
    feed.clips = {clip("a1", "Reuters", "Morocco", 1), clip("a2", "Local Paper", "Canada", 2),
                  clip("a3", "CNN", "United States", 3), clip("a4", "Reuters", "", 4),
                  clip("a5", "Local Paper", "Canada", 5)};
    QStringList keys;
    // Canada and the United States share a single Americas chip, and the clip with an empty
    // country adds no chip.
    for (const NewsRegion& r : regionChipsFor(feed)) keys << r.key;
    EXPECT_EQ(keys, (QStringList{u"World"_s, u"Americas"_s})) << "Morocco belongs to no region";
    EXPECT_EQ(namesOf(newsRailsFor(feed, u"World"_s)), (QStringList{u"Reuters"_s, u"CNN"_s, u"Local Paper"_s}))
        << "All orders by reach";
    // Only a2, a3 and a5 fall in this region. Reuters disappears because its two clips carry
    // Morocco and no country.
    const QList<NewsRail> americas = newsRailsFor(feed, u"Americas"_s);
    EXPECT_EQ(namesOf(americas), (QStringList{u"Local Paper"_s, u"CNN"_s})) << "a region keeps first-met order";
    EXPECT_EQ(americas[0].clips.size(), 2);
    EXPECT_TRUE(regionChipsFor(NewsFeed{}).isEmpty());

    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kNow, Qt::UTC);
    // Ages are cut down to the whole unit, not rounded: 23 hours 59 minutes is still "23h ago".
    // The negative entry is a headline dated ten minutes in the future, which reads as "just now".
    const std::vector<std::pair<qint64, QString>> ages{{59, u"just now"_s},
                                                       {-600, u"just now"_s},
                                                       {61 * 60, u"1h ago"_s},
                                                       {59 * 60, u"59m ago"_s},
                                                       {23 * 3600 + 59 * 60, u"23h ago"_s},
                                                       {24 * 3600, u"1d ago"_s},
                                                       {3 * 86400 + 5, u"3d ago"_s}};
    for (const auto& [secondsAgo, text] : ages)
        EXPECT_EQ(headlineAgeAt(now.addSecs(-secondsAgo), now), text) << secondsAgo;
}

// Walks through the sources in order: trusted streams of the news document, then the channel list,
// then the built-in pair. The request count shows whether the list was asked, which the ids alone
// would not.
TEST_F(NewsCells, TrustedStreamsSkipTheChannelListAndStaleOnesFallBack) {
    struct Case {
        const char* name;
        std::string verifiedAt;
        std::optional<FeedAnswer> channels;
        QStringList ids;
        int channelRequests;
    };
    // The second stream must not appear even when the document is trusted: the two-hours-old case
    // expects liveAAAAAA1 alone.
    const std::string live = R"("live":[{"id":"liveAAAAAA1","name":"One"},{"id":"jdFq5Lg3fsE","name":"Left out"}])";
    const std::vector<Case> cases{
        {"two hours old", isoAgo(7200).toStdString(), std::nullopt, {u"liveAAAAAA1"_s}, 0},
        {"three hours old",
         isoAgo(3 * 3600).toStdString(),
         FeedAnswer::json(R"({"channels":[{"id":"chanAAAAAA1","name":"Listed"}]})"),
         {u"chanAAAAAA1"_s},
         1},
        {"no verifiedAt, empty list",
         "",
         FeedAnswer::json(R"({"channels":[]})"),
         {u"YDvsBbKfLPA"_s, u"gCNeDWCI0vo"_s},
         1},
        {"no verifiedAt, list fails", "", FeedAnswer::failing(503), {u"YDvsBbKfLPA"_s, u"gCNeDWCI0vo"_s}, 1}};
    for (const Case& c : cases) {
        // Counts are cleared and a new container is made for each case, so neither earlier
        // requests nor cached cells leak into the next one.
        feeds.resetCounts();
        const std::string verified = c.verifiedAt.empty() ? "" : R"("verifiedAt":")" + c.verifiedAt + R"(",)";
        feeds.serve("/api/news.php", FeedAnswer::json("{" + verified + live + "}"));
        if (c.channels) feeds.serve("/api/newstv.php", *c.channels);
        Container container;
        // The channel cell has to settle first, because the streams are read just once below,
        // without waiting.
        settled(container, newsStreamChannelsProvider);
        QStringList ids;
        for (const NewsChannel& ch : container.read(liveNewsStreamsProvider)) ids << ch.id;
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(feeds.requests("/api/newstv.php"), c.channelRequests) << c.name;
    }
}

TEST_F(NewsCells, HeadlinesJoinEveryFeedNewestFirstAndAFailingFeedGivesNothing) {
    // Builds an RSS answer whose items lie ten minutes apart, the first being the newest. Dates
    // are written at +02:00, so an item from 14:05 UTC reads 16:05:00 +0200. The C locale keeps
    // day and month names English, whatever the machine's language.
    const auto feed = [](const std::string& label, int count, int firstMinutesAgo) {
        std::string items;
        for (int i = 0; i < count; ++i) {
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(kNow - (firstMinutesAgo + i * 10) * 60'000LL, Qt::UTC)
                                     .toOffsetFromUtc(7200);
            items += "<item><title>" + label + " " + std::to_string(i) + "</title><link>https://l.test/" + label +
                     std::to_string(i) + "</link><pubDate>" +
                     QLocale::c().toString(at, u"ddd, dd MMM yyyy HH:mm:ss"_s).toStdString() +
                     " +0200</pubDate></item>";
        }
        return FeedAnswer::xml("<rss><channel>" + items + "</channel></rss>");
    };
    feeds.serve("/news/world/rss.xml", feed("bbc", 30, 1));
    feeds.serve("/xml/rss/all.xml", feed("aje", 3, 5));
    feeds.serve("/rss", FeedAnswer::failing(500)); // Euronews
    feeds.serve("/en/rss", FeedAnswer{.garbage = true});
    feeds.serve("/rdf/rss-en-world", feed("dw", 2, 0));
    feeds.serve("/feeds/rss/world.xml", feed("sky", 1, 2));
    Container container;
    const QList<NewsItem> headlines = settled(container, newsProvider);
    // The exact total also shows that the failing and the garbage feed add no items and do not
    // spoil the others. It is an ASSERT because the lines below index into the list.
    ASSERT_EQ(headlines.size(), 26) << "20 of the 30 BBC items, 3, 2 and 1 of the others";
    // The first items are 0, 1 and 2 minutes old and come from three different feeds, so the list
    // is merged by time and not strung together feed by feed.
    EXPECT_EQ(headlines[0].title, u"dw 0"_s);
    EXPECT_EQ(headlines[1].title, u"bbc 0"_s);
    EXPECT_EQ(headlines[2].title, u"sky 0"_s);
    EXPECT_EQ(tickerStamp(headlines[1]), u"BBC \u00b7 1m ago"_s)
        << "read as UTC, the +0200 date would lie two hours ahead";
    for (qsizetype i = 1; i < headlines.size(); ++i) EXPECT_GE(*headlines[i - 1].published, *headlines[i].published);
}
