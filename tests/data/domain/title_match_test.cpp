/*
 * Checks the text rules that turn provider titles and channel names into comparable forms, and the
 * matchers that build on them. For films, leading tags and bracketed notes are cut, years and
 * languages are read, and the best candidate for a wanted title is picked. For channels, a name
 * becomes a key of words, numbers and regions, and a quality score orders the channels that match.
 */
#include "data/domain/TitleMatch.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

struct TextCase {
    const char* in;
    const char* out;
};

TEST(TitleMatch, DisplayTitleSpellsOutBrandTags) {
    // The separator after a known tag may be a dash, colon or bar and comes out as a dash. A
    // resolution joined to the brand moves behind it, so 4K-NF: Dark reads Netflix 4K - Dark. NF -
    // X stays as it is while NF - Up is spelled out: one letter after the tag is too little.
    const TextCase cases[] = {
        {"NF - Stranger Things", "Netflix - Stranger Things"},
        {"4K-NF: Dark", "Netflix 4K - Dark"},
        {"NF - X", "NF - X"},
        {"NF - Up", "Netflix - Up"},
        {"d+ | Loki", "Disney+ - Loki"},
        {"XYZ - Film", "XYZ - Film"},
        {"  Plain Title  ", "  Plain Title  "},
        {"NF-Dark", "NF-Dark"}, // no blank after the separator
    };
    for (const auto& c : cases) EXPECT_EQ(displayTitle(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(displayTitle(std::nullopt), u"");
}

TEST(TitleMatch, NormaliseTitleCutsTagsAndNotes) {
    // Cutting stops after three leading tags: EN - 4K - HEVC - DE - Dune loses the first three and
    // keeps de, giving dedune. Letters outside plain a to z are dropped, not folded, so Amélie
    // gives amlie and a Cyrillic title gives an empty text. A year in parentheses survives as
    // digits, other notes do not.
    const TextCase cases[] = {
        {"|EN| The Matrix (1999) [Multi-Sub]", "thematrix1999"},
        {"EN - FR - Amelie", "amelie"},
        {"NETFLIX - Dark", "netflixdark"},
        {"EN - 4K - HEVC - DE - Dune", "dedune"},
        {"Amélie", "amlie"},
        {"Тёмный рыцарь", ""},
        {"Heat (Director's Cut) (1995)", "heat1995"},
    };
    for (const auto& c : cases) EXPECT_EQ(normaliseTitle(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TitleMatch, PlainSearchTitleKeepsCase) {
    EXPECT_EQ(plainSearchTitle(QStringLiteral("|EN|  The   Matrix (Remastered) [HD]")), u"The Matrix");
    EXPECT_EQ(plainSearchTitle(QStringLiteral("FR - Amélie (2001)")), QString::fromUtf8("Amélie (2001)"));
}

TEST(TitleMatch, YearsAndLanguageTags) {
    // The first year in parentheses wins; a bare 2021 is not read as a year, and 1850 is out of
    // range.
    EXPECT_EQ(yearOfTitle(QStringLiteral("Dune (2021) (1984)")), 2021);
    EXPECT_EQ(yearOfTitle(QStringLiteral("Dune 2021")), std::nullopt);
    EXPECT_EQ(yearOfTitle(QStringLiteral("Dune (1850)")), std::nullopt);
    EXPECT_EQ(languageTagOf(QStringLiteral("|FR| Amelie")), u"fr");
    // The tag is returned even when it names no language, so a caller can get a brand tag such as
    // nf here.
    EXPECT_EQ(languageTagOf(QStringLiteral("NF - Dark")), u"nf");
    EXPECT_EQ(languageTagOf(QStringLiteral("Dark")), std::nullopt);
    EXPECT_TRUE(isKnownLeadingTag(QStringLiteral("HEVC")));
    EXPECT_FALSE(isKnownLeadingTag(QStringLiteral("netflix")));
}

TEST(TitleMatch, PickBestMatchScoresYearLanguageAndCopyQuality) {
    const QStringList candidates{QStringLiteral("The Matrix (2003)"), QStringLiteral("EN - The Matrix (1999)"),
                                 QStringLiteral("FR - The Matrix (1999)")};
    const auto self = [](const QString& s) { return s; };
    // The 2003 copy loses on its year; of the two left, English is preferred when no language is
    // asked for.
    EXPECT_EQ(pickBestMatch(candidates, self, QStringLiteral("The Matrix (1999)")), u"EN - The Matrix (1999)");
    EXPECT_EQ(pickBestMatch(candidates, self, QStringLiteral("The Matrix (1999)"), QStringLiteral(" FR ")),
              u"FR - The Matrix (1999)");
    // Without a wanted year every year is accepted; the English copy still wins.
    EXPECT_EQ(pickBestMatch(candidates, self, QStringLiteral("The Matrix")), u"EN - The Matrix (1999)");
    const QStringList copies{QStringLiteral("Dune CAM"), QStringLiteral("Dune")};
    EXPECT_EQ(pickBestMatch(copies, self, QStringLiteral("Dune")), u"Dune");
    // This title normalises to an empty text, which must match nothing instead of everything.
    EXPECT_EQ(pickBestMatch(candidates, self, QStringLiteral("Тёмный рыцарь")), std::nullopt);
    EXPECT_EQ(pickBestMatch(candidates, self, QStringLiteral("Heat")), std::nullopt);
    EXPECT_EQ(pickBestMatch(QStringList{}, self, QStringLiteral("Heat")), std::nullopt);
}

TEST(TitleMatch, BrandSearchAliases) {
    EXPECT_TRUE(searchAliasPatterns(QStringLiteral("ne")).isEmpty());
    EXPECT_EQ(searchAliasPatterns(QStringLiteral("Netflix")),
              (QStringList{QStringLiteral("nf - %"), QStringLiteral("nf-do - %"), QStringLiteral("4k-nf - %")}));
    // The words after the brand narrow the list: 4k drops the nf-do pattern but keeps plain nf.
    EXPECT_EQ(searchAliasPatterns(QStringLiteral("netflix 4k")),
              (QStringList{QStringLiteral("nf - %"), QStringLiteral("4k-nf - %")}));
    EXPECT_EQ(searchAliasPatterns(QStringLiteral("disney")),
              (QStringList{QStringLiteral("d+ - %"), QStringLiteral("4k-d+ - %")}));
    const auto netflix = brandAliasMatcher(QStringLiteral("netflix"));
    EXPECT_TRUE(netflix(QStringLiteral("nf - dark")));
    EXPECT_FALSE(netflix(QStringLiteral("amz - dark")));
    // The query may run past the brand into the title: netflix - da still finds nf - dark.
    EXPECT_TRUE(brandAliasMatcher(QStringLiteral("netflix - da"))(QStringLiteral("nf - dark")));
    EXPECT_FALSE(brandAliasMatcher(QStringLiteral("xy"))(QStringLiteral("nf - dark")));
}

TEST(ChannelNames, KeysMatchOrNot) {
    // Numbers have to agree, so ESPN 2 does not match ESPN. Regions conflict only when both names
    // carry one: FOX US matches FOX but not FOX AU. TV and HD leave no usable word, so neither
    // matches even itself.
    const struct {
        const char* a;
        const char* b;
        bool match;
    } cases[] = {
        {"Sky Sports 1 HD", "SKY SPORTS ONE UK", true},
        {"BBC One HD", "BBC Two", false},
        {"ESPN 2", "ESPN", false},
        {"FOX US", "FOX AU", false},
        {"FOX US", "FOX", true},
        {"Channel 4", "4", false},
        {"TV", "TV", false},
        {"HD", "HD", false},
        {"Discovery Channel", "Discovery", true},      // stop word dropped, "discovery" is long
        {"Sky Sports Main Event", "Sky Sports", true}, // two words contained
        {"Fox News", "Fox", false},                    // one short word is not enough
        {"BBC (UK) One", "BBC One", true},             // parts in parentheses are ignored
        {"Nat Geo+", "Nat Geo Plus", true},
        {"The Channel", "the channel", true}, // equal word sets, stop words or not
    };
    for (const auto& c : cases) {
        const auto a = channelNameKey(QString::fromUtf8(c.a));
        const auto b = channelNameKey(QString::fromUtf8(c.b));
        EXPECT_EQ(channelKeysMatch(a, b), c.match) << c.a << " / " << c.b;
        EXPECT_EQ(channelKeysMatch(b, a), c.match) << c.b << " / " << c.a;
        // The index must agree with the plain rule.
        const ChannelNameIndex index({{QString(), QString::fromUtf8(c.b)}});
        EXPECT_EQ(index.match(QString::fromUtf8(c.a)).size(), c.match ? 1 : 0) << c.a << " / " << c.b;
    }
}

TEST(ChannelNames, KeyParts) {
    const auto key = channelNameKey(QStringLiteral("Sky Sports One UK HD [Backup]"));
    // Sports is cut to sport and One is read as the number 1, which lets Sky Sports One and Sky
    // Sports 1 agree. HD and the bracketed note add nothing to these sets.
    EXPECT_EQ(key.words, (QSet<QString>{QStringLiteral("sky"), QStringLiteral("sport")}));
    EXPECT_EQ(key.numbers, QStringList{QStringLiteral("1")});
    EXPECT_EQ(key.regions, QSet<QString>{QStringLiteral("uk")});
    // "us" counts as a region only as the first or last token.
    EXPECT_EQ(channelNameKey(QStringLiteral("Us Weekly TV")).regions, QSet<QString>{QStringLiteral("us")});
    EXPECT_TRUE(channelNameKey(QStringLiteral("Best of us tv")).regions.isEmpty());
    EXPECT_TRUE(channelNameKey(QStringLiteral("Best of us tv")).words.contains(QStringLiteral("us")));
}

TEST(ChannelNames, QualityScore) {
    // HD has to be a word of its own, so HDTV scores 0. An alt mark outweighs it: Sports HD (alt)
    // ends at -3.
    const struct {
        const char* name;
        int score;
    } cases[] = {
        {"Sports 4K HD", 5}, {"Sports SD backup", -7}, {"Sports", 0}, {"Sports FHD", 3},
        {"HDTV", 0},         {"News VIP RAW", -10},    {"UHD-4K", 3}, {"Sports HD (alt)", -3},
    };
    for (const auto& c : cases) EXPECT_EQ(channelQualityScore(QString::fromUtf8(c.name)), c.score) << c.name;
}

struct Ch {
    QString epg;
    QString name;
};

TEST(ChannelNames, MatchChannelsGuideIdFirstThenNames) {
    const QList<Ch> items{
        {QStringLiteral("sky.sports1"), QStringLiteral("Sky Sports 1 SD")},
        {QStringLiteral("other"), QStringLiteral("Sky Sports One UK")},
        {QStringLiteral(" SKY.SPORTS1 "), QStringLiteral("Sky Sports 1 FHD")},
        {QString(), QStringLiteral("Sky Sports 1 HD")},
        {QString(), QStringLiteral("Sky Sports 2 HD")},
    };
    const auto matches = matchChannels(
        items, [](const Ch& c) { return c.epg; }, [](const Ch& c) { return c.name; }, QStringLiteral("SKY SPORTS 1"),
        QStringLiteral("sky.sports1"));
    // Two items share the wanted guide id once blanks and case are ignored, and they come first,
    // sorted by score: FHD with 3, then SD. The name matches follow, so HD stands behind SD
    // despite its better picture. Sky Sports 2 HD is left out because its number differs.
    ASSERT_EQ(matches.size(), 4);
    EXPECT_EQ(matches[0].item.name, u"Sky Sports 1 FHD");
    EXPECT_EQ(matches[0].score, 3);
    EXPECT_EQ(matches[1].item.name, u"Sky Sports 1 SD");
    EXPECT_EQ(matches[2].item.name, u"Sky Sports 1 HD");
    EXPECT_EQ(matches[3].item.name, u"Sky Sports One UK");

    // An unusable wanted name can only match by guide id.
    const auto onlyGuide = matchChannels(
        items, [](const Ch& c) { return c.epg; }, [](const Ch& c) { return c.name; }, QStringLiteral("HD"),
        QStringLiteral("other"));
    ASSERT_EQ(onlyGuide.size(), 1);
    EXPECT_EQ(onlyGuide[0].item.name, u"Sky Sports One UK");
    EXPECT_TRUE(matchChannels(
                    items, [](const Ch& c) { return c.epg; }, [](const Ch& c) { return c.name; }, QStringLiteral("TV"))
                    .isEmpty());
}

} // namespace
