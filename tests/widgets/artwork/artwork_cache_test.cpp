/*
 * Pins the limits of the two artwork memories, the set of dead addresses and the cache of decoded
 * images, and the small rules for decode width, retries and hiding. Both memories are shared by
 * the whole process, so the tests clear them before counting and again when done.
 */
#include "widgets/artwork/ArtworkCache.h"

#include <gtest/gtest.h>

using namespace tarvo::ui;

namespace {

QString address(int i) { return QStringLiteral("http://img.test/p/%1.jpg").arg(i); }

QImage pixel() {
    QImage img(1, 1, QImage::Format_RGB32);
    img.fill(Qt::red);
    return img;
}

} // namespace

TEST(DeadArtwork, The501stAddressEmptiesTheSetFirst) {
    clearDeadArtworkCache();
    for (int i = 0; i < 500; ++i) markArtworkDead(address(i));
    EXPECT_EQ(deadArtworkCount(), 500);
    markArtworkDead(address(7)); // already there: no clearing
    EXPECT_EQ(deadArtworkCount(), 500);
    // The set is full at 500, so a new address first drops all the others and then goes in alone,
    // leaving a count of 1.
    markArtworkDead(address(500));
    EXPECT_EQ(deadArtworkCount(), 1);
    EXPECT_TRUE(isArtworkDead(address(500)));
    EXPECT_FALSE(isArtworkDead(address(0)));
    EXPECT_FALSE(isArtworkDead(QString()));
    clearDeadArtworkCache();
    EXPECT_FALSE(isArtworkDead(address(500)));
}

TEST(SoftwareImageCache, The121stImageEvictsTheFirstInsertedEvenIfUsedLater) {
    SoftwareImageCache& cache = SoftwareImageCache::instance();
    cache.clear();
    for (int i = 0; i < 120; ++i) cache.insert(SoftwareImageCache::keyFor(address(i), 360), pixel());
    // Reading an entry must not move it back in the eviction order. QImage shares its pixels by
    // reference count, so this copy stays valid after the cache lets go of its own.
    const QImage firstShown = cache.value(SoftwareImageCache::keyFor(address(0), 360)); // recently used
    ASSERT_FALSE(firstShown.isNull());
    cache.insert(SoftwareImageCache::keyFor(address(120), 360), pixel());
    EXPECT_EQ(cache.size(), 120);
    EXPECT_FALSE(cache.contains(SoftwareImageCache::keyFor(address(0), 360)));
    EXPECT_TRUE(cache.contains(SoftwareImageCache::keyFor(address(1), 360)));
    // The view that still shows the evicted image keeps a valid one.
    EXPECT_EQ(firstShown.pixelColor(0, 0), QColor(Qt::red));
    cache.clear();
}

TEST(SoftwareImageCache, TwoWidthsAreTwoEntries) {
    SoftwareImageCache& cache = SoftwareImageCache::instance();
    cache.clear();
    EXPECT_EQ(SoftwareImageCache::keyFor(address(1), 360), address(1) + QStringLiteral("#360"));
    cache.insert(SoftwareImageCache::keyFor(address(1), 360), pixel());
    cache.insert(SoftwareImageCache::keyFor(address(1), 220), pixel());
    // Inserting an existing key again adds no entry, so the size stays at 2.
    cache.insert(SoftwareImageCache::keyFor(address(1), 220), pixel());
    EXPECT_EQ(cache.size(), 2);
    cache.clear();
}

TEST(ArtworkRules, WidthsAttemptsAndHiding) {
    EXPECT_EQ(artworkDecodeWidth(360, false, false), 360);
    EXPECT_EQ(artworkDecodeWidth(360, false, true), 220);
    // With the second argument set, the third no longer lowers the width, unlike the 360 to 220
    // case above.
    EXPECT_EQ(artworkDecodeWidth(1100, true, true), 1100);
    EXPECT_EQ(artworkMaxAttemptsFor(true), 1);
    EXPECT_EQ(artworkMaxAttemptsFor(false), 3);
    EXPECT_EQ(artworkRetryDelayMs(0), 500);
    // The delay grows by 500 ms per attempt counted from zero: attempt 0 waits 500, attempt 2
    // waits 1500.
    EXPECT_EQ(artworkRetryDelayMs(2), 1500);
    EXPECT_TRUE(artworkHiddenFor(true, 3000));
    EXPECT_FALSE(artworkHiddenFor(true, 0)); // not measured: never hide
    // The limit lies above 3000 and no higher than 3200, where the artwork is shown again.
    EXPECT_FALSE(artworkHiddenFor(true, 3200));
    EXPECT_FALSE(artworkHiddenFor(false, 3000));
}
