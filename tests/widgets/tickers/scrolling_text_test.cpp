#include "widgets/tickers/HeadlineTicker.h"
#include "widgets/tickers/ScrollingTextDriver.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

using tarvo::test::ScopedFakeClock;
using tarvo::ui::CrawlLayout;
using tarvo::ui::ScrollingTextDriver;

namespace {

struct Step {
    qint64 afterMs;
    const char* phase;
};

// Drives a driver whose line overflows by `overflow` px through its chain and returns the
// slide durations it asked the view for.
struct Chain {
    ScopedFakeClock clock;
    ScrollingTextDriver driver;
    QSignalSpy animations{&driver, &ScrollingTextDriver::animate};
    explicit Chain(qreal overflow) {
        driver.setOverflow(overflow);
        driver.start();
    }
};

} // namespace

TEST(ScrollingText, SlideTakesSixtyMillisecondsPerPixelWithinLimits) {
    struct Case {
        qreal overflow;
        int ms;
    };
    for (const Case c : {Case{10, 3500}, Case{100, 6000}, Case{1000, 30000}, Case{58.4, 3504}}) {
        EXPECT_EQ(ScrollingTextDriver::slideMs(c.overflow), c.ms) << c.overflow;
    }
}

TEST(ScrollingText, LongLineRestsSlidesRestsReturnsAndRepeats) {
    Chain c(100);
    const Step steps[] = {{0, "resting"}, {2999, "resting"}, {1, "out"},       {5999, "out"},     {1, "end"},
                          {1199, "end"},  {1, "back"},       {700, "resting"}, {2999, "resting"}, {1, "out"}};
    for (const auto& s : steps) {
        c.clock->advance(s.afterMs);
        EXPECT_EQ(c.driver.phase(), QString::fromLatin1(s.phase)) << "after +" << s.afterMs;
    }
    ASSERT_EQ(c.animations.size(), 3);
    EXPECT_EQ(c.animations[0].at(0).toReal(), 100);
    EXPECT_EQ(c.animations[0].at(1).toInt(), 6000);
    EXPECT_FALSE(c.animations[0].at(2).toBool()); // linear out
    EXPECT_EQ(c.animations[1].at(0).toReal(), 0);
    EXPECT_EQ(c.animations[1].at(1).toInt(), 700);
    EXPECT_TRUE(c.animations[1].at(2).toBool()); // eased back
}

TEST(ScrollingText, LineThatFitsNeverMoves) {
    Chain c(0);
    c.clock->advance(60'000);
    EXPECT_EQ(c.driver.phase(), QStringLiteral("idle"));
    EXPECT_EQ(c.animations.size(), 0);
}

TEST(ScrollingText, NewTextMidSlideJumpsBackAndWaitsItsOwnRest) {
    Chain c(100);
    QSignalSpy jumps(&c.driver, &ScrollingTextDriver::jump);
    c.clock->advance(4000); // 1 s into the slide
    ASSERT_EQ(c.driver.phase(), QStringLiteral("out"));
    c.driver.setText(QStringLiteral("another title"));
    ASSERT_EQ(jumps.size(), 1);
    EXPECT_EQ(jumps[0].at(0).toReal(), 0);
    QCoreApplication::processEvents(); // the new line is measured and starts its chain
    EXPECT_EQ(c.driver.phase(), QStringLiteral("resting"));
    // The old slide would have ended at +5000 and rested into "end": nothing of it remains.
    c.clock->advance(2999);
    EXPECT_EQ(c.driver.phase(), QStringLiteral("resting"));
    c.clock->advance(1);
    EXPECT_EQ(c.driver.phase(), QStringLiteral("out"));
    EXPECT_EQ(c.animations.size(), 2);
}

TEST(ScrollingText, HiddenTextStopsItsChain) {
    Chain c(100);
    c.driver.setShown(false);
    c.clock->advance(20'000);
    EXPECT_EQ(c.animations.size(), 0);
}

namespace {
// Every character 10 px wide.
qreal tenPx(const QString& s) { return 10.0 * s.size(); }
} // namespace

TEST(HeadlineCrawl, NoHeadlinesIsEmpty) {
    const CrawlLayout l = tarvo::ui::layoutCrawl({}, 500, 16, tenPx);
    EXPECT_TRUE(l.text.isEmpty());
    EXPECT_EQ(l.loopWidth, 0);
}

TEST(HeadlineCrawl, ShortTextIsDoubledUntilItCoversOneAndAHalfBoxes) {
    // "Hi" + separator = 13 characters; rough width 13 × 20 × 0.55 = 143 < 1.5 × 800.
    const CrawlLayout l = tarvo::ui::layoutCrawl({QStringLiteral("Hi")}, 800, 20, tenPx);
    EXPECT_EQ(l.lead, 800);
    EXPECT_GE(l.text.size() * 20 * 0.55, 1.5 * 800);
    EXPECT_LT(l.text.size() / 2 * 20 * 0.55, 1.5 * 800); // one doubling fewer would not do
    EXPECT_EQ(l.text.size() % 13, 0);
    EXPECT_EQ(l.loopWidth, 10.0 * l.text.size());
}

TEST(HeadlineCrawl, LeadingHeadlineFollowsTheLeftEdgeAndWrapsWithoutRepeats) {
    ScopedFakeClock clock;
    const QStringList heads{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};
    const CrawlLayout l = tarvo::ui::layoutCrawl(heads, 100, 200, tenPx); // wide font: no doubling
    ASSERT_EQ(l.starts.size(), 3u);
    EXPECT_EQ(l.starts[1], 140); // "One" + 11-character separator
    std::vector<int> reported;
    int last = -1;
    qreal offset = 0;
    for (int tick = 0; tick < 2000; ++tick) {
        offset = tarvo::ui::nextCrawlOffset(offset, l);
        EXPECT_LT(offset, l.lead + l.loopWidth);
        const int idx = tarvo::ui::leadingHeadline(offset, l);
        if (idx >= 0 && idx != last) {
            reported.push_back(idx);
            last = idx;
        }
    }
    ASSERT_GE(reported.size(), 4u);
    // The lead-in passes first, then 0, 1, 2, and 0 again after the cycle.
    EXPECT_EQ(reported[0], 0);
    EXPECT_EQ(reported[1], 1);
    EXPECT_EQ(reported[2], 2);
    EXPECT_EQ(reported[3], 0);
}
