// The Free Hub's catalogue against the local feeds: the merge of the service's categories into
// the built-in ones, the self-retrying cells and their back-off, and the 50-item pager.
#include "state/hub/HubFeed.h"

#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace tarvo;
using namespace tarvo::state;
using tarvo::test::await;
using tarvo::test::FakeFeedService;
using tarvo::test::FeedAnswer;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

class HubCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        resetHubFailures();
        feeds::setFeedBaseUrlOverride(feeds.baseUrl());
    }
    void TearDown() override {
        feeds::setFeedBaseUrlOverride(QString());
        resetHubFailures();
    }
    // Reads the categories cell until a build has ended.
    QList<HubCat> settledCategories(Container& c) {
        auto& cell = c.cell(hubCategoriesProvider);
        EXPECT_TRUE(waitUntil([&] { return cell.get().hasData(); }));
        return cell.get().value() ? *cell.get().value() : QList<HubCat>{};
    }

    FakeFeedService feeds;
};

} // namespace

TEST(HubCatalogueReaders, MergeRenamesBuiltInsAddsServiceOnlyOnesAndNeverDoublesAHub) {
    const QList<HubCat> merged = mergeHubCategories(object(R"({"categories":[
        {"slug":"crime","title":"True Crime","group":"Discover","videos":12345,"tint":"000000"},
        {"slug":"news","title":"Headlines","blurb":"other","videos":3},
        {"slug":"kids","blurb":"Cartoons","icon":"rocket","videos":7.9,"group":" Family "},
        {"slug":"kids","title":"Kids again","videos":9},
        {"title":"no slug"}, 5, "text"]})"));
    ASSERT_EQ(merged.size(), 9) << "eight built-ins and one service-only category";
    const HubCat& crime = merged.at(6);
    const HubCat builtInCrime = HubCat::of(HubCategory::crime);
    EXPECT_EQ(crime.title, u"True Crime"_s);
    EXPECT_EQ(crime.group, u"Discover"_s);
    EXPECT_EQ(crime.videos, 12345);
    EXPECT_EQ(crime.blurb, builtInCrime.blurb) << "the built-in keeps its blurb, icon, tint and images";
    EXPECT_EQ(crime.tint, builtInCrime.tint);
    EXPECT_EQ(crime.banner, u"assets/hub/banner_crime.webp"_s);
    EXPECT_EQ(crime.builtIn, HubCategory::crime);

    const HubCat& news = merged.at(1);
    EXPECT_EQ(news.builtIn, HubCategory::news) << "the service's news stays the built-in, routed to its own hub";
    EXPECT_EQ(news.title, u"Headlines"_s);
    EXPECT_EQ(news.group, u"Featured Hubs"_s) << "the default group of the four featured hubs";
    EXPECT_EQ(merged.at(0).videos, 0) << "live cams was not in the answer";
    EXPECT_EQ(merged.at(4).group, std::nullopt) << "comedy has no default group";

    const HubCat& kids = merged.at(8);
    EXPECT_EQ(kids.slug, u"kids"_s);
    EXPECT_EQ(kids.title, u"kids"_s) << "a service-only category without a title is titled by its slug";
    EXPECT_EQ(kids.icon, u"widgets"_s);
    EXPECT_EQ(kids.tint, QColor(0x3B, 0x82, 0xF6));
    EXPECT_EQ(kids.videos, 7) << "the first object's fields stay";
    EXPECT_EQ(kids.group, u"Family"_s);
    EXPECT_EQ(kids.card, u"assets/hub/card_kids.webp"_s);
    EXPECT_EQ(kids.builtIn, std::nullopt);

    EXPECT_THROW((void)mergeHubCategories(object(R"({"categories":[{"slug":"x","videos":"many"}]})")), std::exception)
        << "a value of the wrong type fails the whole answer";
}

TEST(HubCatalogueReaders, TintsIconsAndItems) {
    const QColor blue(0x3B, 0x82, 0xF6);
    const std::vector<std::pair<QString, QColor>> tints{{u"#e5484d"_s, QColor(0xE5, 0x48, 0x4D)},
                                                        {u"E5484D"_s, QColor(0xE5, 0x48, 0x4D)},
                                                        {u" ##e5484D "_s, QColor(0xE5, 0x48, 0x4D)},
                                                        {u"#fff"_s, blue},
                                                        {u"zzzzzz"_s, blue},
                                                        {u""_s, blue}};
    for (const auto& [text, colour] : tints) EXPECT_EQ(hubTint(text), colour) << text.toStdString();
    EXPECT_EQ(hubIconFor(u"videocam"_s), u"videocam"_s);
    EXPECT_EQ(hubIconFor(u"favorite"_s), u"favorite_border"_s);
    EXPECT_EQ(hubIconFor(u"nope"_s), u"widgets"_s);

    const HubItem item = HubItem::fromJson(
        object(R"({"id":"dQw4w9WgXcQ","title":"T","thumb":"javascript:alert","duration":5430.7})"));
    EXPECT_EQ(item.id, u"dQw4w9WgXcQ"_s);
    EXPECT_EQ(item.thumbnail, QString()) << "only http and https images reach a view";
    EXPECT_EQ(item.durationLabel(), u"1h 30m"_s);
    EXPECT_EQ(HubItem::fromJson(object(R"({"id":"../../x?a=1"})")).id, QString())
        << "an id that is not a video id never reaches an address";
    EXPECT_EQ(HubItem::fromJson(object(R"({"thumb":"https://i.example/x.jpg"})")).thumbnail,
              u"https://i.example/x.jpg"_s);
    EXPECT_THROW((void)HubCollection::fromJson(object(R"({"id":"12","title":"x"})")), std::exception);
}

TEST_F(HubCatalogue, TheServiceAnswerIsMergedAndAFailureGivesTheBuiltIns) {
    feeds.serve("/api/hub.php?categories=1",
                FeedAnswer::json(R"({"categories":[{"slug":"comedy","group":"Entertainment","videos":40},)"
                                 R"({"slug":"sports","title":"Sport"},{"slug":"cooking","title":"Cooking"}]})"));
    {
        Container c;
        const QList<HubCat> cats = settledCategories(c);
        ASSERT_EQ(cats.size(), 9);
        EXPECT_EQ(cats.at(4).group, u"Entertainment"_s);
        EXPECT_EQ(cats.at(2).title, u"Sport"_s);
        EXPECT_EQ(cats.at(8).slug, u"cooking"_s);
        EXPECT_EQ(hubFailureCount(u"categories"_s), 0);
    }
    const auto recorded = feeds.recorded();
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.front().header("user-agent").find("TarvoTV"), std::string::npos)
        << "the catalogue's requests carry no user agent of ours";

    for (const FeedAnswer& broken : {FeedAnswer::failing(503), FeedAnswer{.garbage = true},
                                     FeedAnswer::json(R"({"categories":[{"slug":"x","title":7}]})")}) {
        feeds.serve("/api/hub.php?categories=1", broken);
        resetHubFailures();
        Container c;
        const QList<HubCat> cats = settledCategories(c);
        EXPECT_EQ(cats, builtInHubCats()) << "the eight built-ins, without groups";
        EXPECT_EQ(hubFailureCount(u"categories"_s), 1);
    }
}

TEST_F(HubCatalogue, AFailedCellAsksAgainAfterThirtySecondsDoublingToTenMinutes) {
    test::ScopedFakeClock clock;
    feeds.serve("/api/hub.php", FeedAnswer::failing(500));
    Container c;
    auto& cell = c.cell(hubFeaturedProvider);
    auto requests = [&] { return feeds.requests("/api/hub.php"); };
    ASSERT_TRUE(waitUntil([&] { return cell.get().hasError(); }));
    ASSERT_EQ(requests(), 1);
    const std::vector<qint64> waits{30, 60, 120, 240, 480, 600, 600};
    for (std::size_t i = 0; i < waits.size(); ++i) {
        const int before = requests();
        clock->advance(waits[i] * 1000 - 1);
        EXPECT_TRUE(cell.get().hasError()) << "not asked again before " << waits[i] << " s";
        clock->advance(1);
        ASSERT_TRUE(waitUntil([&] { return cell.get().hasError() && requests() == before + 1; }))
            << i << " requests " << requests() << " status " << int(cell.get().status) << " builds "
            << cell.buildCount();
        EXPECT_EQ(hubFailureCount(u"featured"_s), int(i) + 2);
    }
    // A success in between starts the count again at 30 s.
    feeds.serve("/api/hub.php", FeedAnswer::json(R"({"featured":[{"id":4,"category":"comedy","title":"Laughs"}]})"));
    clock->advance(600'000);
    ASSERT_TRUE(waitUntil([&] { return cell.get().hasData(); }));
    EXPECT_EQ(cell.get().value()->size(), 1);
    EXPECT_EQ(hubFailureCount(u"featured"_s), 0);
    EXPECT_EQ(hubRetryDelayMs(0), 30'000);
    EXPECT_EQ(hubRetryDelayMs(5), 480'000);
    EXPECT_EQ(hubRetryDelayMs(60), 600'000);
}

TEST_F(HubCatalogue, AWrongTypedCollectionIdFailsOnlyThatCategory) {
    test::ScopedFakeClock clock;
    feeds.serve("/api/hub.php?category=crime",
                FeedAnswer::json(R"({"categories":[{"collections":[{"id":1,"items":[]},{"id":"2"}]}]})"));
    feeds.serve("/api/hub.php?category=ufo",
                FeedAnswer::json(R"({"categories":[{"collections":[{"id":3.5,"title":"Sightings","count":60,)"
                                 R"("items":[{"id":"abcdefghijk","title":"One"},7]}]}]})"));
    feeds.serve("/api/hub.php?category=kids", FeedAnswer::json(R"({"categories":[]})"));
    Container c;
    auto& crime = c.cell(hubCategoryProvider, u"crime"_s);
    auto& ufo = c.cell(hubCategoryProvider, u"ufo"_s);
    auto& kids = c.cell(hubCategoryProvider, u"kids"_s);
    ASSERT_TRUE(waitUntil([&] { return crime.get().hasError() && ufo.get().hasData() && kids.get().hasData(); }));
    EXPECT_EQ(hubFailureCount(u"category:crime"_s), 1);
    EXPECT_EQ(hubFailureCount(u"category:ufo"_s), 0);
    const HubCollection& sightings = ufo.get().value()->at(0);
    EXPECT_EQ(sightings.id, u"3"_s);
    EXPECT_EQ(sightings.count, 60);
    EXPECT_EQ(sightings.items.size(), 1) << "an element that is not an object is skipped";
    EXPECT_TRUE(kids.get().value()->isEmpty()) << "an empty categories list is no error";

    // The retry turns the failure into the collections without anyone asking.
    feeds.serve("/api/hub.php?category=crime", FeedAnswer::json(R"({"categories":[{"collections":[{"id":1}]}]})"));
    clock->advance(30'000);
    ASSERT_TRUE(waitUntil([&] { return crime.get().hasData(); }));
    EXPECT_EQ(crime.get().value()->size(), 1);
}

TEST_F(HubCatalogue, SlugsAndIdsArePercentEncodedIntoTheAddress) {
    feeds.serve("/api/hub.php", FeedAnswer::json(R"({"categories":[]})"));
    Container c;
    auto& odd = c.cell(hubCategoryProvider, u"a&collection=1#x y/z"_s);
    ASSERT_TRUE(waitUntil([&] { return !odd.get().isLoading(); }));
    const auto recorded = feeds.recorded();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded.front().query, "category=a%26collection%3D1%23x%20y%2Fz");
    EXPECT_EQ(recorded.front().param("category"), "a&collection=1#x y/z");
    EXPECT_EQ(recorded.front().param("collection"), "");
}

TEST_F(HubCatalogue, TheCollectionPagerAsksFiftyAtATimeUntilAShortPage) {
    feeds.serveHub({{.slug = "comedy",
                     .collections = {{.id = 100, .title = "Hundred", .total = 100},
                                     {.id = 99, .title = "Ninety-nine", .total = 99}}}},
                   R"({"categories":[]})");
    Container c;
    for (const auto& [id, requestsToDone] : std::vector<std::pair<QString, int>>{{u"100"_s, 3}, {u"99"_s, 2}}) {
        auto& cell = c.cell(hubCollectionProvider, id);
        HubCollectionNotifier& pager = cell.get();
        const std::string key = id.toStdString();
        for (int asked = 1; asked <= requestsToDone; ++asked) {
            ASSERT_TRUE(waitUntil([&] {
                return !pager.page().loading && feeds.requestsWith("collection", key) == asked;
            })) << key
                << " page " << asked;
            if (asked < requestsToDone) {
                EXPECT_FALSE(pager.page().done);
                await(pager.loadMore());
            }
        }
        EXPECT_TRUE(pager.page().done) << key;
        EXPECT_EQ(pager.page().items.size(), id.toInt());
        EXPECT_EQ(pager.page().items.back().id,
                  QString::fromStdString(FakeFeedService::videoId(id.toInt(), id.toInt() - 1)));
        await(pager.loadMore());
        EXPECT_EQ(feeds.requestsWith("collection", key), requestsToDone) << "nothing more is asked once done";
    }
    const auto recorded = feeds.recorded();
    EXPECT_EQ(recorded.at(2).query, "collection=100&offset=100&limit=50");
}

TEST_F(HubCatalogue, AFailedPageKeepsItsItemsAndIsAskedForAgainAtTheSameOffset) {
    feeds.serveHub({{.slug = "comedy", .collections = {{.id = 5, .title = "Five", .total = 80}}}},
                   R"({"categories":[]})");
    Container c;
    HubCollectionNotifier& pager = c.cell(hubCollectionProvider, u"5"_s).get();
    ASSERT_TRUE(waitUntil([&] { return pager.page().items.size() == 50 && !pager.page().loading; }));
    feeds.serve("/api/hub.php?collection", FeedAnswer::failing(500));
    await(pager.loadMore());
    EXPECT_TRUE(pager.page().error);
    EXPECT_EQ(pager.page().items.size(), 50);
    EXPECT_FALSE(pager.page().done);
    feeds.serve("/api/hub.php?collection", FeedAnswer::json("{}"));
    await(pager.loadMore());
    EXPECT_FALSE(pager.page().error);
    EXPECT_TRUE(pager.page().done);
    EXPECT_EQ(pager.page().items.size(), 80);
    const auto recorded = feeds.recorded();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded.at(1).param("offset"), "50");
    EXPECT_EQ(recorded.at(2).param("offset"), "50");
}
