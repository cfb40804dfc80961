// Classics: the shelves read from the service's feed (invalid films and empty shelves dropped),
// the "archive" switch that keeps it silent by default, the grid's columns and a film's play
// request.
#include "features/classics/ClassicsFeed.h"

#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "state/vod/RemoteSources.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace tarvo;
using namespace tarvo::features::classics;
using tarvo::test::FakeFeedService;
using tarvo::test::FeedAnswer;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// The raw string needs its own delimiter: the thumb of the second film contains a closing bracket
// followed by a quote, which would end a plain R"( )" string in the middle of the feed. Each entry
// stands for one rule: a numeric year, a thumb that is no web address, a film without address or
// title, a bare number, and shelves lacking playable films, an id or a name.
const char* kFeed = R"json({"credit":"Films from the public domain.","groups":[
  {"id":"noir","name":"Film Noir","films":[
     {"id":"d1","title":"Detour","year":"1945","url":"https://cdn.example/detour.mp4","thumb":"https://cdn.example/d.jpg"},
     {"title":"His Girl Friday","year":1940,"url":"https://cdn.example/friday.mp4","thumb":"javascript:alert(1)"},
     {"title":"No address"}, {"url":"https://cdn.example/untitled.mp4"}, 7]},
  {"id":"broken","films":[{"title":"Lost","year":"1930"}]},
  {"id":"","films":[{"title":"T","url":"u"}]},
  {"id":"space","films":[{"title":"A Trip to the Moon","url":"https://cdn.example/moon.mp4"}]}]})json";

// Waits until the provider has an answer and returns it, or an empty set if it holds no value. A
// failure and a switched-off archive therefore look alike to the caller, and the request counts
// have to tell them apart.
ClassicsSet settled(state::Container& c) {
    auto& cell = c.cell(classicsProvider);
    EXPECT_TRUE(waitUntil([&] { return !cell.get().isLoading(); }));
    return cell.get().value() ? *cell.get().value() : ClassicsSet{};
}

} // namespace

TEST(ClassicsFeed, ReadsShelvesAndDropsWhatCannotPlay) {
    const ClassicsSet set = ClassicsSet::fromJson(QJsonDocument::fromJson(kFeed).object());
    ASSERT_EQ(set.groups.size(), 2) << "a shelf without a playable film, or without an id, is dropped";
    const ClassicGroup& noir = set.groups.at(0);
    EXPECT_EQ(noir.name, u"Film Noir"_s);
    // "Detour" and "His Girl Friday" remain of the five entries. The other three lack an address,
    // lack a title or are not an object.
    ASSERT_EQ(noir.films.size(), 2);
    EXPECT_EQ(noir.films.at(0).year, u"1945"_s);
    EXPECT_EQ(noir.films.at(1).year, QString()) << "a numeric year is not shown";
    EXPECT_EQ(noir.films.at(1).id, u"https://cdn.example/friday.mp4"_s) << "no id: the address";
    EXPECT_EQ(noir.films.at(1).thumb, QString()) << "only web pictures reach the card";
    EXPECT_EQ(set.groups.at(1).name, u"space"_s) << "no name: the id";
    EXPECT_EQ(set.credit, u"Films from the public domain."_s);
    // A credit that is not text is left empty and does not spoil the rest of the set.
    EXPECT_EQ(ClassicsSet::fromJson(QJsonDocument::fromJson(R"({"groups":[],"credit":5})").object()).credit, QString());

    const auto request = classicPlayable(noir.films.at(0));
    EXPECT_EQ(request.kind(), playback::PlayKind::Vod);
    EXPECT_EQ(request.subtitle(), u"1945"_s);
    EXPECT_EQ(request.imageUrl(), u"https://cdn.example/d.jpg"_s);
    EXPECT_FALSE(request.tracksHistory()) << "no ids: no watch history";
    // A film without a year has no subtitle at all, which is not the same as an empty one.
    EXPECT_EQ(classicPlayable(noir.films.at(1)).subtitle(), std::nullopt);

    // A width of 0 still gives one column, so the grid always has somewhere to put a film. At the
    // 300 per column of the first row, 5000 would hold 16; the expected 8 shows the upper limit.
    for (const auto& [width, columns] : std::vector<std::pair<double, int>>{{1200, 4}, {250, 1}, {0, 1}, {5000, 8}})
        EXPECT_EQ(classicsColumns(width), columns) << width;
}

TEST(ClassicsFeed, AsksOnlyOnceTheArchiveSwitchIsOn) {
    FakeFeedService feeds;
    feeds::setFeedBaseUrlOverride(feeds.baseUrl());
    feeds.serve("/api/classics.php", FeedAnswer::json(kFeed));
    {
        state::Container c;
        EXPECT_TRUE(settled(c).isEmpty());
        EXPECT_EQ(feeds.requests("/api/classics.php"), 0) << "off by default: nothing is asked";
        // The same container is used on purpose: turning the switch on must make the shelves load
        // without a new container, and with exactly one request.
        c.set(state::remoteSourcesProvider, state::RemoteSources::builtIn().switched(u"archive"_s, true));
        EXPECT_EQ(settled(c).groups.size(), 2);
        EXPECT_EQ(feeds.requests("/api/classics.php"), 1);
    }
    // A server error, a JSON array where an object is expected, and a body that is garbage. The
    // archive is on in each round, so the empty result comes from the answer and not from the
    // switch.
    for (const FeedAnswer& bad : {FeedAnswer::failing(500), FeedAnswer::json("[1]"), FeedAnswer{.garbage = true}}) {
        feeds.serve("/api/classics.php", bad);
        // A new container per round, so that no round can see the result of the one before.
        state::Container c;
        c.set(state::remoteSourcesProvider, state::RemoteSources::builtIn().switched(u"archive"_s, true));
        EXPECT_TRUE(settled(c).isEmpty());
    }
    feeds::setFeedBaseUrlOverride(QString());
}
