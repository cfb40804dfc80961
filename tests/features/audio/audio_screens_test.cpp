// The audio screens' rules off-screen: the radio filters and statuses (an empty genre offers a
// retry, a list the filters empty does not, a failed one says it could not reach the directory),
// the podcast term and the audiobook query, and the player's clock texts.
#include "features/audio/AudioPlayerState.h"
#include "features/audio/AudiobookScreensState.h"
#include "features/audio/PodcastScreensState.h"
#include "features/audio/RadioScreenState.h"

#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::audio;
using tarvo::test::FakeFeedService;
using tarvo::test::FeedAnswer;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// The address is built from a hash of the name, so differently named stations get their own
// address. Qt seeds qHash per process unless told otherwise, so the number can differ between
// runs: compare stations by name, never by a written-out address.
RadioStation namedStation(const QString& name) {
    RadioStation s;
    s.name = name;
    s.url = u"https://radio.example/"_s + QString::number(qHash(name));
    return s;
}

// Keeps the order of the stations, so the comparisons below fail on a reordered list as well as on
// a missing station.
QStringList namesOf(const QList<RadioStation>& stations) {
    QStringList out;
    for (const auto& s : stations) out << s.name;
    return out;
}

} // namespace

TEST(RadioScreenRules, FiltersByTextAndFirstLetter) {
    const QList<RadioStation> all{namedStation(u"1LIVE"_s), namedStation(u"Ö1"_s), namedStation(u"Absolut Radio"_s),
                                  namedStation(u"absolut relax"_s), namedStation(u"BBC Radio 1"_s)};
    struct Case {
        QString query, letter;
        QStringList expected;
    };
    // The "#" row takes "Ö1" along with "1LIVE": a letter outside A to Z goes with the digits
    // instead of being folded to O. " RADIO " is trimmed and matched without case anywhere in the
    // name, which leaves out "absolut relax". With "radio" and "B" both filters must hold, so
    // "Absolut Radio" goes and "BBC Radio 1" stays.
    const std::vector<Case> cases{
        {QString(), u"#"_s, {u"1LIVE"_s, u"Ö1"_s}}, {QString(), u"A"_s, {u"Absolut Radio"_s, u"absolut relax"_s}},
        {u"   "_s, QString(), namesOf(all)},        {u" RADIO "_s, QString(), {u"Absolut Radio"_s, u"BBC Radio 1"_s}},
        {u"radio"_s, u"B"_s, {u"BBC Radio 1"_s}},   {u"jazz"_s, QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesOf(filterStations(all, c.query, c.letter)), c.expected)
            << c.query.toStdString() << "|" << c.letter.toStdString();
}

TEST(RadioScreenRules, StatusesRetryAndTheLetterToggle) {
    FakeFeedService feeds;
    // The environment belongs to the whole process, so the old value is kept here and put back at
    // the end for the tests that run after this one.
    const QByteArray before = qgetenv(kRadioUrlVariable);
    // Must come before the page is created, so that its very first request already goes to the
    // local service.
    qputenv(kRadioUrlVariable, feeds.baseUrl().toUtf8());
    feeds.serve("/json/stations/topclick/80",
                FeedAnswer::json(R"([{"name":"Absolut Radio","url":"https://radio.example/a"}])"));
    // Genre 1 answers with a valid but empty list and genre 2 with a server error, which the page
    // has to tell apart as "empty" and "error".
    feeds.serve("/json/stations/bytagexact/pop", FeedAnswer::json("[]"));
    feeds.serve("/json/stations/bytagexact/rock", FeedAnswer::failing(500));
    state::Container c;
    RadioScreenState radio(&c);
    ASSERT_TRUE(waitUntil([&] { return radio.status() == u"ready"_s; }));
    EXPECT_EQ(radio.stations()->rowCount(), 1);
    // The one station starts with A, so "#" hides it. The list itself was not empty, hence
    // "filtered" and not "empty".
    radio.selectLetter(1); // "#"
    EXPECT_EQ(radio.status(), u"filtered"_s) << "the filters emptied a list: no retry";
    radio.selectLetter(1);
    EXPECT_EQ(radio.status(), u"ready"_s) << "the chosen letter again clears it";
    // Entry 0 stands for no letter and is marked again after the toggle. The role number is looked
    // up by its name, so the test does not depend on the model's own numbering.
    EXPECT_TRUE(radio.letters()->index(0).data(radio.letters()->roleNames().key("selected")).toBool());

    radio.selectGenre(1);
    ASSERT_TRUE(waitUntil([&] { return radio.status() == u"empty"_s; }));
    radio.selectGenre(2);
    ASSERT_TRUE(waitUntil([&] { return radio.status() == u"error"_s; }));
    // Replaces the failing answer for the same path. The new one is seen only once the page asks
    // again, which is what retry() is for.
    feeds.serve("/json/stations/bytagexact/rock",
                FeedAnswer::json(R"([{"name":"Rock FM","url":"https://radio.example/r"}])"));
    radio.retry();
    ASSERT_TRUE(waitUntil([&] { return radio.status() == u"ready"_s; }));
    // Revisits both genres after each has an answer. The counts below then read 1 for pop, and 2
    // for rock: the failed request plus the retry.
    radio.selectGenre(1);
    radio.selectGenre(2);
    EXPECT_EQ(feeds.requests("/json/stations/bytagexact/pop"), 1) << "each genre is fetched once";
    EXPECT_EQ(feeds.requests("/json/stations/bytagexact/rock"), 2) << "the retry asked again";
    qputenv(kRadioUrlVariable, before);
}

TEST(PodcastScreenRules, TheTermChangesOnlyForANewNonEmptyText) {
    FakeFeedService feeds;
    const QByteArray before = qgetenv(kPodcastsUrlVariable);
    qputenv(kPodcastsUrlVariable, feeds.baseUrl().toUtf8());
    // An empty result gives the page a final status to wait for, so the first request is known to
    // be over before requests are counted.
    feeds.serve("/search", FeedAnswer::json(R"({"results":[]})"));
    state::Container c;
    PodcastsState podcasts(&c);
    EXPECT_EQ(podcasts.term(), u"News"_s);
    const int selected = podcasts.topics()->roleNames().key("selected");
    EXPECT_TRUE(podcasts.topics()->index(0).data(selected).toBool());
    ASSERT_TRUE(waitUntil([&] { return podcasts.status() == u"empty"_s; }));
    // Neither call may start a search: the first text is blank once trimmed, the second equals the
    // current term. The count therefore stays at the one request made for "News" at the start.
    podcasts.submit(u"   "_s);
    podcasts.submit(u"News"_s);
    EXPECT_EQ(feeds.requests("/search"), 1);
    // Trimmed to "news", which differs from "News" in case and so counts as a new term. No chip
    // carries that exact text, so the first one loses its mark.
    podcasts.submit(u"  news "_s);
    EXPECT_EQ(podcasts.term(), u"news"_s);
    EXPECT_FALSE(podcasts.topics()->index(0).data(selected).toBool()) << "the chips compare exactly";
    podcasts.selectTopic(2);
    EXPECT_EQ(podcasts.term(), u"Sport"_s);
    qputenv(kPodcastsUrlVariable, before);
}

TEST(AudiobookScreenRules, ClearingTheFieldBringsTheCatalogueBack) {
    FakeFeedService feeds;
    feeds::setFeedBaseUrlOverride(feeds.baseUrl());
    feeds.serve("/api/audiobooks.php", FeedAnswer::json(R"({"books":[]})"));
    state::Container c;
    AudiobooksState books(&c);
    EXPECT_EQ(books.query(), QString());
    // The text is trimmed before it becomes the query, so the query reads "poe" without its
    // spaces.
    books.submit(u" poe "_s);
    EXPECT_EQ(books.query(), u"poe"_s);
    books.textEdited(u"po"_s);
    EXPECT_EQ(books.query(), u"poe"_s) << "typing alone does not search";
    // A field left with nothing but spaces resets the query at once, without a submit, unlike the
    // edit to "po" above, which leaves the last search standing.
    books.textEdited(u"  "_s);
    EXPECT_EQ(books.query(), QString());
    books.submit(u"   "_s);
    EXPECT_EQ(books.query(), QString()) << "a blank submit is the catalogue";
    feeds::setFeedBaseUrlOverride(QString());
}

// 245'000 ms is 245 s, or 4 min 5 s, and the flag only adds the leading zero to the minutes.
// 3'725'400 ms is 3725 s after the 400 ms are dropped: 1 h, 2 min and 5 s, where the minutes get
// two digits even without the flag. A negative position reads as zero.
TEST(AudioPlayerRules, ClockTexts) {
    for (const auto& [ms, pad, text] : std::vector<std::tuple<qint64, bool, QString>>{{0, false, u"0:00"_s},
                                                                                      {245'000, false, u"4:05"_s},
                                                                                      {245'000, true, u"04:05"_s},
                                                                                      {3'599'000, true, u"59:59"_s},
                                                                                      {3'725'400, false, u"1:02:05"_s},
                                                                                      {-5'000, true, u"00:00"_s}})
        EXPECT_EQ(audioClock(ms, pad), text) << ms;
}
