// The radio directory, the podcast search and feeds, and the audiobook catalogue and chapter
// feeds: what each answer keeps, what it drops (one bad entry, never the whole list), that only
// web addresses are kept to play, and that an answer that did not come is an error the screens
// can tell from an empty one.
#include "features/audio/AudiobookFeeds.h"
#include "features/audio/PodcastFeeds.h"
#include "features/audio/RadioDirectory.h"

#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace tarvo;
using namespace tarvo::features::audio;
using tarvo::test::FakeFeedService;
using tarvo::test::FeedAnswer;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// Points the three services at one fake for the life of a case.
struct AudioFeedsAt {
    // The initialisers of radio and podcasts run before this body, so both hold the earlier values
    // by the time qputenv overwrites the variables.
    explicit AudioFeedsAt(const QString& base) {
        qputenv(kRadioUrlVariable, base.toUtf8());
        qputenv(kPodcastsUrlVariable, base.toUtf8());
        feeds::setFeedBaseUrlOverride(base);
    }
    // Runs on a failed ASSERT too, since that only returns from the case, so the next case does
    // not inherit this one's addresses.
    ~AudioFeedsAt() {
        qputenv(kRadioUrlVariable, radio);
        qputenv(kPodcastsUrlVariable, podcasts);
        // The override is not saved like the two variables but reset to an empty string, so a
        // second object made inside the life of a first would leave the first without its base
        // address.
        feeds::setFeedBaseUrlOverride(QString());
    }
    // What the test program had (a closed loopback port): put back, never the public services.
    const QByteArray radio = qgetenv(kRadioUrlVariable);
    const QByteArray podcasts = qgetenv(kPodcastsUrlVariable);
};

// Waits until the cell has stopped loading, with a value or an error, and returns a copy of its
// state, since a plain auto return type drops the reference. The caller can go on reading it
// whatever the cell does later.
template <typename Cell>
auto settledFeed(Cell& cell) {
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a time-out the state still loading is returned, and the caller's own checks then run
    // on it.
    EXPECT_TRUE(waitUntil([&] { return !cell.get().isLoading(); }, 15'000));
    return cell.get();
}

// Eleven entries, of which three stay: Absolut Radio, 1LIVE and Ö1. The others have the address of
// an earlier station once that one is trimmed, a blank or numeric name, no address, a file
// address, a bitrate given as text, or are no objects. Ö1 comes last to show that reading goes on
// after the bad ones.
const char* kStations = R"json([
  {"name":" Absolut Radio ","url_resolved":"","url":" https://radio.example/absolut ","favicon":"https://radio.example/a.png",
   "country":"United Kingdom","codec":"mp3","bitrate":128.9,"stationuuid":"u1","tags":"rock,pop"},
  {"name":"Copy of Absolut","url_resolved":"https://radio.example/absolut","codec":"AAC"},
  {"name":"1LIVE","url_resolved":"http://radio.example/1live","url":"http://old.example/1live","codec":"unknown","bitrate":0,
   "country":"Germany"},
  {"name":"   ","url":"https://radio.example/blank"},
  {"name":"No address"},
  {"name":"Local file","url":"file:///etc/passwd"},
  {"name":42,"url":"https://radio.example/number"},
  {"name":"Bad bitrate","url":"https://radio.example/bad","bitrate":"128"},
  7, "text",
  {"name":"Ö1","url":"https://radio.example/oe1"}])json";

// Three of the eight results stay: the first with id 11 and the two without an id. The second id
// 11 has another feed address, so it is the id and not the address that makes it a duplicate.
const char* kSearch = R"json({"resultCount":6,"results":[
  {"collectionId":11,"collectionName":" The Daily ","artistName":" NYT ","artworkUrl600":"",
   "artworkUrl100":"https://art.example/100.jpg","feedUrl":"https://feeds.example/daily.xml","genres":["News","Daily"]},
  {"collectionId":11,"collectionName":"The Daily again","feedUrl":"https://feeds.example/daily2.xml"},
  {"collectionName":"No id one","feedUrl":"https://feeds.example/a.xml","primaryGenreName":"Comedy"},
  {"collectionName":"No id two","feedUrl":"https://feeds.example/b.xml"},
  {"collectionId":12,"collectionName":"No feed"},
  {"collectionId":13,"collectionName":"","feedUrl":"https://feeds.example/c.xml"},
  {"collectionId":14,"collectionName":99,"feedUrl":"https://feeds.example/d.xml"},
  {"collectionId":15,"collectionName":"Local feed","feedUrl":"file:///home/user/feed.xml"}]})json";

// Builds a feed of `items` items, but never fewer than four: the first four are fixed, one good
// and three that must be dropped, and the loop adds the rest. So 4 gives one readable episode, 6
// gives three, and 100 gives more than the reader takes.
std::string podcastFeed(int items, const std::string& declaration = R"(<?xml version="1.0"?>)") {
    std::string xml = declaration + R"(<rss xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd"><channel>)";
    xml +=
        R"(<item><title>Caf&#233; &amp; <![CDATA[<b>talk</b>]]></title><enclosure url=" https://media.example/1.mp3 "/>)"
        R"(<itunes:image href="https://art.example/e1.jpg"/><itunes:duration>3725</itunes:duration>)"
        R"(<pubDate>Tue, 5 Mar 2024 10:00:00 GMT</pubDate></item>)";
    // This item and the next two each lack one thing an episode needs: a web address, a title, an
    // enclosure.
    xml += R"(<item><title>Local</title><enclosure url="file:///etc/passwd"/></item>)";
    xml += R"(<item><title><![CDATA[]]></title><enclosure url="https://media.example/empty-title.mp3"/></item>)";
    xml += R"(<item><title>No enclosure</title></item>)";
    // Counting starts at 4 because items 0 to 3 are written above. The ISO date is deliberate: the
    // case on the feed expects such an episode to stay, with no date.
    for (int i = 4; i < items; ++i)
        xml += "<item><title>Episode " + std::to_string(i) + "</title><enclosure url=\"https://media.example/" +
               std::to_string(i) + ".mp3\"/><pubDate>2024-03-05T10:00:00Z</pubDate></item>";
    return xml + "</channel></rss>";
}

// Seven books, three of which stay. The ids come both as a number and as text, and books 53 and 54
// share one feed address, which must not merge them.
const char* kBooks = R"json({"books":[
  {"id":52,"title":"Pride &amp; Prejudice","description":"<p>A novel.</p>","language":" English ",
   "url_rss":"https://librivox.example/52.rss","coverart_thumbnail":"https://art.example/52.jpg","totaltime":"11:35:00",
   "authors":[{"first_name":" Jane ","last_name":"Austen"},{"first_name":"","last_name":""}]},
  {"id":"53","title":"Two authors","url_rss":"https://librivox.example/53.rss",
   "authors":[{"first_name":"A","last_name":"One"},{"last_name":"Two"},"x"]},
  {"id":"54","title":"Two authors","url_rss":"https://librivox.example/53.rss"},
  {"title":"No feed"},
  {"title":"","url_rss":"https://librivox.example/55.rss"},
  {"title":"Bad authors","url_rss":"https://librivox.example/56.rss","authors":"Jane"},
  {"title":["list"],"url_rss":"https://librivox.example/57.rss"}]})json";

} // namespace

TEST(RadioDirectory, ReadsStationsAndDropsOnlyTheBadOnes) {
    const QList<RadioStation> stations = readStations(QJsonDocument::fromJson(kStations).array());
    ASSERT_EQ(stations.size(), 3) << "a bad entry drops itself, never the list";
    EXPECT_EQ(stations.at(0).name, u"Absolut Radio"_s);
    EXPECT_EQ(stations.at(0).url, u"https://radio.example/absolut"_s) << "an empty url_resolved gives the url";
    // The rate is cut and not rounded, 128.9 giving 128, and the codec is put in capitals.
    EXPECT_EQ(stations.at(0).meta(), u"128 kbps · MP3 · United Kingdom"_s);
    EXPECT_EQ(stations.at(1).url, u"http://radio.example/1live"_s) << "url_resolved first; the copy of Absolut went";
    EXPECT_EQ(stations.at(1).meta(), u"Germany"_s) << "no rate, an unknown codec: the country alone";
    // Ö1 has neither rate, codec nor country, so the line is empty, with no separators left over.
    EXPECT_EQ(stations.at(2).meta(), QString());
    // "__top__" is a marker and not a tag: it picks the list of most clicked stations, while other
    // text goes into the path as a tag.
    EXPECT_EQ(radioListPath(u"__top__"_s), u"/json/stations/topclick/80"_s);
    // The tag has to stay one path segment, so its slash becomes %2F; left as it is, it would
    // split the path. Likewise the space becomes %20 and the ampersand %26.
    EXPECT_EQ(
        radioListPath(u"drum & bass/uk"_s),
        u"/json/stations/bytagexact/drum%20%26%20bass%2Fuk?order=clickcount&reverse=true&hidebroken=true&limit=80"_s);
}

TEST(RadioDirectory, ListsAreFetchedOncePerTagAndFailuresAreErrors) {
    FakeFeedService feeds;
    // Made after the fake and before the container, so that on the way out the container goes
    // first, then the addresses are put back, and the fake stops last.
    AudioFeedsAt at(feeds.baseUrl());
    feeds.serve("/json/stations/bytagexact/pop", FeedAnswer::json(kStations));
    feeds.serve("/json/stations/bytagexact/rock", FeedAnswer::json("[]"));
    feeds.serve("/json/stations/bytagexact/jazz", FeedAnswer::failing(503));
    // Valid JSON of the wrong shape, an object where a list is expected: it has to end as an error
    // and not as an empty list.
    feeds.serve("/json/stations/bytagexact/talk", FeedAnswer::json(R"({"stations":[]})"));
    state::Container c;
    const auto pop = settledFeed(c.cell(radioStationsProvider, u"pop"_s));
    // The value is checked before it is dereferenced on the next line; a failed fetch has none.
    ASSERT_TRUE(pop.value());
    EXPECT_EQ(pop.value()->size(), 3);
    const auto rock = settledFeed(c.cell(radioStationsProvider, u"rock"_s));
    ASSERT_TRUE(rock.value()) << "an empty list is an answer, not a failure";
    EXPECT_TRUE(rock.value()->isEmpty());
    // Asked through the same container after another tag was read, so the count of 1 below covers
    // both reads of pop.
    EXPECT_EQ(settledFeed(c.cell(radioStationsProvider, u"pop"_s)).value()->size(), 3);
    EXPECT_EQ(feeds.requests("/json/stations/bytagexact/pop"), 1) << "back on pop: the list kept";
    const auto recorded = feeds.recorded();
    ASSERT_FALSE(recorded.empty());
    // The first request recorded is the one for pop, the first tag asked for.
    EXPECT_EQ(recorded.front().header("user-agent"), "TarvoTVPro/1.0");
    EXPECT_EQ(recorded.front().param("hidebroken"), "true");

    const auto jazz = settledFeed(c.cell(radioStationsProvider, u"jazz"_s));
    // The HTTP status is part of the error text, which tells a refused request from the unreadable
    // body checked next.
    ASSERT_TRUE(jazz.hasError());
    EXPECT_TRUE(jazz.error.contains(u"Radio directory HTTP 503"_s)) << jazz.error.toStdString();
    const auto talk = settledFeed(c.cell(radioStationsProvider, u"talk"_s));
    ASSERT_TRUE(talk.hasError());
    EXPECT_TRUE(talk.error.contains(u"Radio directory bad body"_s)) << talk.error.toStdString();
}

TEST(PodcastFeeds, ReadsTheSearchAndTheFeed) {
    const QList<Podcast> found = readPodcasts(QJsonDocument::fromJson(kSearch).object());
    ASSERT_EQ(found.size(), 3) << "duplicate ids, no feed, no title, a numeric title and a local feed go";
    EXPECT_EQ(found.at(0).title, u"The Daily"_s);
    EXPECT_EQ(found.at(0).author, u"NYT"_s);
    EXPECT_EQ(found.at(0).artworkUrl, u"https://art.example/100.jpg"_s) << "an empty 600 takes the 100";
    // The first entry of the genres list is taken; the next podcast has no such list and falls
    // back to primaryGenreName.
    EXPECT_EQ(found.at(0).genre, u"News"_s);
    EXPECT_EQ(found.at(1).genre, u"Comedy"_s);
    EXPECT_EQ(found.at(2).title, u"No id two"_s) << "podcasts without an id are never merged";
    // Query encoding, unlike the radio path: the term is trimmed, spaces become +, the ampersand
    // %26, the tilde stays, and ä becomes its two UTF-8 bytes, %C3%A4.
    EXPECT_EQ(podcastSearchPath(u"  rock & roll ~ä "_s),
              u"/search?media=podcast&limit=30&term=rock+%26+roll+~%C3%A4"_s);

    const QList<Episode> episodes = readEpisodes(QByteArray::fromStdString(podcastFeed(100)), "application/rss+xml");
    // The limit counts items read and not episodes kept: 40 items less the 3 bad ones at the start
    // give 37. Were it applied after dropping, the result would be 40.
    ASSERT_EQ(episodes.size(), 37) << "the first 40 items are read; a local enclosure, an empty title and no "
                                      "enclosure drop their item";
    // The character reference and the entity are decoded, and the bold tags that CDATA carried
    // through as text are removed.
    EXPECT_EQ(episodes.at(0).title, u"Café & talk"_s);
    EXPECT_EQ(episodes.at(0).audioUrl, u"https://media.example/1.mp3"_s);
    EXPECT_EQ(episodes.at(0).imageUrl, u"https://art.example/e1.jpg"_s);
    // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds.
    EXPECT_EQ(episodes.at(0).meta(), u"5 Mar 2024  ·  1:02:05"_s);
    // Episode 1 is the first item from the loop, as the three before it were dropped. It has no
    // duration either, so its line is empty.
    EXPECT_EQ(episodes.at(1).published, std::nullopt) << "an ISO stamp is no RFC 822 date";
    EXPECT_EQ(episodes.at(1).meta(), QString());

    // Hours show only when there are some: 125 gives 2:05, 45 gives 0:45. Zero and text that is no
    // number give nothing, and a value already written with colons is only trimmed.
    for (const auto& [in, out] : std::vector<std::pair<QString, QString>>{{u"3725"_s, u"1:02:05"_s},
                                                                          {u"125"_s, u"2:05"_s},
                                                                          {u"45"_s, u"0:45"_s},
                                                                          {u"0"_s, QString()},
                                                                          {u"abc"_s, QString()},
                                                                          {u" 1:02:05 "_s, u"1:02:05"_s},
                                                                          {QString(), QString()}})
        EXPECT_EQ(prettyDuration(in), out) << in.toStdString();
    EXPECT_EQ(parsePubDate(u"5 JAN 2024"_s), std::nullopt);
    // Midnight at +0100 is still 8 February in UTC; the day is kept as the feed wrote it. The
    // missing seconds are accepted.
    EXPECT_EQ(parsePubDate(u"Fri, 09 Feb 2024 00:00 +0100"_s), QDate(2024, 2, 9));
}

TEST(PodcastFeeds, AFeedWithoutACharsetIsReadByItsDeclaration) {
    // "Café" in UTF-8: read as Latin-1 it would show "CafÃ©".
    const QByteArray utf8 = QByteArray::fromStdString(podcastFeed(4));
    EXPECT_EQ(readEpisodes(utf8, "application/xml").value(0).title, u"Café & talk"_s);
    EXPECT_EQ(readEpisodes(utf8, QByteArray()).value(0).title, u"Café & talk"_s);
    QByteArray latin1 = R"(<?xml version="1.0" encoding="ISO-8859-1"?><rss><channel><item><title>Caf)";
    // Appended as a single raw byte, which is é in ISO-8859-1 but not valid UTF-8 on its own, so
    // the title comes out right only if the declaration is followed.
    latin1 += char(0xE9);
    latin1 += R"(</title><enclosure url="https://media.example/1.mp3"/></item></channel></rss>)";
    EXPECT_EQ(readEpisodes(latin1, "text/xml").value(0).title, u"Café"_s);
}

TEST(PodcastFeeds, AnAnswerThatDidNotComeIsAnErrorAndAnEmptyOneIsNot) {
    FakeFeedService feeds;
    AudioFeedsAt at(feeds.baseUrl());
    feeds.serve("/search", FeedAnswer::json(kSearch));
    feeds.serve("/feed.xml", FeedAnswer::xml(podcastFeed(6)));
    feeds.serve("/empty.xml", FeedAnswer::xml("<rss><channel></channel></rss>"));
    feeds.serve("/gone.xml", FeedAnswer::failing(404));
    state::Container c;
    const auto news = settledFeed(c.cell(podcastSearchProvider, u"News"_s));
    ASSERT_TRUE(news.value());
    EXPECT_EQ(news.value()->size(), 3);
    EXPECT_EQ(feeds.requestsWith("term", "News"), 1);
    const auto blank = settledFeed(c.cell(podcastSearchProvider, u"   "_s));
    ASSERT_TRUE(blank.value());
    EXPECT_TRUE(blank.value()->isEmpty());
    EXPECT_EQ(feeds.requests("/search"), 1) << "a blank term asks nothing";

    const auto feed = settledFeed(c.cell(podcastEpisodesProvider, feeds.baseUrl() + u"/feed.xml"_s));
    ASSERT_TRUE(feed.value());
    // Six items less the three bad ones.
    EXPECT_EQ(feed.value()->size(), 3);
    const auto empty = settledFeed(c.cell(podcastEpisodesProvider, feeds.baseUrl() + u"/empty.xml"_s));
    ASSERT_TRUE(empty.value());
    EXPECT_TRUE(empty.value()->isEmpty());
    EXPECT_TRUE(settledFeed(c.cell(podcastEpisodesProvider, feeds.baseUrl() + u"/gone.xml"_s)).hasError());

    // The next search uses a term not asked before in this case, so no answer already held can
    // stand in for the request that has to fail.
    feeds.stop();
    EXPECT_TRUE(settledFeed(c.cell(podcastSearchProvider, u"Comedy"_s)).hasError())
        << "no network: the screen says it could not reach podcasts, not that none were found";
}

TEST(AudiobookFeeds, ReadsTheCatalogueAndTheChapters) {
    const QList<Audiobook> books = readAudiobooks(QJsonDocument::fromJson(kBooks).object());
    ASSERT_EQ(books.size(), 3) << "no feed, no title, bad authors and a list for a title drop only their book";
    // The catalogue gave this id as a number; it is kept as text, like the others.
    EXPECT_EQ(books.at(0).id, u"52"_s);
    EXPECT_EQ(books.at(0).title, u"Pride & Prejudice"_s);
    EXPECT_EQ(books.at(0).description, u"A novel."_s);
    // Each name is trimmed before joining, and the second author, with both names empty, adds no
    // stray comma.
    EXPECT_EQ(books.at(0).authors, u"Jane Austen"_s);
    EXPECT_EQ(books.at(0).meta(), u"English · 11:35:00"_s);
    // A missing first name leaves no leading space, and the entry "x" is skipped alone. An authors
    // field that is no list, as in "Bad authors", costs the whole book.
    EXPECT_EQ(books.at(1).authors, u"A One, Two"_s);
    EXPECT_EQ(books.at(1).meta(), QString());
    EXPECT_EQ(books.at(2).rssUrl, books.at(1).rssUrl) << "duplicates stay";

    using Query = QList<std::pair<QString, QString>>;
    // Three different requests: no text asks for 240 books from the start, spaces alone for 30
    // from the start, and a real term, trimmed, for 30 matches with no offset.
    EXPECT_EQ(audiobookQuery(QString()), (Query{{u"limit"_s, u"240"_s}, {u"offset"_s, u"0"_s}}));
    EXPECT_EQ(audiobookQuery(u"   "_s), (Query{{u"limit"_s, u"30"_s}, {u"offset"_s, u"0"_s}}));
    EXPECT_EQ(audiobookQuery(u" war and peace "_s), (Query{{u"limit"_s, u"30"_s}, {u"q"_s, u"war and peace"_s}}));

    const QByteArray rss = R"(<rss><channel>
      <item><title><![CDATA[Chapter <b>1</b> &amp; more]]></title><enclosure url="https://media.example/c1.mp3"/></item>
      <item><enclosure url="https://media.example/c2.mp3"/></item>
      <item><title>Local</title><enclosure url="file:///etc/passwd"/></item>
      <item><title>No audio</title></item></channel></rss>)";
    const QList<Chapter> chapters = readChapters(rss, "application/rss+xml");
    ASSERT_EQ(chapters.size(), 2);
    // Inside CDATA the XML reader leaves &amp; as it stands, so the title needs a second decoding,
    // as HTML, to lose both the tags and the entity.
    EXPECT_EQ(chapters.at(0).title, u"Chapter 1 & more"_s) << "markup made plain text";
    EXPECT_EQ(chapters.at(1).title, u"https://media.example/c2.mp3"_s) << "no title: named by its address";
}

TEST(AudiobookFeeds, TheServiceIsAskedWithItsQueryAndFailuresAreErrors) {
    FakeFeedService feeds;
    AudioFeedsAt at(feeds.baseUrl());
    feeds.serve("/api/audiobooks.php", FeedAnswer::json(kBooks));
    state::Container c;
    // The same books are served whatever the query, so the request counts below are what shows
    // which query was sent.
    ASSERT_TRUE(settledFeed(c.cell(audiobooksListProvider, QString())).value());
    EXPECT_EQ(feeds.requestsWith("limit", "240"), 1);
    EXPECT_EQ(feeds.requestsWith("offset", "0"), 1);
    ASSERT_TRUE(settledFeed(c.cell(audiobooksListProvider, u"war and peace"_s)).value());
    // The raw query is compared, because a decoded one would look the same with + as with %20. The
    // podcast search above does use +.
    bool spaced = false;
    for (const auto& r : feeds.recorded())
        if (r.query == "limit=30&q=war%20and%20peace") spaced = true;
    EXPECT_TRUE(spaced) << "the words are joined by %20";
    // Replaces the answer served on this path so far; the new term "poe" then makes a fresh
    // request that meets it.
    feeds.serve("/api/audiobooks.php", FeedAnswer::failing(500));
    EXPECT_TRUE(settledFeed(c.cell(audiobooksListProvider, u"poe"_s)).hasError());
    EXPECT_TRUE(settledFeed(c.cell(audiobookChaptersProvider, u"file:///etc/passwd"_s)).hasError())
        << "a chapter feed that is not a web address is never asked for";
}
