// The live cameras' page against the loopback feeds: one rail per city in the cities' order with
// only its live streams, the first 20 and "View all N" above 20, a city whose cameras failed or
// hold only stills has no rail (and is asked again when the page opens again), the cameras'
// switch off leaves no rails, other categories ask for no cameras; a camera plays with every
// playable camera of its list as related clips.
#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "features/free_hub/HubPages.h"
#include "state/cams/CityCams.h"
#include "state/hub/HubFeed.h"
#include "state/vod/RemoteSources.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::features::free_hub::HubCamGroupState;
using tarvo::features::free_hub::HubCamRailRow;
using tarvo::features::free_hub::HubCamRow;
using tarvo::features::free_hub::HubCategoryState;
using tarvo::test::FakeFeedService;
using tarvo::test::FeedAnswer;
using tarvo::test::waitUntil;

namespace {

using Played = std::optional<std::pair<state::ArchiveClip, QList<state::ArchiveClip>>>;

class HubCamRails : public ::testing::Test {
protected:
    void SetUp() override {
        state::resetHubFailures();
        feeds::setFeedBaseUrlOverride(feeds.baseUrl());
        feeds.serveHub({{.slug = "live_cams", .collections = {{.id = 3, .title = "Beaches", .total = 6}}},
                        {.slug = "comedy", .collections = {{.id = 4, .title = "Stand-up", .total = 6}}}},
                       R"({"categories":[]})");
        // City 0 mixes stills among its 25 streams; city 2 has stills only; 3 and 4 fail; 5 holds
        // exactly 20 streams.
        feeds.serveCams({{.id = "london", .name = "London", .live = 25, .stills = 6, .credit = "TfL"},
                         {.id = "harbours", .name = "Harbours", .live = 4},
                         {.id = "ski", .name = "Ski slopes", .stills = 5},
                         {.id = "broken", .name = "Broken", .live = 3},
                         {.id = "garbled", .name = "Garbled", .live = 3},
                         {.id = "twenty", .name = "Twenty", .live = 20, .stills = 1}});
        feeds.serve("/api/cams.php?city=broken", FeedAnswer::failing(500));
        feeds.serve("/api/cams.php?city=garbled", FeedAnswer{.garbage = true});
    }
    void TearDown() override {
        feeds::setFeedBaseUrlOverride(QString());
        state::resetHubFailures();
    }
    // Clips are recorded instead of played.
    void recordClips(state::Container& c) {
        c.overrideValue(state::openArchivePlayerProvider,
                        state::OpenArchivePlayer(
                            [this](state::ArchiveClip clip, QList<state::ArchiveClip> related) -> QCoro::Task<> {
                                played.emplace(std::move(clip), std::move(related));
                                co_return;
                            }));
    }
    static const std::vector<HubCamRailRow>& rails(HubCategoryState& page) {
        return static_cast<state::RowListModel<HubCamRailRow>*>(page.camRails())->rows();
    }
    static QStringList railIds(HubCategoryState& page) {
        QStringList ids;
        for (const auto& r : rails(page)) ids << r.cityId;
        return ids;
    }
    static QStringList titles(QObject* cams) {
        QStringList out;
        for (const auto& r : static_cast<state::RowListModel<HubCamRow>*>(cams)->rows()) out << r.title;
        return out;
    }
    static QStringList ids(const QList<state::ArchiveClip>& clips) {
        QStringList out;
        for (const auto& c : clips) out << c.id;
        return out;
    }
    static QStringList liveIds(int city, int n) {
        QStringList out;
        for (int i = 0; i < n; ++i) out << QString::fromStdString(FakeFeedService::camId(city, i));
        return out;
    }
    [[nodiscard]] bool everyCityAsked() const {
        for (const char* city : {"london", "harbours", "ski", "broken", "garbled", "twenty"})
            if (feeds.requestsWith("city", city) < 1) return false;
        return true;
    }

    test::ScopedFakeClock clock;
    FakeFeedService feeds;
    Played played;
};

QStringList numbered(const QString& prefix, int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i) out << prefix + QString::number(i);
    return out;
}

} // namespace

TEST_F(HubCamRails, OneRailPerCityWithItsLiveStreamsTheFirstTwentyAndViewAllAboveTwenty) {
    state::Container cells;
    recordClips(cells);
    HubCategoryState page(&cells, state::HubCat::of(state::HubCategory::liveCams));
    ASSERT_TRUE(waitUntil([&] { return everyCityAsked() && rails(page).size() == 3; }))
        << railIds(page).join(u',').toStdString();
    // Stills, a failed answer and a garbled one leave no rail; the others keep the cities' order.
    EXPECT_EQ(railIds(page), (QStringList{u"london"_s, u"harbours"_s, u"twenty"_s}));
    EXPECT_EQ(page.collections()->rowCount(), 1) << "the collections still show";
    EXPECT_EQ(page.status(), QString());

    const HubCamRailRow& london = rails(page).at(0);
    EXPECT_EQ(london.name, u"London"_s);
    EXPECT_EQ(london.credit, u"TfL"_s);
    EXPECT_EQ(london.viewAll, u"View all 25"_s) << "the number of playable cameras, stills left out";
    EXPECT_EQ(titles(london.cams), numbered(u"Live "_s, 20)) << "live streams only, in answer order";
    EXPECT_EQ(rails(page).at(1).viewAll, QString());
    EXPECT_EQ(titles(rails(page).at(1).cams).size(), 4);
    EXPECT_EQ(rails(page).at(2).viewAll, QString()) << "exactly 20 need no View all";
    EXPECT_EQ(titles(rails(page).at(2).cams).size(), 20);

    // A card plays its camera with every playable camera of the city, itself included.
    page.playCam(u"london"_s, 3);
    ASSERT_TRUE(waitUntil([&] { return played.has_value(); }));
    EXPECT_EQ(played->first.id, QString::fromStdString(FakeFeedService::camId(0, 3)));
    EXPECT_EQ(played->first.title, u"Live 4"_s);
    EXPECT_EQ(ids(played->second), liveIds(0, 25));
    played.reset();
    page.playCam(u"ski"_s, 0);
    page.playCam(u"london"_s, 25);
    EXPECT_FALSE(waitUntil([&] { return played.has_value(); }, 300)) << "no such camera: nothing plays";

    // The group page holds all 25, and any of them plays with the 25.
    HubCamGroupState group(&cells, u"London"_s, page.playableCams(u"london"_s));
    EXPECT_EQ(group.countText(), u"25"_s);
    EXPECT_EQ(titles(group.cams()), numbered(u"Live "_s, 25));
    group.play(24);
    ASSERT_TRUE(waitUntil([&] { return played.has_value(); }));
    EXPECT_EQ(played->first.id, QString::fromStdString(FakeFeedService::camId(0, 24)));
    EXPECT_EQ(ids(played->second), liveIds(0, 25));
}

TEST_F(HubCamRails, AFailedCityComesBackOnTheNextVisitAndOnlyTheLiveCamerasPageAsksForCameras) {
    state::Container cells;
    {
        // Another category watches no cameras at all.
        HubCategoryState comedy(&cells, state::HubCat::of(state::HubCategory::comedy));
        ASSERT_TRUE(waitUntil([&] { return comedy.collections()->rowCount() == 1; }));
        EXPECT_EQ(comedy.camRails()->rowCount(), 0);
        EXPECT_EQ(feeds.requests("/api/cams.php"), 0);
    }
    {
        HubCategoryState page(&cells, state::HubCat::of(state::HubCategory::liveCams));
        ASSERT_TRUE(waitUntil([&] { return everyCityAsked() && rails(page).size() == 3; }));
    }
    // The failed city answers now: the page opened again asks for it (and for the other failed
    // one) and shows its rail; full sets are kept.
    feeds.serve("/api/cams.php?city=broken",
                FeedAnswer::json(R"({"cams":[{"id":"brokenOK001","image":")" + feeds.baseUrl().toStdString() +
                                 R"(/cam/1.jpg","name":"Back up","kind":"youtube"}]})"));
    HubCategoryState again(&cells, state::HubCat::of(state::HubCategory::liveCams));
    // The second failed city's answer may still be on its way when the first one's rail shows.
    ASSERT_TRUE(waitUntil([&] { return rails(again).size() == 4 && feeds.requestsWith("city", "garbled") == 2; }))
        << railIds(again).join(u',').toStdString();
    EXPECT_EQ(railIds(again), (QStringList{u"london"_s, u"harbours"_s, u"broken"_s, u"twenty"_s}));
    EXPECT_EQ(titles(rails(again).at(2).cams), QStringList{u"Back up"_s});
    EXPECT_EQ(feeds.requestsWith("city", "broken"), 2);
    EXPECT_EQ(feeds.requestsWith("city", "garbled"), 2) << "a failure is an empty set, asked for again";
    EXPECT_EQ(feeds.requestsWith("city", "ski"), 1) << "stills are no rail but a full set, kept";
    EXPECT_EQ(feeds.requestsWith("city", "london"), 1) << "a full set is kept for its lifetime";
    EXPECT_EQ(feeds.requests("/api/cams.php"), 1 + 6 + 2) << "the list once, each city, the two failed ones again";
}

TEST_F(HubCamRails, CitiesWithoutCollectionsShowRailsThenComingSoonAndTheSwitchOffShowsNone) {
    feeds.serve("/api/hub.php?category=live_cams",
                FeedAnswer::json(R"({"categories":[{"slug":"live_cams","collections":[]}]})"));
    {
        state::Container cells;
        HubCategoryState page(&cells, state::HubCat::of(state::HubCategory::liveCams));
        ASSERT_TRUE(waitUntil([&] { return page.status() == u"empty"_s && rails(page).size() == 3; }));
        EXPECT_EQ(page.statusTitle(), u"Coming soon"_s);
    }
    feeds.resetCounts();
    state::Container cells;
    cells.set(state::remoteSourcesProvider, state::RemoteSources{}.switched(u"cams"_s, false));
    HubCategoryState page(&cells, state::HubCat::of(state::HubCategory::liveCams));
    ASSERT_TRUE(waitUntil([&] { return page.status() == u"empty"_s; }));
    EXPECT_FALSE(waitUntil([&] { return page.camRails()->rowCount() > 0; }, 300));
    EXPECT_EQ(feeds.requests("/api/cams.php"), 0) << "switched off: no camera is asked for";
}
