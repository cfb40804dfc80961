/*
 * Checks that the trending shorts cell asks for its feed once and keeps the answer until it is
 * invalidated, using the real service class against a fake server.
 */
#include "state/home/ShortClipCells.h"

#include "fakes/FakeShortsService.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QNetworkAccessManager>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

TEST(TrendingShortsCell, HoldsTheFeedForTheRunUntilRefreshed) {
    FakeShortsService fake;
    // Declared before the container so that it outlives the service, which is built on it and held
    // by the container.
    QNetworkAccessManager network;
    Container container;
    container.overrideValue(
        shortClipsServiceProvider,
        std::shared_ptr<const ShortClipsService>(std::make_shared<ShortClipsService>(network, fake.baseUrl(), 3000)));
    fake.setClips(QJsonArray{QJsonObject{{u"id"_s, u"aaaaaaaaaaa"_s}}});
    auto& cell = container.cell(trendingShortsProvider);
    ASSERT_TRUE(waitUntil([&] { return cell.get().hasData(); }));
    ASSERT_EQ(cell.get().value()->size(), 1);

    // The feed changes behind the cell's back; one clip on the next read means the old answer was
    // kept.
    fake.setClips(QJsonArray{});
    (void)container.read(trendingShortsProvider);
    EXPECT_EQ(container.read(trendingShortsProvider).value()->size(), 1) << "the feed is asked once per run";
    EXPECT_EQ(fake.requests().size(), 1u);

    container.invalidate(trendingShortsProvider);
    (void)container.read(trendingShortsProvider);
    // Waits for the second request before looking at the data, so the empty list is not checked
    // before the refresh has reached the server.
    ASSERT_TRUE(waitUntil([&] { return fake.requests().size() == 2u; })) << fake.requests().size();
    ASSERT_TRUE(waitUntil([&] { return container.read(trendingShortsProvider).hasData(); }));
    EXPECT_TRUE(container.read(trendingShortsProvider).value()->isEmpty());
}
