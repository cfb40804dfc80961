#include "state/home/TrendingKeys.h"

#include <gtest/gtest.h>

using namespace tarvo::state;
using namespace Qt::StringLiterals;

TEST(TrendingKeys, TitlesReduceToNameAndYear) {
    struct Case {
        QString title;
        std::optional<QString> key;
    };
    const std::vector<Case> cases{
        {u"Oppenheimer (2023)"_s, u"oppenheimer|2023"_s},
        {u"|EN| Oppenheimer 2023 4K"_s, u"oppenheimer|2023"_s},
        {u"  The Batman [MULTI] (2022) "_s, u"the batman multi|2022"_s},
        // A word before a colon belongs to the name, so a sequel keeps its own key.
        {u"Dune: Part Two (2024)"_s, u"dune part two|2024"_s},
        {u"FR - Dune: Part Two (2024)"_s, u"dune part two|2024"_s},
        {u"Dune (2021)"_s, u"dune|2021"_s},
        // Provider codes in capitals before a colon are tags; two of them go.
        {u"FR: Amélie (2001)"_s, u"am lie|2001"_s},
        {u"EN - NF: Glass Onion 2022"_s, u"glass onion|2022"_s},
        // The tag stays when fewer than three letters of name would be left.
        {u"EN - Up (2009)"_s, u"en up|2009"_s},
        {u"Blade Runner 2049 (2017)"_s, u"blade runner 2049|2017"_s},
        {u"No Year Here"_s, std::nullopt},
        {u"2012"_s, std::nullopt},
        {u"UP: 2009"_s, std::nullopt},
        {u"   "_s, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(trendingCanonKey(c.title), c.key) << c.title.toStdString();
}

TEST(TrendingKeys, CatalogueNamesMatchByKeyOrByLettersWithTheYearsAgreeing) {
    struct Case {
        QString name;
        QString key;
        QString year;
        bool matches;
    };
    const std::vector<Case> cases{
        {u"|EN| Oppenheimer 2023 4K"_s, u"oppenheimer|2023"_s, u"2023"_s, true},
        {u"Oppenheimer"_s, u"oppenheimer|2023"_s, u"2023"_s, true}, // no year in the name
        {u"Oppenheimer (2022)"_s, u"oppenheimer|2023"_s, u"2023"_s, false},
        {u"Oppenheimer (2022)"_s, u"oppenheimer|2023"_s, u""_s, true}, // no wanted year
        {u"Spider-Man: No Way Home"_s, u"spider man no way home|2021"_s, u"2021"_s, true},
        {u"Dune: Part Two (2024)"_s, u"dune|2021"_s, u""_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trendingTitleMatches(c.name, c.key, c.year), c.matches) << c.name.toStdString();
}

TEST(TrendingKeys, TheHostOfAServerAddress) {
    EXPECT_EQ(tvHost(u" HTTPS://Panel.Example.COM:8080/player_api.php?user=a "_s), u"panel.example.com"_s);
    EXPECT_EQ(tvHost(u"panel.example.com/c/"_s), u"panel.example.com"_s);
    EXPECT_EQ(tvHost(u"://host:80"_s), u"host"_s);
    EXPECT_EQ(tvHost(u"host?x=1"_s), u"host"_s);
    // The host is sent to our web service: a login in the address stays behind.
    EXPECT_EQ(tvHost(u"http://alice:s3cret@Panel.Example:8080/get.php"_s), u"panel.example"_s);
    EXPECT_EQ(tvHost(u"bob@panel.example/x?u=a@b"_s), u"panel.example"_s);
}
