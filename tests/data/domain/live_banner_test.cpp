/*
 * Pins the text rules that sort a live channel into a banner category and shorten its name to a
 * few initials. The table tests feed classifyLiveBanner and channelInitials with C strings, where
 * a null pointer means the field is absent. The normalise test fixes the padded, lower-case form
 * of a text, and no state passes from one test to the next.
 */
#include "data/domain/LiveBanner.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// Null gives nullopt while "" gives a present, empty string, so a table row can ask for either.
std::optional<QString> opt(const char* s) { return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt; }

TEST(LiveBanner, ProgrammeThenChannelThenCategory) {
    // A telling title wins over the channel: BBC One alone says nothing, but "Premier League Live"
    // makes it sport. The category text decides when the channel gives only general, as with "UK |
    // Kids".
    const struct {
        const char* channel;
        const char* category;
        const char* description;
        const char* title;
        LiveBannerCategory expected;
    } cases[] = {
        {"BBC One", nullptr, nullptr, "Premier League Live", LiveBannerCategory::sport},
        {"BBC One", nullptr, "Headlines and weather", "Evening Update", LiveBannerCategory::news},
        {"Sky Sports Main Event", nullptr, nullptr, nullptr, LiveBannerCategory::sport},
        {"BBC One HD", nullptr, nullptr, nullptr, LiveBannerCategory::general},
        {"BBC One HD", "UK | Kids", nullptr, nullptr, LiveBannerCategory::kidsFamily},
        {"FOX Sports 1", nullptr, nullptr, nullptr, LiveBannerCategory::sport},
        {"Channel X", nullptr, nullptr, "Great matches of the year", LiveBannerCategory::general},
        {"history channel", nullptr, nullptr, nullptr, LiveBannerCategory::documentaryNature},
        {"Historyplus", nullptr, nullptr, nullptr, LiveBannerCategory::documentaryNature},
        {"Nick 4kids", nullptr, nullptr, nullptr, LiveBannerCategory::kidsFamily},
        {nullptr, nullptr, nullptr, nullptr, LiveBannerCategory::general},
        {"ITV 1", "Movies", nullptr, nullptr, LiveBannerCategory::moviesDrama},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyLiveBanner(opt(c.channel), opt(c.category), opt(c.description), opt(c.title)), c.expected)
            << (c.channel ? c.channel : "-") << " / " << (c.title ? c.title : "-");
    }
    EXPECT_EQ(toString(LiveBannerCategory::documentaryNature), u"LiveBannerCategory.documentaryNature");
}

TEST(LiveBanner, NormaliseSplitsDigitsFromWords) {
    // The slash and the exclamation mark turn into spaces, runs of spaces shrink to one, and one
    // space is kept at both ends.
    EXPECT_EQ(banner_detail::normalise(QStringLiteral("24hr News/Live!")), u" 24 hr news live ");
    // An absent text is a single space, not an empty string.
    EXPECT_EQ(banner_detail::normalise(std::nullopt), u" ");
    EXPECT_EQ(banner_detail::normalise(QStringLiteral("Tom & Jerry's")), u" tom & jerry's ");
}

TEST(ChannelInitials, ShortLettersOrNumbers) {
    // The results stay within four characters: five words give NGWE, and the number joins in SKY1
    // but is left out for "Sky 100".
    const struct {
        const char* name;
        const char* initials;
    } cases[] = {
        {"BBC One HD", "BBC"},
        {"Channel 4", "4"},
        {"Sky Sports 1", "SKY1"},
        {"Nickelodeon", "NICK"},
        {"Discovery Science", "DS"},
        {"TV", nullptr},
        {"24 Kitchen", "24"},
        {"National Geographic Wild Earth Extra", "NGWE"},
        {"", nullptr},
        {"!!!", nullptr},
        {"Sky 100", "SKY"},
    };
    for (const auto& c : cases) EXPECT_EQ(channelInitials(QString::fromUtf8(c.name)), opt(c.initials)) << c.name;
    EXPECT_EQ(channelInitials(std::nullopt), std::nullopt);
}

} // namespace
