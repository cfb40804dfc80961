// The line arbiter: observe-only grants and logs overlaps, enforcing refuses or takes the line by
// rank, and the line stays held while any lease granted is not given back.

#include "state/playback/LineArbiter.h"

#include "core/Preferences.h"
#include "core/utils/Log.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::Literals::StringLiterals;

namespace {

// Collects the log lines that start with "LINE", so other logging can't disturb the exact
// comparisons. The sink captures `this`, so TearDown has to remove it before the fixture is
// destroyed; otherwise a later log line would write into a dead list.
struct LineLog : ::testing::Test {
    QStringList lines;
    void SetUp() override {
        log::setSink([this](const QString& l) {
            if (l.startsWith(u"LINE"_s)) lines << l;
        });
    }
    void TearDown() override { log::setSink(nullptr); }
    // Returns the collected lines and leaves the list empty, so each call sees just what was
    // logged since the one before.
    QStringList take() { return std::exchange(lines, {}); }
};

} // namespace

TEST_F(LineLog, ObserveOnlyGrantsEveryoneAndLogsTheOverlap) {
    // Declared before the leases, so at the end of the test the leases are destroyed first, while
    // their arbiter still exists.
    LineArbiter arbiter;
    auto playback = arbiter.acquire(LineUser::Playback, u"live"_s);
    auto preview = arbiter.acquire(LineUser::Preview, u"News 24"_s);
    auto second = arbiter.acquire(LineUser::Playback, u"vod"_s);
    ASSERT_TRUE(playback && preview && second);
    EXPECT_EQ(playback->id(), 1);
    EXPECT_EQ(preview->id(), 2);
    EXPECT_EQ(second->id(), 3);
    // An overlap is logged before the OPEN it belongs to, and its count already includes the new
    // lease: the second acquire says active=2, the third active=3. The holder named is the latest
    // one, so the third line says preview although playback holds the line too.
    EXPECT_EQ(take(),
              (QStringList{
                  u"LINE OPEN user=playback active=true live [observe-only]"_s,
                  u"LINE OVERLAP user=preview active=true News 24 — ALSO HELD BY playback — active=2 [observe-only]"_s,
                  u"LINE OPEN user=preview active=true News 24 [observe-only]"_s,
                  u"LINE OVERLAP user=playback active=true vod — ALSO HELD BY preview — active=3 [observe-only]"_s,
                  u"LINE OPEN user=playback active=true vod [observe-only]"_s,
              }));
    EXPECT_FALSE(playback->released());
}

TEST_F(LineLog, TheLineStaysHeldUntilEveryOverlappingLeaseIsGivenBack) {
    LineArbiter arbiter;
    auto older = arbiter.acquire(LineUser::Playback, u"live"_s);
    auto newer = arbiter.acquire(LineUser::Preview, u"News 24"_s);
    take();
    newer->release(); // the newer goes first: the older still holds the line
    EXPECT_EQ(arbiter.holder(), LineUser::Playback);
    older->release();
    EXPECT_EQ(arbiter.holder(), std::nullopt);
    older->release(); // given back once
    // `active` on a CLOSE line tells whether the line is still held afterwards: true once preview
    // has gone and playback remains, false after the last lease. The repeated release adds no
    // third line.
    EXPECT_EQ(take(), (QStringList{u"LINE CLOSE user=preview active=true [observe-only]"_s,
                                   u"LINE CLOSE user=playback active=false [observe-only]"_s}));

    // The other way round, and a holder that goes without giving its lease back.
    auto first = arbiter.acquire(LineUser::Playback, u"live"_s);
    auto last = arbiter.acquire(LineUser::Preview, u"News 24"_s);
    first->release();
    EXPECT_EQ(arbiter.holder(), LineUser::Preview);
    // Destroying a lease counts as giving it back, so `held()` drops to 0 without a call of
    // `release()`.
    last.reset();
    EXPECT_EQ(arbiter.held(), 0);
}

TEST_F(LineLog, EnforcingRefusesEqualOrWeakerAndTakesFromWeaker) {
    LineArbiter arbiter(true);
    auto playback = arbiter.acquire(LineUser::Playback, u"live"_s);
    ASSERT_TRUE(playback);
    EXPECT_EQ(arbiter.acquire(LineUser::Preview, u"News 24"_s), nullptr);
    EXPECT_EQ(arbiter.acquire(LineUser::Playback, u"vod"_s), nullptr); // another player, same rank
    // Recording outranks playback, so it gets the line at once and the playback lease is marked
    // released without its holder doing anything.
    auto recording = arbiter.acquire(LineUser::Recording, u"Match"_s);
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->id(), 2); // refusals take no number
    EXPECT_TRUE(playback->released());
    // A takeover is logged as PREEMPT followed by the new OPEN, with no CLOSE for the lease that
    // lost the line. The observe-only suffix is absent in this mode.
    EXPECT_EQ(take(), (QStringList{u"LINE OPEN user=playback active=true live"_s,
                                   u"LINE REFUSED user=preview active=true News 24 — held by playback"_s,
                                   u"LINE REFUSED user=playback active=true vod — held by playback"_s,
                                   u"LINE PREEMPT user=recording active=true Match — taking from playback"_s,
                                   u"LINE OPEN user=recording active=true Match"_s}));
    playback->release(); // taken over: its holder's release does nothing
    EXPECT_TRUE(take().isEmpty());
    EXPECT_EQ(arbiter.holder(), LineUser::Recording);
    EXPECT_EQ(arbiter.acquire(LineUser::Recording, u"Film"_s), nullptr);
    recording->release();
    // Once recording has released, even the user refused earlier gets the line. An empty
    // description leaves no trailing space in the log line.
    auto preview = arbiter.acquire(LineUser::Preview, {});
    EXPECT_TRUE(preview);
    EXPECT_EQ(take().last(), u"LINE OPEN user=preview active=true"_s);
}

// The setting counts only as a JSON boolean true: the string "true" and the number 1 both leave
// enforcing off. Loading also updates the process-wide value read by `lineArbiterEnforcing()` and
// logs it, even when it hasn't changed.
TEST_F(LineLog, EnforcingOnlyForAStoredTrue) {
    auto prefs = Preferences::inMemory();
    struct Case {
        std::optional<QJsonValue> stored;
        bool enforcing;
    };
    const Case cases[] = {{std::nullopt, false},
                          {QJsonValue(true), true},
                          {QJsonValue(false), false},
                          {QJsonValue(u"true"_s), false},
                          {QJsonValue(1), false}};
    for (const auto& c : cases) {
        if (c.stored) prefs->setValue(u"line_arbiter_enforcing"_s, *c.stored);
        else prefs->remove(u"line_arbiter_enforcing"_s);
        EXPECT_EQ(loadLineArbiterEnforcing(*prefs), c.enforcing);
        EXPECT_EQ(lineArbiterEnforcing(), c.enforcing);
        EXPECT_EQ(take(), QStringList{u"LINE ARBITER enforcing="_s + (c.enforcing ? u"true"_s : u"false"_s)});
    }
    loadLineArbiterEnforcing(*Preferences::inMemory()); // leaves the process as it found it
}

TEST(LineArbiterLease, ALeaseOutlivingItsArbiterGivesBackToNobody) {
    auto arbiter = std::make_unique<LineArbiter>();
    auto lease = arbiter->acquire(LineUser::Recording, u"Match"_s);
    // The lease must cope with its arbiter being gone: `release()` still marks it released and
    // must not reach into the destroyed object.
    arbiter.reset();
    lease->release();
    EXPECT_TRUE(lease->released());
}
