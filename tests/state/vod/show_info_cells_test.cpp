/*
 * Checks how long a looked-up show is kept and when it is asked for again. Each test gets a fresh
 * container whose service points at a fake, and a fake process clock, so a back-off passes only
 * through advance(). Tests read a cell through show(), which runs the event loop until data is
 * there, and then use the fake's lookup count to tell a kept answer from a new request.
 */
#include "state/vod/ShowInfoCells.h"

#include "fakes/FakeShowInfoService.h"
#include "state/vod/RemoteSources.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

class ShowInfoCells : public ::testing::Test {
protected:
    // Member order matters: the clock is installed before the others are built, and the container,
    // declared last, is destroyed first, while the network, the fake and the clock still exist.
    ScopedFakeClock clock;
    FakeShowInfoService fake;
    QNetworkAccessManager network;
    Container container;

    ShowInfoCells() {
        container.overrideValue(tvmazeServiceProvider, std::shared_ptr<const TvmazeService>(
                                                           std::make_shared<TvmazeService>(network, fake.baseUrl())));
    }

    // The show once the cell has it.
    TvmazeShow show(const TvmazeArgs& key) {
        auto& cell = container.cell(tvmazeShowProvider, key);
        // This waits for some data, not for newer data, so tests that expect a change call show()
        // again inside waitUntil().
        EXPECT_TRUE(waitUntil([&] { return cell.get().hasData(); }));
        const auto* value = cell.get().value();
        return value ? *value : TvmazeShow{};
    }
};

} // namespace

TEST_F(ShowInfoCells, OneLookupPerNameAndYearForTheRun) {
    fake.addShow("Lost", R"("name":"Lost")");
    const TvmazeArgs lost{u"Lost"_s, u"2004"_s};
    EXPECT_EQ(show(lost).name, u"Lost"_s);
    EXPECT_EQ(show(lost).name, u"Lost"_s);
    EXPECT_EQ(show(TvmazeArgs{u"Lost"_s, std::nullopt}).name, u"Lost"_s) << "another year is another key";
    clock->advance(kShowInfoRetryMs * 4);
    EXPECT_EQ(show(lost).name, u"Lost"_s);
    // Four reads but two keys: the name with 2004 and the name without a year.
    EXPECT_EQ(fake.lookups(), 2);
}

TEST_F(ShowInfoCells, AnEmptyShowIsAskedAgainOnlyAfterTheBackOff) {
    const TvmazeArgs key{u"Severance"_s, std::nullopt};
    EXPECT_TRUE(show(key).isEmpty());
    EXPECT_EQ(fake.lookups(), 1);
    // From here the fake knows the show, so an empty result below must be the kept one.
    fake.addShow("Severance", R"("name":"Severance")");
    EXPECT_TRUE(show(key).isEmpty()) << "kept until the back-off ends";
    // Stops one millisecond short of the back-off; the advance(1) below lands exactly on its end.
    clock->advance(kShowInfoRetryMs - 1);
    EXPECT_TRUE(show(key).isEmpty());
    EXPECT_EQ(fake.lookups(), 1);
    clock->advance(1);
    EXPECT_TRUE(waitUntil([&] { return show(key).name == u"Severance"_s; }));
    EXPECT_EQ(fake.lookups(), 2);
    clock->advance(kShowInfoRetryMs * 2);
    EXPECT_EQ(show(key).name, u"Severance"_s);
    EXPECT_EQ(fake.lookups(), 2) << "a found show stays for the run";
}

TEST_F(ShowInfoCells, ASwitchedOffSourceGivesTheEmptyShowWithoutARequest) {
    fake.addShow("Dark", R"("name":"Dark")");
    container.set(remoteSourcesProvider, RemoteSources::builtIn().switched(u"tvmaze"_s, false));
    const TvmazeArgs key{u"Dark"_s, std::nullopt};
    EXPECT_TRUE(show(key).isEmpty());
    EXPECT_EQ(fake.lookups(), 0);
    // The clock is not moved here: the change of sources alone has to bring the lookup.
    container.set(remoteSourcesProvider, RemoteSources::builtIn().switched(u"tvmaze"_s, true));
    EXPECT_TRUE(waitUntil([&] { return show(key).name == u"Dark"_s; }));
    EXPECT_EQ(fake.lookups(), 1);
}

TEST_F(ShowInfoCells, ABlankNameIsNotRetried) {
    EXPECT_TRUE(show(TvmazeArgs{u"  "_s, std::nullopt}).isEmpty());
    // A planned retry would show up as a pending timer.
    EXPECT_EQ(clock->pendingTimers(), 0);
    EXPECT_EQ(fake.lookups(), 0);
}
