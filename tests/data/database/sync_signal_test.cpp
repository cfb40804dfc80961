// Sync dirty marks: applying state, deferred user marks, the removed-key memory and key texts.
#include "data/database/SyncSignal.h"

#include <gtest/gtest.h>

using tarvo::SyncSignal;
using namespace Qt::Literals::StringLiterals;

namespace {
// SyncSignal is reached only through static calls, so its state outlives a test; resetting on both
// sides keeps marks and removed keys from leaking between tests. The listener captures this
// fixture and must not run after it is gone.
struct SyncSignalTest : ::testing::Test {
    int marks = 0;
    void SetUp() override {
        SyncSignal::resetForTests();
        SyncSignal::setOnMark([this] { ++marks; });
    }
    void TearDown() override { SyncSignal::resetForTests(); }
};
} // namespace

TEST_F(SyncSignalTest, MarkSetsDirtyAndCallsTheListener) {
    EXPECT_FALSE(SyncSignal::dirty());
    SyncSignal::mark();
    EXPECT_TRUE(SyncSignal::dirty());
    EXPECT_EQ(marks, 1);
    // Dirty is already set here, yet the count still goes from 1 to 2: the listener hears every
    // mark, not just the change from clean to dirty.
    SyncSignal::markUser();
    EXPECT_EQ(marks, 2);
    SyncSignal::clearDirty();
    EXPECT_FALSE(SyncSignal::dirty());
}

TEST_F(SyncSignalTest, UserMarksWhileApplyingBecomeOneMarkAfterwards) {
    SyncSignal::setApplying(true);
    SyncSignal::mark(); // the sync's own write: dropped, not remembered
    EXPECT_FALSE(SyncSignal::dirty());
    EXPECT_EQ(marks, 0);
    SyncSignal::setApplying(false);
    EXPECT_EQ(marks, 0);
    EXPECT_FALSE(SyncSignal::dirty());

    SyncSignal::setApplying(true);
    // Unlike mark(), a user mark made while applying is remembered, but as a flag rather than a
    // count: three calls give one listener call when applying ends.
    SyncSignal::markUser();
    SyncSignal::markUser();
    SyncSignal::markUser();
    EXPECT_EQ(marks, 0);
    EXPECT_FALSE(SyncSignal::dirty());
    SyncSignal::setApplying(false);
    EXPECT_EQ(marks, 1);
    EXPECT_TRUE(SyncSignal::dirty());
    SyncSignal::setApplying(false); // nothing deferred any more
    EXPECT_EQ(marks, 1);
}

TEST_F(SyncSignalTest, RemovedKeysAreCappedOldestFirstAndClearedByAPass) {
    // The loop adds 501 keys, k0 to k500, one over the 500 that are kept, so only k0 falls out.
    for (int i = 0; i <= 500; ++i) SyncSignal::userRemoving(u"k%1"_s.arg(i));
    EXPECT_FALSE(SyncSignal::isUserRemoved(u"k0"_s));
    for (int i = 1; i <= 500; ++i) ASSERT_TRUE(SyncSignal::isUserRemoved(u"k%1"_s.arg(i))) << i;
    // A key already present keeps its place: re-adding k1 does not save it from the next drop.
    SyncSignal::userRemoving(u"k1"_s);
    // The memory is full again with k1 as its oldest entry, so this 501st key pushes out k1 and
    // leaves k2.
    SyncSignal::userRemoving(u"new"_s);
    EXPECT_FALSE(SyncSignal::isUserRemoved(u"k1"_s));
    EXPECT_TRUE(SyncSignal::isUserRemoved(u"k2"_s));
    SyncSignal::passEnded();
    EXPECT_FALSE(SyncSignal::isUserRemoved(u"new"_s));
}

TEST(SyncSignalKeys, Texts) {
    EXPECT_EQ(SyncSignal::favouriteKey(u"p"_s, u"movie"_s, u"12"_s, u"pl"_s), u"fav|p|movie|12|pl"_s);
    // The group name is trimmed and lower-cased, so two spellings of one name share a key.
    EXPECT_EQ(SyncSignal::groupKey(u"p"_s, u"series"_s, u" Kids "_s), u"group|p|series|kids"_s);
    EXPECT_EQ(SyncSignal::groupKey(u"p"_s, u"series"_s, u" Kids "_s),
              SyncSignal::groupKey(u"p"_s, u"series"_s, u"kids"_s));
    EXPECT_EQ(SyncSignal::memberKey(u"grp_1_0"_s, u"7"_s, u"pl"_s), u"member|grp_1_0|7|pl"_s);
    EXPECT_EQ(SyncSignal::hiddenKey(u"channel"_s, u"7"_s, u"pl"_s), u"hidden|channel|7|pl"_s);
}
