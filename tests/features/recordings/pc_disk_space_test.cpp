// The free-space probe: one query per path within the cache's lifetime (missing readings
// included), statvfs on a real folder and on one not made yet.

#include "features/recordings/pc/PcDiskSpace.h"

#include "support/FakeClock.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarvo;
using namespace tarvo::recordings;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

TEST(PcDiskSpaceProbe, CachesEachPathForFiveSecondsMissingReadingsToo) {
    ScopedFakeClock clock;
    QStringList asked;
    std::optional<PcDiskSpace> answer = PcDiskSpace{1'000, 2'000};
    PcDiskSpaceProbe probe([&](const QString& path) {
        asked << path;
        return answer;
    });
    EXPECT_EQ(probe.call(u"/rec"_s), answer);
    clock->advance(4'000);
    EXPECT_EQ(probe.call(u"/rec"_s), answer);
    EXPECT_EQ(asked.size(), 1);
    probe.call(u"/other"_s); // each path has its own entry
    EXPECT_EQ(asked.size(), 2);
    clock->advance(2'000); // 6 s after the first reading
    answer = std::nullopt;
    EXPECT_EQ(probe.call(u"/rec"_s), std::nullopt);
    EXPECT_EQ(asked.size(), 3);
    // The missing reading is kept as well: a failing drive is not asked again at once.
    answer = PcDiskSpace{5, 6};
    clock->advance(4'999);
    EXPECT_EQ(probe.call(u"/rec"_s), std::nullopt);
    EXPECT_EQ(asked.size(), 3);
    clock->advance(1);
    EXPECT_EQ(probe.call(u"/rec"_s), answer);
    EXPECT_EQ(asked.size(), 4);
}

TEST(PcDiskSpaceProbe, AQueryThatThrowsIsNoReading) {
    ScopedFakeClock clock;
    PcDiskSpaceProbe probe([](const QString&) -> std::optional<PcDiskSpace> { throw std::runtime_error("gone"); });
    EXPECT_EQ(probe.call(u"/rec"_s), std::nullopt);
}

TEST(PcDiskSpaceProbe, StatvfsReadsTheFolderOrItsNearestParent) {
    QTemporaryDir dir;
    const auto here = pcStatvfsDiskSpace(dir.path());
    ASSERT_TRUE(here);
    EXPECT_GT(here->total, 0);
    EXPECT_GE(here->total, here->free);
    EXPECT_GE(here->free, 0);
    // A folder not made yet lies on its parent's file system.
    const auto later = pcStatvfsDiskSpace(dir.filePath(u"TarvoTV/deeper"_s));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->total, here->total);
    EXPECT_EQ(pcStatvfsDiskSpace(u""_s), std::nullopt);
}
