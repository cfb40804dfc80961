/*
 * Checks how copies of the same film or series are recognised, labelled and ranked. A title and
 * its optional year text become keys of cleaned name and year, and two titles count as the same
 * when their keys agree. Each copy then gets a label from its name and a score against a wanted
 * language and year. The helpers keep an absent text apart from an empty one, and a fixed current
 * year keeps the results the same over time.
 */
#include "data/domain/TitleVersions.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// The newest year accepted is two past this one: 2028 is kept, while 2029 and 2049 are treated as
// no year. Changing it moves those cases.
constexpr int kVersionsNowYear = 2026;

std::optional<QString> textOrNone(const char* s) {
    if (!s) return std::nullopt;
    return QString::fromUtf8(s);
}

// Joins the keys in the order they are returned, so the cases fix both their order and their
// number; no key gives an empty text.
QString spelled(const char* title, const char* yearText) {
    QStringList out;
    for (const KeyYear& k : versionSpellings(QString::fromUtf8(title), textOrNone(yearText), kVersionsNowYear))
        out << toString(k);
    return out.join(u' ');
}

Movie film(const char* id, const char* name, const char* year = nullptr, const char* poster = nullptr) {
    Movie::Data d;
    d.streamId = QString::fromUtf8(id);
    d.name = QString::fromUtf8(name);
    d.year = textOrNone(year);
    d.poster = textOrNone(poster);
    return Movie(std::move(d));
}

TEST(TitleVersions, SpellingsOfProviderNames) {
    struct Case {
        const char* title;
        const char* yearText;
        const char* keys;
    };
    // A trailing year without parentheses is ambiguous, so The Batman 2022 gives one key with the
    // digits in the name and a second with 2022 as the year. An ampersand likewise adds a spelling
    // with and. Se7en comes out as se7 because its ending en is cut like a language tag.
    const Case cases[] = {
        {"Tom & Jerry (2021)", nullptr, "KeyYear(tomjerry, 2021) KeyYear(tomandjerry, 2021)"},
        {"Tom and Jerry", nullptr, "KeyYear(tomandjerry, none)"},
        {"EN - Dune 4K", "2021", "KeyYear(dune, 2021)"},
        {"Dune (2021)", nullptr, "KeyYear(dune, 2021)"},
        {"Dune (2021) 4K", "1999", "KeyYear(dune, 2021)"}, // the name's own year wins
        {"DUNE [MULTI] 2021", nullptr, "KeyYear(dune2021, none) KeyYear(dune, 2021)"},
        {"The Batman 2022", nullptr, "KeyYear(thebatman2022, none) KeyYear(thebatman, 2022)"},
        {"Blade Runner 2049", nullptr, "KeyYear(bladerunner2049, none)"}, // too far ahead to be a year
        {"NF-DO - La Casa de Papel", nullptr, "KeyYear(dolacasadepapel, none) KeyYear(lacasadepapel, none)"},
        {"Se7en", nullptr, "KeyYear(se7, none)"},
        {"Heat", "1850", "KeyYear(heat, none)"},
        {"Heat", "2029", "KeyYear(heat, none)"},
        {"Heat", "2028", "KeyYear(heat, 2028)"},
        {"Heat", " 1995 ", "KeyYear(heat, 1995)"},
        {"Heat", "soon", "KeyYear(heat, none)"},
        {"X", nullptr, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(spelled(c.title, c.yearText), QString::fromUtf8(c.keys)) << c.title;
}

TEST(TitleVersions, SameTitleVerdicts) {
    struct Case {
        const char* a;
        const char* aYear;
        const char* b;
        const char* bYear;
        bool same;
    };
    // A missing year does not rule a match out, but two known years have to agree: Dune (2021)
    // matches |FR| Dune and not Dune (1984). One shared spelling is enough, which is how The
    // Batman 2022 meets The Batman (2022).
    const Case cases[] = {
        {"Dune (2021) 4K", nullptr, "DUNE [MULTI] 2021", nullptr, true},
        {"Dune (2021) 4K", nullptr, "|FR| Dune", nullptr, true},
        {"FR - Dune (2021)", nullptr, "EN - Dune 4K", "2021", true},
        {"Dune (2021)", nullptr, "Dune CAM", nullptr, true},
        {"Dune (2021)", nullptr, "Dune: Part Two", nullptr, false},
        {"Dune (2021)", nullptr, "Dune (1984)", nullptr, false},
        {"Dune (2021)", nullptr, "Dune", "1984", false},
        {"The Batman 2022", nullptr, "The Batman (2022)", nullptr, true},
        {"Batman (1989)", nullptr, "Batman (2022)", nullptr, false},
        {"Tom & Jerry (2021)", nullptr, "Tom and Jerry", nullptr, true},
        {"NF-DO - La Casa de Papel", nullptr, "ES - La Casa de Papel", nullptr, true},
        {"NF - Dark", nullptr, "Dark (2017)", nullptr, true},
        {"Avatar (2009)", nullptr, "Avatar: The Way of Water (2022)", nullptr, false},
        {"Avatar (2009)", nullptr, "|EN| Avatar", nullptr, true},
        {"The Matrix", nullptr, "The Matrix Reloaded", nullptr, false},
        {"X", nullptr, "X", nullptr, false}, // no key at all
    };
    for (const Case& c : cases) {
        const auto a = versionSpellings(QString::fromUtf8(c.a), textOrNone(c.aYear), kVersionsNowYear);
        const auto b = versionSpellings(QString::fromUtf8(c.b), textOrNone(c.bYear), kVersionsNowYear);
        // Both orders are tested, since the verdict must not depend on which copy comes first.
        EXPECT_EQ(isSameTitleVersion(a, b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(isSameTitleVersion(b, a), c.same) << c.b << " / " << c.a;
    }
}

TEST(TitleVersions, ProbeTermAndCore) {
    // Words of two letters are too short to probe with, so Up (2009) gives none; otherwise the
    // longest word wins, as runner does over blade. Unlike the key, the probe keeps Se7en whole.
    const std::pair<const char*, const char*> probes[] = {
        {"It", ""},
        {"Up (2009)", ""},
        {"The Lord of the Rings: The Two Towers", "towers"},
        {"Se7en", "se7en"},
        {"EN - Dune 4K", "dune"},
        {"Blade Runner (1982)", "runner"},
        {"The Cat", "cat"}, // a stop word gives way to a later word as long
        {"Out of Time (2003)", "time"},
        {"Cat Dog", "cat"},  // otherwise the earlier word keeps a tie
        {"HD 1080", "1080"}, // only tags: the longest word of all
    };
    for (const auto& [title, term] : probes)
        EXPECT_EQ(versionProbeTerm(QString::fromUtf8(title)), QString::fromUtf8(term)) << title;

    // At most one trailing tag is cut, so dunehdcam keeps hd. Real words can lose their ending
    // too, as avatar becomes avat, and xhd stays whole because a single letter would be left.
    const std::pair<const char*, const char*> cores[] = {
        {"thematrixhd", "thematrix"}, {"avatar", "avat"}, {"dune", "dune"},   {"se7en", "se7"},
        {"dunehdcam", "dunehd"},      {"xhd", "xhd"},     {"DUNE4K", "DUNE"}, {"", ""},
    };
    for (const auto& [key, core] : cores)
        EXPECT_EQ(versionCore(QString::fromUtf8(key)), QString::fromUtf8(core)) << key;
}

TEST(TitleVersions, CopiesRankAndLabel) {
    struct Case {
        Movie item;
        const char* label;
        int score; // against a French source of 2021
    };
    // The score adds 32 for high resolution, 8 for the source's language, 4 for English, 2 for a
    // copy that is not a cam and 1 for the same year. Each part outweighs all smaller ones
    // together, as 8 beats 4 + 2 + 1 = 7. The label shows the resolution ahead of a tag; with
    // neither it shows the year, or else a dot.
    const Case cases[] = {
        {film("1", "EN - Dune 4K"), "4K", 32 + 4 + 2},
        {film("2", "FR - Dune", nullptr, "http://img/a.jpg"), "FR", 8 + 2},
        {film("3", "Dune CAM"), "•", 0},
        {film("4", "Dune (2021)"), "2021", 2 + 1},
        {film("5", "Dune", " 2021 "), "2021", 2 + 1},
        {film("6", "EN - Dune HDTS"), "EN", 4 + 2}, // hdts is no cam word of its own
        {film("7", "NF-DO - Dune"), "Netflix", 2},
        {film("8", "4K-NF - Dune"), "4K", 32 + 2},
    };
    for (const Case& c : cases) {
        const TitleVersion v = titleVersionOf(c.item, 0);
        EXPECT_EQ(v.label, QString::fromUtf8(c.label)) << c.item.name().toStdString();
        EXPECT_EQ(rankVersion(v, QStringLiteral("fr"), 2021), c.score) << c.item.name().toStdString();
    }
    // With no wanted language or year, the French tag earns nothing and just the 2 for not being a
    // cam copy remains.
    EXPECT_EQ(rankVersion(titleVersionOf(film("2", "FR - Dune"), 0), QString(), std::nullopt), 2);
}

TEST(TitleVersions, CopyFieldsFromFilmsAndSeries) {
    // The year in the name beats the separate 1999, and a poster of blanks counts as no artwork.
    const TitleVersion cam = titleVersionOf(film("7", "Dune (2021) CAM", "1999", "   "), 3);
    EXPECT_EQ(cam.id, u"7");
    EXPECT_EQ(cam.year, 2021);
    EXPECT_TRUE(cam.camCopy);
    EXPECT_FALSE(cam.hasArt);
    EXPECT_EQ(cam.art, std::nullopt);
    EXPECT_EQ(cam.order, 3);
    EXPECT_FALSE(cam.isSeries());

    Series::Data d;
    d.seriesId = QStringLiteral("s9");
    d.name = QStringLiteral("Dark 4K");
    d.cover = QStringLiteral("  http://img/c.jpg ");
    d.year = QStringLiteral("2017");
    d.categoryId = QStringLiteral("12");
    const TitleVersion dark = titleVersionOf(Series(std::move(d)), 0);
    EXPECT_TRUE(dark.isSeries());
    EXPECT_EQ(dark.id, u"s9");
    EXPECT_TRUE(dark.highRes);
    EXPECT_FALSE(dark.camCopy);
    EXPECT_EQ(dark.art, u"http://img/c.jpg");
    EXPECT_EQ(dark.categoryId, u"12");
    EXPECT_EQ(dark.year, 2017);
}

TEST(TitleVersions, TagMeanings) {
    // Tags are trimmed and compared without case; an unknown, blank or absent tag gives no meaning
    // rather than an empty one.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {QStringLiteral(" EN "), QStringLiteral("English")},
        {QStringLiteral("vf"), QStringLiteral("French")},
        {QStringLiteral("4K"), QStringLiteral("4K Ultra HD")},
        {QStringLiteral("ds"), QStringLiteral("Disney+")},
        {QStringLiteral("xx"), std::nullopt},
        {QStringLiteral("  "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [tag, meaning] : cases)
        EXPECT_EQ(versionTagMeaning(tag), meaning) << tag.value_or(QString()).toStdString();
}

} // namespace
