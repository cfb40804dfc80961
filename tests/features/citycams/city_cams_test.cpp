// City cameras: groups and cameras read member by member (one bad element drops only itself),
// the still's refresh address, the "cams" switch, and the page against the loopback service: a
// still refreshes every 30 s with a counter that runs on across cameras, an empty set is asked for
// again, a full one is kept.
#include "features/citycams/CityCamsState.h"

#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "state/cams/CityCams.h"
#include "state/vod/RemoteSources.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace tarvo;
using namespace tarvo::features::citycams;
using tarvo::test::FakeFeedService;
using tarvo::test::FeedAnswer;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

TEST(CityCams, ReadsGroupsAndCamerasMemberByMember) {
    // Of the five elements two survive: "london", and "zoos" in spite of its numeric name. The one
    // without an id, the one with an empty id and the bare number are dropped without harming
    // their neighbours.
    const auto cities = state::readCamCities(QJsonDocument::fromJson(R"({"cities":[{"id":"london","name":"London",
        "country":"UK"},{"id":"zoos","name":5},{"name":"No id"},{"id":""},3]})")
                                                 .object());
    ASSERT_EQ(cities.size(), 2);
    EXPECT_EQ(cities.at(1).name, u"zoos"_s) << "a name that is no text is the id";
    EXPECT_EQ(state::camGroupArtwork(u"london"_s), u"qrc:/assets/cams/london.jpg"_s);
    // A group without a bundled picture gives an empty address, not a path to a file that does not
    // exist.
    EXPECT_EQ(state::camGroupArtwork(u"paris"_s), QString());

    // Two of five cameras are kept. A missing picture, an empty one and an address that is not a
    // web address each cost the camera its place, since there would be nothing to show.
    const auto set = state::readCamSet(
        QJsonDocument::fromJson(R"({"cams":[{"image":"https://c/1.jpg?x=1","name":"Bridge",
        "view":"River"},{"id":"abcdefghijk","image":"https://c/2.jpg","kind":"youtube"},{"name":"No picture"},
        {"image":""},{"image":"javascript:1"}],"credit":"TfL","motion":"true"})")
            .object());
    ASSERT_EQ(set.cams.size(), 2);
    EXPECT_EQ(set.cams.at(0).id, u"https://c/1.jpg?x=1"_s) << "no id: the picture's address";
    EXPECT_FALSE(set.cams.at(0).isLiveStream()) << "no kind: a still";
    EXPECT_TRUE(set.cams.at(1).isLiveStream());
    // The second camera has no name in the feed, so it gets the general one.
    EXPECT_EQ(set.cams.at(1).name, u"Camera"_s);
    EXPECT_FALSE(set.motion) << "only the JSON true";
    // The flag is read even when the list of cameras is empty.
    EXPECT_TRUE(state::readCamSet(QJsonDocument::fromJson(R"({"cams":[],"motion":true})").object()).motion);

    // The counter joins an existing query with "&" and starts a new one with "?". Zero is written
    // out too, so the first still already carries a counter.
    EXPECT_EQ(state::bustedStill(u"https://c/1.jpg?x=1"_s, 3), u"https://c/1.jpg?x=1&_=3"_s);
    EXPECT_EQ(state::bustedStill(u"https://c/2.jpg"_s, 0), u"https://c/2.jpg?_=0"_s);
}

TEST(CityCams, PageRefreshesStillsAndKeepsOnlyFullSets) {
    // Declared before the page, so that the page's refresh timer runs on this clock and a minute
    // passes without waiting.
    test::ScopedFakeClock clock;
    FakeFeedService service;
    feeds::setFeedBaseUrlOverride(service.baseUrl());
    service.serve("/api/cams.php",
                  FeedAnswer::json(R"({"cities":[{"id":"london","name":"London"},{"id":"a&b=c","name":"Odd"}]})"));
    service.serve("/api/cams.php?city=london", FeedAnswer::json(R"({"cams":[{"image":"https://c/1.jpg","name":"Bridge"},
        {"image":"https://c/2.jpg?s=1","name":"Tower"}],"credit":"TfL"})"));
    // The id "a&b=c" has to arrive as a%26b%3Dc. Unencoded, the service would read city=a and a
    // second parameter b=c, and this answer would not be found.
    service.serve("/api/cams.php?city=a%26b%3Dc", FeedAnswer::json(R"({"cams":[]})"));
    {
        state::Container c;
        CityCamsState page(&c);
        // No group has been chosen yet: the page opens the first one, "london", by itself.
        ASSERT_TRUE(waitUntil([&] { return page.gridStatus() == u"ready"_s; }));
        EXPECT_EQ(page.gridHeaderKey(), u"cams_stills"_s);
        page.openCam(0);
        EXPECT_EQ(page.camStill(), u"https://c/1.jpg?_=0"_s);
        // Two intervals of 30 s each, so the counter goes from 0 to 2.
        clock->advance(CityCamsState::kRefreshMs * 2);
        EXPECT_EQ(page.camStill(), u"https://c/1.jpg?_=2"_s) << "after 60 s, two refreshes";
        page.closeCam();
        // The second camera takes over the counter at 2 instead of starting from 0. Its address
        // already has a query, so the counter is added with "&".
        page.openCam(1);
        EXPECT_EQ(page.camStill(), u"https://c/2.jpg?s=1&_=2"_s) << "the counter runs on";
        page.closeCam();

        // A group id from the feed goes into the address encoded; an empty set is asked for again.
        page.chooseGroup(1);
        ASSERT_TRUE(waitUntil([&] { return page.gridStatus() == u"empty"_s; }));
        page.chooseGroup(0);
        ASSERT_TRUE(waitUntil([&] { return page.gridStatus() == u"ready"_s; }));
        page.chooseGroup(1);
        // The status alone would not do: it can read "empty" from the first visit before the
        // second request has arrived. Waiting for the count of 2 as well proves that the group was
        // asked for again.
        ASSERT_TRUE(
            waitUntil([&] { return page.gridStatus() == u"empty"_s && service.requestsWith("city", "a&b=c") == 2; }));
        EXPECT_EQ(service.requestsWith("city", "london"), 1) << "a full set is kept";
        // The empty answer itself asks for nothing more while the group stays shown.
        EXPECT_FALSE(waitUntil([&] { return service.requestsWith("city", "a&b=c") > 2; }, 500))
            << service.requestsWith("city", "a&b=c");
    }
    {
        // A new container shares no state with the first block, so no cities fetched there can be
        // shown here.
        state::Container c;
        // Switched off before the page exists, because the page may ask for its cities as soon as
        // it is created.
        c.set(state::remoteSourcesProvider, state::RemoteSources{}.switched(u"cams"_s, false));
        // The service still counts the first block's requests, so the check compares with this
        // number and not with zero.
        const int before = service.requests("/api/cams.php");
        CityCamsState page(&c);
        ASSERT_TRUE(waitUntil([&] { return page.status() == u"empty"_s; }));
        EXPECT_EQ(service.requests("/api/cams.php"), before) << "switched off: nothing is asked";
    }
    feeds::setFeedBaseUrlOverride({});
}
