// The hub's shelf: groups in their fixed order with the launchers after "Featured Hubs" (or
// first without it), the cards' second line, and the category page's columns by width.
#include "features/free_hub/HubRows.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace tarvo;
using namespace tarvo::features::free_hub;
using namespace Qt::StringLiterals;

namespace {

QStringList headings(const std::vector<HubShelfSection>& shelf) {
    QStringList out;
    for (const auto& s : shelf) out << s.heading;
    return out;
}

} // namespace

TEST(HubShelf, GroupsFollowTheFixedOrderWithTheLaunchersAfterTheFeaturedHubs) {
    // Without an answer: the launchers first, then "More" with the eight built-ins and their blurbs.
    const auto bare = hubShelf(state::builtInHubCats());
    EXPECT_EQ(headings(bare), (QStringList{u"Free Features"_s, u"More"_s}));
    ASSERT_EQ(bare.at(0).cards.size(), 7u);
    EXPECT_EQ(bare.at(0).cards.at(3).title, u"Earth & Satellites"_s);
    EXPECT_TRUE(bare.at(0).cards.at(3).feature);
    ASSERT_EQ(bare.at(1).cards.size(), 8u);
    EXPECT_EQ(bare.at(1).cards.at(0).line, u"See the world in real time"_s);

    const auto merged = state::mergeHubCategories(QJsonDocument::fromJson(R"({"categories":[
        {"slug":"game_shows","videos":12345},{"slug":"kids","group":"Family & Community"},
        {"slug":"cooking","group":"Food"},{"slug":"crime","group":"Discover"},{"slug":"comedy","group":"Entertainment"}]})")
                                                      .object());
    const auto shelf = hubShelf(merged);
    EXPECT_EQ(headings(shelf), (QStringList{u"Featured Hubs"_s, u"Free Features"_s, u"Entertainment"_s, u"Discover"_s,
                                            u"Family & Community"_s, u"More"_s, u"Food"_s}));
    ASSERT_EQ(shelf.at(0).cards.size(), 4u);
    EXPECT_EQ(shelf.at(0).cards.at(3).line, u"12,345 videos"_s);

    // The four featured hubs regrouped elsewhere: no "Featured Hubs", so the launchers lead.
    const auto regrouped = state::mergeHubCategories(QJsonDocument::fromJson(R"({"categories":[
        {"slug":"live_cams","group":"Discover"},{"slug":"news","group":"Discover"},
        {"slug":"sports","group":"Discover"},{"slug":"game_shows","group":"Discover"}]})")
                                                         .object());
    EXPECT_EQ(headings(hubShelf(regrouped)).first(), u"Free Features"_s);
}

TEST(HubShelf, ColumnsByWidth) {
    for (const auto& [width, columns] : std::vector<std::pair<double, int>>{{499, 2}, {500, 3}, {799, 3}, {800, 5}})
        EXPECT_EQ(hubColumnsFor(width), columns) << width;
}

#include "support/QmlHarness.h"

TEST(HubScreenPage, LoadsWithTheBuiltInShelfAndItsHero) {
    test::QmlHarness h(QSize(1280, 720));
    ASSERT_TRUE(h.loadData(R"(
import QtQuick
import TarvoTV
import TarvoTV.FreeHub
HubScreen { width: 1280; height: 720 }
)")) << h.errors().toStdString();
    h.settle(300);
    EXPECT_TRUE(h.errors().isEmpty()) << h.errors().toStdString();
    EXPECT_NE(h.root()->findChild<QQuickItem*>(u"hubHeroButton"_s), nullptr) << h.errors().toStdString();
}
