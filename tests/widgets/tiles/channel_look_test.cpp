/*
 * Pins down how a channel's look is derived from its name: the stripped title, the 31-bit hash,
 * the colour, the initials, the genre icon and the motion of its motif. Tables pair a name with
 * its expected result and stream the name into the failure message, so a failing row identifies
 * itself. The random icon rows accept a picker function, which lets a test walk through each index
 * instead of relying on chance. The tests share no state.
 */
#include "widgets/tiles/ChannelLook.h"

#include <gtest/gtest.h>

#include <set>

using namespace tarvo::ui;

// The prefix must be two or three letters, in either case, before a dash or bar. ESPN has four
// letters and a colon is no separator, so those names stay whole. "FR -" strips down to an empty
// string, which callers must expect.
TEST(StripCountry, OnlyTwoOrThreeLetterPrefixesBeforeDashOrBar) {
    const std::pair<const char*, const char*> cases[] = {
        {"UK - BBC One", "BBC One"},     {"BBC - One", "One"},
        {"ESPN - 2", "ESPN - 2"},        {"UK: BBC One", "UK: BBC One"},
        {"  us|Fox News  ", "Fox News"}, {"FR -", ""},
        {"Channel 4", "Channel 4"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(stripCountry(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(ChannelNameHash, ThirtyOneBitPolynomialOverUtf16) {
    EXPECT_EQ(channelNameHash(QString()), 0u);
    EXPECT_EQ(channelNameHash(QStringLiteral("A")), 65u);
    // 65 × 31 + 66 = 2081; the multiplication makes the order of the letters count.
    EXPECT_EQ(channelNameHash(QStringLiteral("AB")), 65u * 31 + 66);
    // Long names wrap at 32 bits and keep the low 31.
    quint32 h = 0;
    const QString longName = QStringLiteral("Sky Sports Premier League HD Ultra");
    // Masking at each step leaves the same low 31 bits as masking once at the end, since higher
    // bits never flow back down. Starting from 'S' = 83, the sum passes 2^31 at the sixth
    // character.
    for (QChar c : longName) h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
    EXPECT_EQ(channelNameHash(longName), h);
    EXPECT_LT(channelNameHash(longName), 0x80000000u);
    // A code unit above Latin-1 counts by its UTF-16 value.
    EXPECT_EQ(channelNameHash(QString(QChar(0x0416))), 0x0416u);
}

TEST(ChannelColor, CyanToBlueFromTheName) {
    EXPECT_EQ(channelHue(QString()), 182);
    EXPECT_EQ(channelColor(QString()).hslHue(), 182);
    // 65 % 56 = 9, so "A" gets hue 191. The remainder keeps hues between 182 and 237, and an empty
    // name, with hash 0, lands on 182.
    EXPECT_EQ(channelHue(QStringLiteral("A")), 182 + 65 % 56);
    const QColor c = channelColor(QStringLiteral("BBC One"));
    EXPECT_EQ(c, channelColor(QStringLiteral("BBC One")));
    EXPECT_NEAR(c.hslSaturationF(), 0.46, 0.01);
    EXPECT_NEAR(c.lightnessF(), 0.40, 0.01);
    for (const char* n : {"CNN", "Rai 1", "ZDF", "Канал 1"}) {
        const int hue = channelHue(QString::fromUtf8(n));
        EXPECT_GE(hue, 182);
        EXPECT_LT(hue, 238);
    }
}

// Two words give their first letters, a single word gives its first two, and punctuation gives
// none, with "?" when no letter is left. "Sky |" still yields "SK" although its only word stands
// where a country prefix would.
TEST(ChannelAvatarInitials, Table) {
    const std::pair<const char*, const char*> cases[] = {
        {"UK | Sky Sports", "SS"}, {"CNN", "CN"}, {"E!", "E"},     {"???", "?"},
        {"BBC One HD", "BO"},      {"", "?"},     {"Sky |", "SK"}, {"a-b", "AB"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(channelAvatarInitials(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// The first matching row decides, so moving a row changes icons. Matches are plain substrings
// unless the row's own pattern carries spaces.
TEST(ChannelGenreIcon, RowsInOrderWithPaddedHaystack) {
    const std::pair<const char*, const char*> cases[] = {
        {"NBA TV", "sports_basketball"},
        {"Sky Sports F1", "sports_motorsports"}, // row 9 comes before the generic sport row
        {"Discovery Kids", "toys"},              // row 22 before row 34
        {"Capital FM", "radio"},                 // " fm " against the trailing space
        {"Restored Classics", "shopping_cart"},  // plain substring: "store"
        {"Motorhead TV", "sports_motorsports"},
        {"BBC News", "newspaper"},
        {"HBO Max", "local_movies"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(channelGenreIcon(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(ChannelGenreIcon, RandomRowsDrawFromTheirOwnSets) {
    // Sky Sports News hits the generic sport row before the news row.
    std::set<QString> sport;
    std::set<QString> plain;
    for (int i = 0; i < 10; ++i) {
        // The picker replaces chance and returns each index once. Ten distinct icons prove both
        // that it was consulted and that the row holds no duplicates; the bound check ties the
        // row's size to the loop.
        sport.insert(channelGenreIcon(QStringLiteral("Sky Sports News"), [i](int bound) {
            EXPECT_EQ(bound, 10);
            return i;
        }));
    }
    for (int i = 0; i < 6; ++i) {
        plain.insert(channelGenreIcon(QStringLiteral("Rai 1"), [i](int bound) {
            EXPECT_EQ(bound, 6);
            return i;
        }));
    }
    EXPECT_EQ(sport.size(), 10u);
    EXPECT_TRUE(sport.count(QStringLiteral("sports_soccer")));
    EXPECT_FALSE(sport.count(QStringLiteral("newspaper")));
    EXPECT_EQ(plain, (std::set<QString>{QStringLiteral("live_tv"), QStringLiteral("tv"), QStringLiteral("connected_tv"),
                                        QStringLiteral("ondemand_video"), QStringLiteral("theaters"),
                                        QStringLiteral("public")}));
}

TEST(MotifMotion, SameNameSameMotionWithinRanges) {
    const MotifMotion a = motifMotionFor(QStringLiteral("Eurosport 1"));
    const MotifMotion b = motifMotionFor(QStringLiteral("Eurosport 1"));
    EXPECT_EQ(a.phase, b.phase);
    EXPECT_EQ(a.ax, b.ax);
    EXPECT_EQ(a.periodMs, b.periodMs);
    std::set<int> periods;
    for (int i = 0; i < 200; ++i) {
        const MotifMotion m = motifMotionFor(QStringLiteral("Channel %1").arg(i));
        EXPECT_GE(m.periodMs, 5000);
        // Both period limits are inclusive, giving 4000 possible values, while the upper limits of
        // the other ranges are exclusive. Among 200 names a few equal periods are therefore
        // normal, hence the threshold of 150 below.
        EXPECT_LE(m.periodMs, 8999);
        EXPECT_GE(m.ax, -10);
        EXPECT_LT(m.ax, 10);
        EXPECT_GE(m.ay, -8);
        EXPECT_LT(m.ay, 8);
        EXPECT_GE(m.rot, -0.18);
        EXPECT_LT(m.rot, 0.18);
        EXPECT_GE(m.phase, 0);
        EXPECT_LT(m.phase, 6.2832);
        periods.insert(m.periodMs);
    }
    EXPECT_GT(periods.size(), 150u); // each channel on its own path
}
