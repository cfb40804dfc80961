// The space hub's feeds against the loopback service: the picture of the day (a bad entry drops
// only itself, the key travels as a setting), the Earth loops (EPIC's newest 16, GOES' window and
// time labels), the satellites' element sets and the world watch document, each with the
// answers that must not break the panel.
#include "features/space/SpaceFeeds.h"
#include "features/space/SpaceFrames.h"
#include "features/space/SpaceHubState.h"
#include "features/space/SpaceMapItem.h"
#include "features/space/SpacePanels.h"

#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "state/vod/RemoteSources.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>

using namespace tarvo;
using namespace tarvo::features::space;
using tarvo::test::FakeFeedService;
using tarvo::test::FeedAnswer;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// Text that is no JSON, or whose root is no object, comes out as an empty object without an error.
// A typo in a literal therefore shows up later as an empty set or a refused answer.
QJsonObject spaceObject(const char* json) { return QJsonDocument::fromJson(json).object(); }

// Two satellites of low orbit and one that is no TLE at all.
const char* kSatsFeed = R"json({"credit":"CelesTrak","sats":[
 {"id":25544,"name":"ISS","kind":"station","blurb":"The space station.",
  "line1":"1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985",
  "line2":"2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774"},
 {"name":"NOAA","kind":7,
  "line1":"1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836",
  "line2":"2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550"},
 {"name":"Broken","line1":"1 garbage","line2":"2 more garbage"},
 {"name":"No lines"},
 {"name":"Short","id":"x",
  "line1":"1 29238U 06022G   06177.28732010  .00766286  10823-4  13334-2 0",
  "line2":"2 29238  51.5595 213.7903 0202579  95.2503 267.9010 15.73823839"}]})json";

// 2006-06-26, a day inside every element set's fit.
constexpr qint64 kSatDayMs = 1'151'280'000'000;

// Reads the provider's cell from the container and blocks until it has left its loading state. The
// result is a copy of the value, so it stays usable whatever the cell does afterwards.
template <typename P>
auto settledSpace(state::Container& c, const P& provider) {
    auto& cell = c.cell(provider);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    // After a timeout the code goes on to the fallback below.
    EXPECT_TRUE(waitUntil([&] { return !cell.get().isLoading(); }));
    using Value = std::decay_t<decltype(*cell.get().value())>;
    // A cell that settled without a value gives a default-made one. A failed feed and an empty
    // answer look alike to the caller, so tests check the size first.
    return cell.get().value() ? *cell.get().value() : Value{};
}

// Each test gets its own loopback service. As a member it exists before SetUp asks for its address
// and is still there when TearDown takes that address back.
class SpaceFeedsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The override and both environment variables outlive a single test, so they must be in
        // place before a provider or panel is made and be undone in TearDown. Otherwise a later
        // test would ask a service that has gone.
        feeds::setFeedBaseUrlOverride(service.baseUrl());
        qputenv("TARVO_NASA_APOD_URL", service.baseUrl().toUtf8());
        qputenv("TARVO_NASA_API_KEY", "test-key-123");
    }
    void TearDown() override {
        feeds::setFeedBaseUrlOverride({});
        qunsetenv("TARVO_NASA_APOD_URL");
        qunsetenv("TARVO_NASA_API_KEY");
    }
    FakeFeedService service;
};

} // namespace

TEST(SpaceApod, ReadsEntriesAndDropsOnlyTheUnusableOne) {
    // Twelve entries, one without a title: the hero and ten grid cards.
    QString array = u"["_s;
    for (int i = 1; i <= 12; ++i) {
        if (i > 1) array += u","_s;
        // Entry 5 has a date and a picture but no title, which is the one thing that makes it
        // unusable. Twelve sent less this one gives the eleven expected below.
        if (i == 5) array += u"{\"date\":\"2025-03-05\",\"url\":\"https://apod.example/5.jpg\"}"_s;
        else
            array += u"{\"title\":\" Entry %1 \",\"date\":\"2025-03-%2\",\"url\":\"https://apod.example/%1.jpg\"}"_s
                         .arg(i)
                         .arg(i, 2, 10, QChar(u'0'));
    }
    array += u"]"_s;
    const auto items = readApodAnswer(array.toUtf8());
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 11);
    // The array was sent from 1 to 12 March, so the result runs opposite to the order sent. The
    // title went out with a space at both ends.
    EXPECT_EQ(items->first().title, u"Entry 12"_s) << "newest first, trimmed";
    EXPECT_EQ(items->last().date, u"2025-03-01"_s);

    // Pictures: the small one for cards, the large one for the page, none for a video.
    const auto one = readApodAnswer(R"([{"title":"A","url":"https://a/s.jpg"},
        {"title":"B","hdurl":"https://a/h.jpg"},
        {"title":"C","url":"https://a/s.jpg","hdurl":"https://a/h.jpg","copyright":"Jo"},
        {"title":"V","media_type":"video","url":"https://www.youtube.com/embed/x"}, 7, null])");
    ASSERT_TRUE(one.has_value());
    // The number and the null drop out and the four objects stay in the order sent. A missing date
    // is accepted here, while a date that is a number, in the list further down, refuses the whole
    // answer.
    ASSERT_EQ(one->size(), 4);
    // A has just the small picture and B just the large one, so each serves for both sizes. C has
    // both, and its large one wins for the page.
    EXPECT_EQ(one->at(0).thumbUrl(), u"https://a/s.jpg"_s);
    EXPECT_EQ(one->at(0).imageUrl(), u"https://a/s.jpg"_s);
    EXPECT_EQ(one->at(1).thumbUrl(), u"https://a/h.jpg"_s);
    EXPECT_EQ(one->at(2).imageUrl(), u"https://a/h.jpg"_s);
    EXPECT_EQ(one->at(2).credit, u"Jo"_s);
    EXPECT_TRUE(one->at(3).isVideo());
    EXPECT_EQ(one->at(3).thumbUrl(), QString());
    EXPECT_EQ(one->at(3).imageUrl(), QString());

    // Answers that count as no answer at all.
    for (const char* bad : {R"({"title":"x"})", "garbage", R"([{"title":"A","date":20250301}])"})
        EXPECT_FALSE(readApodAnswer(bad).has_value()) << bad;
}

TEST_F(SpaceFeedsTest, PictureOfTheDayAsksWithTheKeySettingAndRetries) {
    service.serve("/planetary/apod",
                  FeedAnswer::json(R"([{"title":"Moon","date":"2025-01-01","url":"https://a/m.jpg"}])"));
    state::Container c;
    // This first read makes the request and leaves the answer in the container, where the panel
    // made later finds it.
    const QList<ApodItem> items = settledSpace(c, apodProvider);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(service.requestsWith("api_key", "test-key-123"), 1) << "the key comes from its setting";
    EXPECT_EQ(service.requestsWith("count", "12"), 1);

    // A failing service shows the message; "Try again" asks again and shows the answer.
    service.serve("/planetary/apod", FeedAnswer::failing(404));
    NasaState panel(&c);
    panel.retry();
    ASSERT_TRUE(waitUntil([&] { return panel.status() == u"empty"_s; }));
    // Two in all: one from settledSpace and one from retry. Making the panel over the answer
    // already held adds none, and the 404 is not asked again by itself.
    EXPECT_EQ(service.requests("/planetary/apod"), 2);
    service.serve("/planetary/apod",
                  FeedAnswer::json(R"([{"title":"Sun","date":"2025-01-02"},{"title":"Moon","date":"2025-01-01"}])"));
    panel.retry();
    ASSERT_TRUE(waitUntil([&] { return panel.status() == u"ready"_s; }));
    // Sun has the later date and becomes the hero, which leaves Moon as the single grid card.
    // Neither entry has a picture address, and that alone does not drop an entry.
    EXPECT_EQ(panel.hero().value(u"title"_s).toString(), u"Sun"_s);
    EXPECT_EQ(panel.gridCount(), 1);
}

TEST(SpaceEarth, ReadsFramesAndTheirTimeLabels) {
    const EpicSet epic = readEpicAnswer(spaceObject(R"({"frames":[
        {"image_url":"https://e/1.jpg","date":"2025-03-07 12:45:10"},
        {"image_url":"https://e/2.jpg"}, {"date":"2025-03-07"}, {"image_url":"","date":"x"}, 3,
        {"image_url":"https://e/3.jpg","date":"2025-13-07 12:45:10","caption":"c","lat":1}],"credit":""})"));
    // Of the six elements the first and the last survive. The last one's impossible month does not
    // count against it, since a date is needed as text and not as a valid time.
    ASSERT_EQ(epic.frames.size(), 2) << "a frame without its picture or date is dropped, the rest stay";
    EXPECT_EQ(epic.frames.at(0).prettyTime(), u"7 Mar, 12:45 UTC"_s);
    EXPECT_EQ(epic.frames.at(1).prettyTime(), u"2025-13-07 12:45:10"_s) << "no such month: as sent";
    EXPECT_EQ(epic.credit, u"NASA EPIC Team"_s);
    // Frames that are an object instead of a list give an empty set, not a failure the caller must
    // test for.
    EXPECT_EQ(readEpicAnswer(spaceObject(R"({"frames":{}})")).frames.size(), 0);

    const GoesSet twelve = readGoesAnswer(spaceObject(R"({"frames":[
        {"url":"https://g/1.jpg","ts":"20250661230"},{"url":"https://g/2.jpg","ts":20250661240},
        {"url":"https://g/3.jpg","ts":"1234567"},{"url":"https://g/4.jpg","ts":null},
        {"url":"https://g/5.jpg"},{"url":"https://g/6.jpg"},{"url":"https://g/7.jpg"},{"url":"https://g/8.jpg"},
        {"url":"https://g/9.jpg"},{"url":"https://g/10.jpg"},{"url":"https://g/11.jpg"},{"url":"https://g/12.jpg"},
        {"ts":"no picture"}],"credit":""})"));
    // Twelve elements have a picture address and the thirteenth has just a stamp. Unlike EPIC's, a
    // GOES frame without a usable time stays and merely lacks a label.
    ASSERT_EQ(twelve.frames.size(), 12);
    EXPECT_EQ(twelve.minutes, 120) << "no minutes: ten a frame";
    EXPECT_EQ(goesLoopHours(twelve.minutes), 2);
    EXPECT_EQ(twelve.credit, QString()) << "an empty credit is a credit";
    // The last four of the eleven characters are the time: 20250661230 ends in 1230, which reads
    // 12:30.
    EXPECT_EQ(twelve.frames.at(0).prettyTime(), u"12:30 UTC"_s);
    EXPECT_EQ(twelve.frames.at(1).prettyTime(), u"12:40 UTC"_s) << "a number stamp reads as its text";
    EXPECT_EQ(twelve.frames.at(2).prettyTime(), QString()) << "seven characters: no label";
    // Half hours go up: 90 minutes are 1.5 hours and read 2, 30 read 1 and 150 read 3. Rounding
    // halves to the even number would give 0 for 30 and 2 for 150.
    for (const auto& [minutes, hours] : std::vector<std::pair<int, int>>{{90, 2}, {30, 1}, {150, 3}, {0, 0}})
        EXPECT_EQ(goesLoopHours(minutes), hours) << minutes;
    // A whole number of minutes is taken as sent, even with no frames. The 4.5 on the next line is
    // not whole, so the ten-a-frame rule applies, and ten times no frames is 0.
    EXPECT_EQ(readGoesAnswer(spaceObject(R"({"frames":[],"minutes":45})")).minutes, 45);
    EXPECT_EQ(readGoesAnswer(spaceObject(R"({"frames":[],"minutes":4.5})")).minutes, 0);
}

TEST_F(SpaceFeedsTest, EarthLiveLoopsPausesAndSwitchesViews) {
    // The fake clock goes in before the panel is made, so the panel's loop moves when the test
    // advances it and not with real time.
    test::ScopedFakeClock clock;
    QString epicFrames;
    // Twenty frames a minute apart, from 12:10 to 12:29. Each picture's body holds its own number,
    // so a later check can tell exactly which frame is on show.
    for (int i = 0; i < 20; ++i) {
        epicFrames += (i ? u","_s : QString()) +
                      u"{\"image_url\":\"%1/frames/%2.jpg\",\"date\":\"2025-03-07 12:%3:00\"}"_s.arg(service.baseUrl())
                          .arg(i)
                          .arg(i + 10);
        service.serve("/frames/" + std::to_string(i) + ".jpg",
                      FeedAnswer{.body = "picture " + std::to_string(i), .contentType = "image/jpeg"});
    }
    service.serve("/api/nasa.php", FeedAnswer::json((u"{\"frames\":["_s + epicFrames + u"]}"_s).toStdString()));
    service.serve("/api/goes.php", FeedAnswer::json(R"({"frames":[{"url":"https://g/1.jpg","ts":"20250661230"},
        {"url":"https://g/2.jpg","ts":"20250661240"},{"url":"https://g/3.jpg","ts":"20250661250"}],"minutes":30})"));
    state::Container c;
    // GOES switched off, EPIC on: the first view has nothing, two Downs reach the deep-space loop.
    c.set(state::remoteSourcesProvider, state::RemoteSources{}.switched(u"goes"_s, false));
    EarthLiveState earth(&c);
    ASSERT_TRUE(waitUntil([&] { return earth.status() == u"empty"_s; }));
    // The switch was set before the panel was made, so not even a first request slips out.
    EXPECT_EQ(service.requests("/api/goes.php"), 0) << "a switched-off feed asks nothing";
    earth.nextView();
    earth.nextView();
    ASSERT_TRUE(waitUntil([&] { return earth.status() == u"ready"_s; }));
    EXPECT_EQ(earth.view(), int(EarthLiveState::deepSpace));
    EXPECT_EQ(earth.frameCount(), 16) << "only the newest 16";
    EXPECT_EQ(earth.position(), u"1 / 16"_s);
    // The pictures are the panel's own: held as they came, shown through its image provider.
    ASSERT_TRUE(waitUntil([&] { return earth.framesHeld() == 16; }));
    // Twenty less sixteen leaves out frames 0 to 3. Frame 3 is the one next to the cut, so an
    // error of one in the window would show here.
    EXPECT_EQ(service.requests("/frames/3.jpg"), 0) << "the older four are not fetched";
    EXPECT_TRUE(earth.frameUrl().startsWith(u"image://spaceframes/"_s));
    EXPECT_EQ(SpaceFrameStore::instance().get(earth.frameUrl().mid(20)), QByteArray("picture 4"));
    EXPECT_EQ(earth.tickPeriod(), EarthLiveState::kDeepSpaceMs);
    clock->advance(EarthLiveState::kDeepSpaceMs);
    EXPECT_EQ(earth.position(), u"2 / 16"_s);

    // Paused, the loop stands but Right still steps.
    earth.togglePause();
    // Three whole periods pass. A loop still running would have gone from 2 to 5.
    clock->advance(EarthLiveState::kDeepSpaceMs * 3);
    EXPECT_EQ(earth.position(), u"2 / 16"_s);
    earth.nextFrame();
    EXPECT_EQ(earth.position(), u"3 / 16"_s);

    // Changing the view un-pauses and starts from the first frame with the view's own pace.
    c.set(state::remoteSourcesProvider, state::RemoteSources{});
    // GOES is switched on again just before this step. Left off, the Pacific view would be empty
    // like the first one and the wait for ready would fail.
    earth.nextView();
    ASSERT_TRUE(waitUntil([&] { return earth.status() == u"ready"_s; }));
    EXPECT_FALSE(earth.paused());
    EXPECT_EQ(earth.view(), int(EarthLiveState::pacific));
    EXPECT_EQ(earth.position(), u"1 / 3"_s);
    EXPECT_EQ(earth.timeLabel(), u"12:30 UTC"_s);
    EXPECT_EQ(earth.tickPeriod(), EarthLiveState::kGoesMs);
    // The position goes 2, 3, 1, so the loop wraps to its first frame.
    clock->advance(EarthLiveState::kGoesMs * 3);
    EXPECT_EQ(earth.position(), u"1 / 3"_s) << "three steps round a loop of three";
}

TEST_F(SpaceFeedsTest, EarthLiveDropsOnlyItsOwnPicturesOnClose) {
    service.serve(
        "/api/goes.php",
        FeedAnswer::json((u"{\"frames\":[{\"url\":\"%1/g/1.jpg\"},{\"url\":\"%1/g/2.jpg\"}]}"_s.arg(service.baseUrl()))
                             .toStdString()));
    service.serve("/g/1.jpg", FeedAnswer{.body = "one", .contentType = "image/jpeg"});
    service.serve("/g/2.jpg", FeedAnswer{.body = "two", .contentType = "image/jpeg"});
    // Someone else's picture in the store stays.
    SpaceFrameStore::instance().put(u"other/1/0"_s, "kept");
    state::Container c;
    {
        // The inner block ends the panel's life before the counts below, because it is the panel's
        // destruction that clears its pictures.
        EarthLiveState earth(&c);
        ASSERT_TRUE(waitUntil([&] { return earth.framesHeld() == 2; }));
        // Two of the panel's pictures and the foreign one. The store is one instance shared by the
        // whole program, so this exact count also needs earlier tests to have left nothing behind.
        EXPECT_EQ(SpaceFrameStore::instance().count(), 3);
    }
    EXPECT_EQ(SpaceFrameStore::instance().count(), 1);
    EXPECT_EQ(SpaceFrameStore::instance().get(u"other/1/0"_s), QByteArray("kept"));
    // Removes the foreign picture by the first part of its key, so that later tests start with an
    // empty store.
    SpaceFrameStore::instance().dropOwner(u"other"_s);
}

TEST(SpaceSatellites, ReadsElementSetsAndLeavesOutTheBrokenOnes) {
    const SatSet set = readSatsAnswer(spaceObject(kSatsFeed));
    // Five entries went in. The one with garbage lines and the one with no lines at all drop out,
    // and the rest keep their order.
    ASSERT_EQ(set.sats.size(), 3) << "an element set that is no TLE drops only itself";
    EXPECT_EQ(set.sats.at(0).id, 25544);
    EXPECT_EQ(set.sats.at(0).kind, u"station"_s);
    EXPECT_EQ(set.sats.at(1).kind, u"earth"_s) << "a kind that is no text";
    EXPECT_EQ(set.sats.at(2).name, u"Short"_s) << "short lines are padded to 69 characters";
    // An id that is text reads as 0 and does not cost the satellite its place, so an id of 0
    // cannot tell two satellites apart.
    EXPECT_EQ(set.sats.at(2).id, 0);
    EXPECT_EQ(set.credit, u"CelesTrak"_s);
    EXPECT_TRUE(readSatsAnswer(spaceObject(R"({"sats":{}})")).sats.isEmpty());

    // A whole day of positions: the height of a low orbit, and 95 track samples.
    const TrackedSat& iss = set.sats.at(0);
    // The first set's epoch, 06176.82, is day 176 of 2006 at about 19:47 UTC. The time asked for
    // is the start of day 177, a little over four hours later.
    const auto p = iss.at(kSatDayMs);
    ASSERT_TRUE(p.has_value());
    // At 15.56 rounds a day the orbit lies roughly 400 km up. The bounds leave room for its
    // ellipse but catch a distance from the Earth's centre or a mix-up of metres and kilometres.
    EXPECT_GT(p->heightKm, 150);
    EXPECT_LT(p->heightKm, 600);
    // A round takes 1440 / 15.56, about 92.5 minutes, so 95 minutes of track cover slightly more
    // than one full round.
    EXPECT_EQ(iss.track(kSatDayMs).size(), 95);
}

TEST(SpaceSatellites, TrackCrossingTheMapEdgeIsTwoStrokesAndSpeedStaysSteady) {
    const SatSet set = readSatsAnswer(spaceObject(kSatsFeed));
    const TrackedSat& sat = set.sats.at(1);
    // Find a minute at which the satellite crosses the ±180° meridian.
    qint64 crossing = -1;
    // This satellite makes 14.35 rounds a day, about 100 minutes each. Two hundred minutes are
    // nearly two rounds, enough to meet the meridian.
    for (qint64 t = kSatDayMs; t < kSatDayMs + 200 * 60'000; t += 60'000) {
        const auto a = sat.at(t), b = sat.at(t + 60'000);
        // From 179° to -179° the plain difference is 358, though the satellite moved 2°. A real
        // minute of flight stays far below 180, so a larger difference can just mean the edge was
        // crossed.
        if (a && b && std::fabs(a->longitude - b->longitude) > 180) {
            crossing = t;
            break;
        }
    }
    ASSERT_GE(crossing, 0);
    // Starting half an hour before the crossing puts it well inside the 95-minute track, with
    // points on both sides to split.
    const auto runs = splitTrack(sat.track(crossing - 30 * 60'000));
    ASSERT_GE(runs.size(), 2) << "no line across the map";
    for (const auto& run : runs)
        for (int i = 1; i < run.size(); ++i) EXPECT_LE(std::fabs(run[i].longitude - run[i - 1].longitude), 180.0);

    std::vector<double> speeds;
    for (qint64 t = crossing - 60'000; t <= crossing + 120'000; t += 10'000)
        speeds.push_back(satSpeedKmh(sat, t).toDouble());
    const double first = speeds.front();
    EXPECT_GT(first, 20'000);
    // A speed worked out from the raw longitude difference would leap at the edge, far outside
    // these five percent.
    for (double s : speeds) EXPECT_NEAR(s, first, first * 0.05) << "steady across the meridian";
}

TEST(SpaceSatellites, MapWindowStaysInsideTheMap) {
    struct Case {
        double zoom, cx, cy, x0, y0, span;
    };
    // The span is 1 / zoom, and the window is centred and then pushed back inside 0 to 1. At zoom
    // 5 and latitude 80° the centre is 10 / 180 = 0.056, less half a span gives -0.044, so y0
    // becomes 0. At zoom 8 and centre 1 the start 0.9375 is pulled back to 1 - 0.125 = 0.875.
    for (const Case& k : std::vector<Case>{{1.0, 0.9, 0.1, 0.0, 0.0, 1.0},
                                           {5.0, 0.5, 0.5, 0.4, 0.4, 0.2},
                                           {5.0, 0.5, (90.0 - 80.0) / 180.0, 0.4, 0.0, 0.2},
                                           {8.0, 1.0, 1.0, 0.875, 0.875, 0.125}}) {
        const MapWindow w = mapWindow(k.zoom, k.cx, k.cy);
        EXPECT_NEAR(w.x0, k.x0, 1e-9) << k.zoom << " " << k.cx;
        EXPECT_NEAR(w.y0, k.y0, 1e-9) << k.zoom << " " << k.cy;
        EXPECT_NEAR(w.span, k.span, 1e-9);
    }
}

TEST_F(SpaceFeedsTest, SatellitesPanelStepsZoomsAndFollowsTheChosenSatellite) {
    // The clock starts on the element sets' own day. Positions worked out for a time years away
    // from the epochs would mean nothing.
    test::ScopedFakeClock clock(kSatDayMs);
    service.serve("/api/sats.php", FeedAnswer::json(kSatsFeed));
    state::Container c;
    SatellitesState panel(&c);
    ASSERT_TRUE(waitUntil([&] { return panel.status() == u"ready"_s; }));
    std::vector<QString> seen;
    // The position is noted before each step, so the fourth note shows the wrap. Four steps also
    // leave the second satellite chosen for the checks that follow.
    for (int i = 0; i < 4; ++i) {
        seen.push_back(panel.position());
        panel.next();
    }
    EXPECT_EQ(seen, (std::vector<QString>{u"1 / 3"_s, u"2 / 3"_s, u"3 / 3"_s, u"1 / 3"_s}));
    EXPECT_TRUE(panel.figures().contains(u" km · "_s));
    EXPECT_TRUE(panel.figures().endsWith(u" km/h"_s));

    // Already at the lowest step, so zooming out stays at index 0. The five steps in go past the
    // top in the same way and stop at 8.
    panel.zoomBy(-1);
    EXPECT_EQ(panel.zoomIndex(), 0);
    for (int i = 0; i < 5; ++i) panel.zoomBy(1);
    EXPECT_EQ(panel.zoom(), 8.0);
    // The map centre follows the chosen satellite as time goes on.
    const double before = panel.centreX();
    // In one minute the satellite flies about 3.6° of its round, which shifts the centre clearly.
    clock->advance(60'000);
    EXPECT_NE(panel.centreX(), before);
    for (int i = 0; i < 4; ++i) panel.zoomBy(-1);
    EXPECT_EQ(panel.centreX(), 0.5) << "back at the whole map";

    // "sats" off: no request, the same notice as a failure.
    c.set(state::remoteSourcesProvider, state::RemoteSources{}.switched(u"sats"_s, false));
    // The living panel follows the switch by itself, without a retry. The count below is still the
    // one request from the start.
    ASSERT_TRUE(waitUntil([&] { return panel.status() == u"empty"_s; }));
    EXPECT_EQ(service.requests("/api/sats.php"), 1);
}

TEST_F(SpaceFeedsTest, WorldWatchReadsEventsAndRefusesAWrongShape) {
    const auto set = readWatchAnswer(spaceObject(R"({"events":[
        {"kind":"quake","lat":35.1,"lon":139.2,"title":"M6.1","label":"6.1","tsunami":true},
        {"lat":"10","lon":5}, {"lat":1,"lon":2,"tsunami":"true","title":7}, 4],
        "space":[{"kp":5.33,"storm":true}],"notice":"Updated","credit":"USGS"})"));
    ASSERT_TRUE(set.has_value());
    // The first and third events stay. The third has wrong types for its tsunami flag and its
    // title, and those fall back to defaults without costing the event.
    ASSERT_EQ(set->events.size(), 2) << "a text latitude drops only that event";
    EXPECT_TRUE(set->events.at(0).tsunami);
    EXPECT_FALSE(set->events.at(1).tsunami) << "only the JSON true";
    EXPECT_EQ(set->events.at(1).kind, u"event"_s);
    EXPECT_EQ(set->events.at(1).title, QString());
    ASSERT_TRUE(set->space.has_value());
    // A wrong container refuses the whole document, for the events as for the space part. A wrong
    // element inside a proper list just leaves that part out, as the last of these checks shows.
    EXPECT_FALSE(readWatchAnswer(spaceObject(R"({"events":{}})")).has_value());
    EXPECT_FALSE(readWatchAnswer(spaceObject(R"({"events":[],"space":{}})")).has_value());
    EXPECT_FALSE(readWatchAnswer(spaceObject(R"({"events":[],"space":[3]})"))->space.has_value());

    test::ScopedFakeClock clock;
    service.serve("/api/worldwatch.php", FeedAnswer::json(R"({"events":[{"lat":1,"lon":1},{"lat":2,"lon":2},
        {"lat":80,"lon":-170}],"space":[{"kp":7,"storm":true}]})"));
    WorldWatchState watch;
    ASSERT_TRUE(waitUntil([&] { return watch.status() == u"ready"_s; }));
    EXPECT_EQ(watch.position(), u"1 / 3"_s);
    EXPECT_TRUE(watch.storm());
    EXPECT_TRUE(watch.kp().contains(u"7"_s));
    EXPECT_EQ(watch.kindKey(), u"ww_kind_event"_s);
    // One highlight period moves on by exactly one event.
    clock->advance(WorldWatchState::kHighlightMs);
    EXPECT_EQ(watch.position(), u"2 / 3"_s);
    watch.step();
    EXPECT_EQ(watch.position(), u"3 / 3"_s) << "Right moves at once";
    for (int i = 0; i < 5; ++i) watch.zoomBy(1);
    EXPECT_EQ(watch.zoom(), 5.0);
    EXPECT_NEAR(watch.window().y0, 0.0, 1e-9) << "an event at 80° keeps the window's top on the map's";
    // An event at 179° seen at 3× while the highlight sits at -170° is far right of the view.
    watch.zoomBy(-1);
    const MapWindow w = watch.window();
    // At 3× the highlight at -170° has its centre at 10 / 360 = 0.028, so the window is held at 0
    // with a span of 1/3. Longitude 179° lies at 359 / 360 = 0.997, which comes to about 2992 on a
    // width of 1000.
    EXPECT_GT(w.toX(179.0, 1000), 1000 + 30);
    clock->advance(WorldWatchState::kHighlightMs);
    EXPECT_EQ(watch.position(), u"1 / 3"_s);

    // A document whose events are no list shows the notice.
    service.serve("/api/worldwatch.php", FeedAnswer::json(R"({"events":{"lat":1,"lon":1}})"));
    // A new state is needed, since the first one has already taken the good answer.
    WorldWatchState broken;
    ASSERT_TRUE(waitUntil([&] { return broken.status() == u"empty"_s; }));
}

TEST_F(SpaceFeedsTest, HubOffersItsEntriesAndMakesAFreshPanelForEach) {
    // The live views only where YouTube plays inside the program, on a device with memory to spare.
    EXPECT_EQ(spaceSectionsFor(false, true, true).size(), 5);
    // Starting from the full set of five, turning any one of the three conditions the wrong way
    // removes the live entry and leaves the other four.
    EXPECT_EQ(spaceSectionsFor(true, true, true).size(), 4);
    EXPECT_EQ(spaceSectionsFor(false, false, true).size(), 4);
    EXPECT_FALSE(spaceSectionsFor(false, true, false).contains(SpaceSection::live));
    EXPECT_EQ(spaceSectionsFor(false, true, true).at(3), SpaceSection::live);

    state::Container c;
    SpaceHubState hub(&c, spaceSectionsFor(false, true, false));
    EXPECT_EQ(hub.chosenEntry(), u"earth"_s);
    ASSERT_NE(hub.earth(), nullptr);
    // A QPointer turns null when its object is destroyed, so it can show the old panel's end
    // without touching freed memory.
    QPointer<EarthLiveState> earth = hub.earth();
    hub.select(1);
    EXPECT_EQ(hub.chosenEntry(), u"sats"_s);
    // The hub lets go of the old panel at once, although the object itself still waits for its
    // deferred delete.
    EXPECT_EQ(hub.earth(), nullptr);
    ASSERT_NE(hub.satellites(), nullptr);
    // No event loop runs here, so the pending deferred deletes have to be delivered by hand before
    // the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(earth.isNull()) << "the previous panel goes with its timers";
    hub.select(9);
    EXPECT_EQ(hub.chosenEntry(), u"earth"_s) << "an entry not offered is the first";
    ASSERT_NE(hub.earth(), nullptr);
    EXPECT_NE(hub.earth(), earth.data());
}

TEST_F(SpaceFeedsTest, MapDrawsTheTrackInStrokesAndLeavesOutWhatIsOffTheWindow) {
    test::ScopedFakeClock clock(kSatDayMs);
    service.serve("/api/sats.php", FeedAnswer::json(kSatsFeed));
    state::Container c;
    SatellitesState sats(&c);
    ASSERT_TRUE(waitUntil([&] { return sats.status() == u"ready"_s; }));
    // The map holds a pointer to the panel state. Declared after it, the map is destroyed first.
    SpaceMapItem map;
    map.setSize(QSizeF(1000, 500));
    map.setSatellites(&sats);
    QImage canvas(1000, 500, QImage::Format_ARGB32);
    // The painter lives just for the call, so it has finished with the canvas before the next
    // paint begins. The dot and stroke counts are read after each paint.
    auto paintOnce = [&] {
        QPainter painter(&canvas);
        map.paint(&painter);
    };
    // The whole map: every satellite with a point is drawn; 95 minutes of a low orbit cross the
    // map's edge at least once, so the track is more than one stroke.
    paintOnce();
    EXPECT_EQ(map.drawnDots(), 3);
    int crossings = 0;
    const auto& track = sats.track();
    for (int i = 1; i < track.size(); ++i) crossings += std::fabs(track[i].longitude - track[i - 1].longitude) > 180;
    // Every jump of more than 180° cuts the line once, so one crossing makes two strokes and none
    // makes one.
    EXPECT_EQ(map.trackStrokes(), crossings + 1);
    // At 8× around the chosen satellite, the others (far away across the map) are not drawn.
    for (int i = 0; i < 4; ++i) sats.zoomBy(1);
    // At 8× the window shows 45° of longitude by 22.5° of latitude. The clock stands still, so
    // whether the others fall outside it does not change from run to run.
    paintOnce();
    EXPECT_GE(map.drawnDots(), 1);
    EXPECT_LT(map.drawnDots(), 3);
}

TEST(SpaceLiveViews, ReadsViewsMemberByMemberAndAnAnswerWithoutIdsIsNone) {
    struct Case {
        const char* json;
        QList<LiveView> views; // empty: no answer
    };
    // A label that is missing or is no text becomes "Live". The id ../../x?a=b is eleven
    // characters long like the good ones, so length alone does not decide; 12345678901 has the
    // length too but is a number.
    const QList<Case> cases{
        {R"({"views":[{"id":"abcdefghijk","label":"Moon"},{"id":"bcdefghijkl"},{"id":"cdefghijklm","label":4}]})",
         {{u"abcdefghijk"_s, u"Moon"_s}, {u"bcdefghijkl"_s, u"Live"_s}, {u"cdefghijklm"_s, u"Live"_s}}},
        // Elements that are no object or lack a usable id drop only themselves.
        {R"({"views":["x",7,{"label":"No id"},{"id":""},{"id":12345678901},{"id":"../../x?a=b"},
            {"id":"abcdefghijk","label":"Kept"}]})",
         {{u"abcdefghijk"_s, u"Kept"_s}}},
        {R"({"views":[{"label":"A"},{"id":null,"label":"B"},{"id":""}]})", {}},
        {R"({"views":[]})", {}},
        {R"({"views":{"id":"abcdefghijk"}})", {}},
        {R"({"list":[{"id":"abcdefghijk"}]})", {}},
    };
    for (const Case& c : cases) {
        // Names the row's JSON in any failure, since all rows share the same checks.
        SCOPED_TRACE(c.json);
        const auto views = readLiveViews(spaceObject(c.json));
        if (c.views.isEmpty()) {
            EXPECT_FALSE(views.has_value());
        } else {
            ASSERT_TRUE(views.has_value());
            EXPECT_EQ(*views, c.views);
        }
    }
    // The built-in views are pinned to the letter, so a change to an id or label there must be
    // made here as well.
    const QList<LiveView> builtIn = builtInLiveViews();
    ASSERT_EQ(builtIn.size(), 2);
    EXPECT_EQ(builtIn.at(0), (LiveView{u"fO9e9jnhYK8"_s, u"Earth · Live 4K from orbit"_s}));
    EXPECT_EQ(builtIn.at(1), (LiveView{u"awQzjn72bI0"_s, u"ISS · Station cameras"_s}));
}

TEST_F(SpaceFeedsTest, LiveViewsAreAskedOfTheServiceAndAFailureIsNoAnswer) {
    service.serve("/api/spacelive.php", FeedAnswer::json(R"({"views":[{"id":"abcdefghijk","label":"Moon"}]})"));
    const auto views = test::await(fetchLiveViews());
    ASSERT_TRUE(views.has_value());
    EXPECT_EQ(*views, (QList<LiveView>{{u"abcdefghijk"_s, u"Moon"_s}}));
    // The service keeps what it was asked, so the path and the headers can be checked after the
    // answer is in.
    const auto asked = service.recorded();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().path, "/api/spacelive.php");
    EXPECT_EQ(asked.back().header("user-agent"), "TarvoTVPro/1.0");

    // Four ways to fail: an error status, valid JSON whose root is a list, bytes that are no
    // proper answer, and a document without a usable id. Each gives no value, and the built-in
    // views are not put in their place here.
    for (FeedAnswer failing : {FeedAnswer::failing(503), FeedAnswer{.body = "[1,2]"}, FeedAnswer{.garbage = true},
                               FeedAnswer::json(R"({"views":[{"label":"no id"}]})")}) {
        // Serving the same path again replaces the earlier answer, so each round meets its own
        // failure.
        service.serve("/api/spacelive.php", failing);
        EXPECT_FALSE(test::await(fetchLiveViews()).has_value()) << failing.body;
    }
}
