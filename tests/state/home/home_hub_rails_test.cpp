/*
 * Checks how the videos of several hub collections are mixed into one home rail, and how a rail's
 * category and a video's duration label are found. The mixing is tested directly first, then
 * through the rail cell, whose reader is replaced by one that builds collections from the slug or
 * throws.
 */
#include "state/home/HomeHubRails.h"

#include "support/Async.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// Ids are the name and an index from 0, so a mixed order can be read from the ids alone.
HubCollection hubCollection(const QString& name, int videos) {
    HubCollection c;
    c.id = name;
    for (int i = 0; i < videos; ++i) c.items.append({.id = name + QString::number(i), .title = name});
    return c;
}

QStringList hubIds(const QList<HubItem>& items) {
    QStringList ids;
    for (const auto& item : items) ids.append(item.id);
    return ids;
}

} // namespace

TEST(HomeHubRails, CollectionsAreMixedItemByItemUpToTen) {
    // Each pass takes one video from every collection. Three passes give nine, and the fourth
    // stops after A3, the tenth.
    EXPECT_EQ(hubIds(mixHubCollections({hubCollection(u"A"_s, 5), hubCollection(u"B"_s, 5), hubCollection(u"C"_s, 5)}))
                  .join(u' '),
              u"A0 B0 C0 A1 B1 C1 A2 B2 C2 A3"_s);
    EXPECT_EQ(hubIds(mixHubCollections({hubCollection(u"A"_s, 20)})).join(u' '), u"A0 A1 A2 A3"_s)
        << "four passes at most";

    HubCollection first = hubCollection(u"A"_s, 2);
    HubCollection second = hubCollection(u"B"_s, 2);
    // The first pass takes A0 and then B's copy of A1. In the second pass A's own A1 is a repeat
    // and B's video has an empty id, so neither is added.
    second.items[0].id = u"A1"_s; // the same video in both
    second.items[1].id = u""_s;
    EXPECT_EQ(hubIds(mixHubCollections({first, second})).join(u' '), u"A0 A1"_s);
    EXPECT_TRUE(mixHubCollections({}).isEmpty());
}

TEST(HomeHubRails, SeeAllFindsTheServersCategoryThenTheBuiltInOne) {
    const QList<HubCat> server{{u"kids"_s, u"Kids TV"_s}, {u"crime"_s, u"True Crime"_s}};
    EXPECT_EQ(hubRailCategory(u"crime"_s, server), (HubCat{u"crime"_s, u"True Crime"_s}));
    // game_shows is not in the server's list and comes from the built-in categories; free_movies
    // is in neither and gives none.
    EXPECT_EQ(hubRailCategory(u"game_shows"_s, server), HubCat::of(HubCategory::gameShows));
    EXPECT_EQ(hubRailCategory(u"free_movies"_s, server), std::nullopt);
    EXPECT_EQ(homeHubRails().size(), 5);
}

TEST(HomeHubRails, DurationBadges) {
    // Minutes are rounded down: 59 s gives "0m" and 3,599 s "59m". Hours appear from 3,600 s on,
    // and a duration of 0 gives no label.
    const std::vector<std::pair<qint64, QString>> cases{
        {0, u""_s}, {59, u"0m"_s}, {3599, u"59m"_s}, {3600, u"1h 0m"_s}, {3660, u"1h 1m"_s}};
    for (const auto& [seconds, label] : cases)
        EXPECT_EQ((HubItem{.durationSeconds = seconds}).durationLabel(), label) << seconds;
}

TEST(HomeHubRails, TheRailCellMixesTheCategorysCollections) {
    Container container;
    container.overrideValue(hubCollectionsReaderProvider,
                            HubCollectionsReader([](QString slug) -> QCoro::Task<QList<HubCollection>> {
                                if (slug == u"ufo"_s) throw std::runtime_error("feed down");
                                // For "kids" this is one collection of two videos and one of a
                                // single video, so the rail reads kids0, kidsx0, kids1.
                                co_return QList<HubCollection>{hubCollection(slug, 2), hubCollection(slug + u"x"_s, 1)};
                            }));
    auto& cell = container.cell(homeHubRailProvider, u"kids"_s);
    ASSERT_TRUE(waitUntil([&] { return cell.get().hasData(); }));
    EXPECT_EQ(hubIds(*cell.get().value()).join(u' '), u"kids0 kidsx0 kids1"_s);
    auto& failing = container.cell(homeHubRailProvider, u"ufo"_s);
    // Waits for data, not for an error: the exception thrown by the reader must not reach the
    // cell's state.
    ASSERT_TRUE(waitUntil([&] { return failing.get().hasData(); }));
    EXPECT_TRUE(failing.get().value()->isEmpty()) << "a failing feed gives an empty rail";
}
