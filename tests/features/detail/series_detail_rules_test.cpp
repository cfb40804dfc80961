// The rules of a series' page without a screen: the merge of the full record with the list item,
// the season the page opens on, and the episode bar's range, order and count texts.
#include "features/detail/SeriesDetailRules.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::detail;
using namespace Qt::StringLiterals;

namespace {

// The number is optional because some episodes come without one; the other fields keep their
// defaults.
Episode numbered(qint64 season, std::optional<qint64> number, const QString& id) {
    Episode::Data d;
    d.id = id;
    d.season = season;
    d.episodeNum = number;
    return Episode(std::move(d));
}

// Each season gets episodes 1 and 4 with ids made from both numbers, so season 2 holds s2e1 and
// s2e4. An empty list gives a series without seasons.
Series withSeasons(const QList<qint64>& seasons) {
    Series::Data d;
    d.seriesId = u"9"_s;
    d.name = u"Show"_s;
    for (const qint64 s : seasons)
        d.episodes.insert(s, {numbered(s, 1, u"s%1e1"_s.arg(s)), numbered(s, 4, u"s%1e4"_s.arg(s))});
    return Series(std::move(d));
}

} // namespace

TEST(SeriesDetailRules, TheListItemKeepsAHighResolutionNameAndCategoryButNeverUnknown) {
    struct Case {
        const char* name;
        QString listedName;
        std::optional<QString> listedCategory;
        std::optional<QString> loadedCategory;
        // The expected merged name; the underscore only keeps it apart from the case's label
        // above.
        QString name_;
        std::optional<QString> category;
    };
    // Name and category are decided separately. The 4K item keeps both of its own, "Unknown" loses
    // both to the record, a missing record category is filled from the list, and a plain rename
    // keeps the listed name but takes the record's category.
    const QList<Case> cases{
        {"4K copy", u"Show 4K"_s, u"uhd"_s, u"plain"_s, u"Show 4K"_s, u"uhd"_s},
        {"unknown name", u"Unknown"_s, u"list"_s, u"plain"_s, u"Show"_s, u"plain"_s},
        {"record without a category", u"Show"_s, u"list"_s, std::nullopt, u"Show"_s, u"list"_s},
        {"renamed in the list", u"Show (US)"_s, u"list"_s, u"plain"_s, u"Show (US)"_s, u"plain"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Series::Data loaded;
        loaded.seriesId = u"9"_s;
        loaded.name = u"Show"_s;
        loaded.categoryId = c.loadedCategory;
        loaded.episodes.insert(1, {numbered(1, 1, u"e1"_s)});
        Series::Data listed;
        listed.seriesId = u"9"_s;
        listed.name = c.listedName;
        listed.categoryId = c.listedCategory;
        listed.playlistId = u"p1"_s;
        listed.tmdbId = 77;
        // The full record goes first and the list item second. Both are Series, so swapping them
        // would still compile.
        const Series merged = guardSeries(Series(loaded), Series(listed));
        EXPECT_EQ(merged.name(), c.name_);
        EXPECT_EQ(merged.categoryId(), c.category);
        // The listed item has no episodes, so a merge that took its map would give 0 here.
        EXPECT_EQ(merged.episodes().value(1).size(), 1); // the record's episodes stay
    }
}

TEST(SeriesDetailRules, TheOpeningSeasonIsTheRequestedEpisodesElseTheFirstNumberedOne) {
    struct Case {
        const char* name;
        QList<qint64> seasons;
        std::optional<QString> resumeId;
        std::optional<qint64> season;
        // True only when the requested id was found in the series, not merely when a request was
        // made.
        bool seated;
    };
    // Season 0 holds the specials and opens by default only when nothing else exists. The spaces
    // around s2e4 are ignored, and x9 matches no episode, so that case falls back to season 1 as
    // if nothing had been asked.
    const QList<Case> cases{
        {"specials come first but season 1 opens", {0, 1, 2}, std::nullopt, 1, false},
        {"specials only", {0}, std::nullopt, 0, false},
        {"no seasons", {}, std::nullopt, std::nullopt, false},
        {"a request opens its season", {0, 1, 2}, u" s2e4 "_s, 2, true},
        {"a request for a special", {0, 1, 2}, u"s0e1"_s, 0, true},
        {"a request for another show's episode", {1, 2}, u"x9"_s, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same 600 is passed even without a request, so a position alone must not seat the
        // page.
        const OpeningSeason opening = openingSeason(withSeasons(c.seasons), c.resumeId, 600);
        // Compares optionals, so no season at all stays distinct from season 0.
        EXPECT_EQ(opening.season, c.season);
        EXPECT_EQ(opening.seated, c.seated);
    }
}

TEST(SeriesDetailRules, TheBarNamesTheSpanInTheChosenOrderAndCountsTheEpisodes) {
    const auto season = [](const QList<std::optional<qint64>>& numbers) {
        QList<Episode> out;
        // The id uses the list's size before the append, giving e0, e1 and so on, unique even for
        // unnumbered episodes.
        for (const auto& n : numbers) out.append(numbered(1, n, u"e%1"_s.arg(out.size())));
        return out;
    };
    struct Case {
        const char* name;
        QList<Episode> episodes;
        // The label is short at 400 and full at 480, so the switch lies between them.
        double width;
        QString ascending;
        QString descending;
        QString sortShown; // ascending
        QString count;
    };
    // Parentheses make eight empty entries; braces would make a list of two.
    const QList<std::optional<qint64>> none(8, std::nullopt);
    // The span runs from the lowest to the highest number, while the count is the list's size: 3,
    // 4, 10 reads 3 - 10 but 3 episodes. Unnumbered entries are left out of the span yet still
    // counted, and with no numbers at all the span is 1 to the size.
    const QList<Case> cases{
        {"no numbers", season(none), 1280, u"Episode 1 - 8"_s, u"Episode 8 - 1"_s, u"Sort: Episode 1 - 8"_s,
         u"8 Episodes"_s},
        {"gaps", season({3, 4, 10}), 1280, u"Episode 3 - 10"_s, u"Episode 10 - 3"_s, u"Sort: Episode 3 - 10"_s,
         u"3 Episodes"_s},
        {"narrow screen", season({3, 4, 10}), 400, u"Episode 3 - 10"_s, u"Episode 10 - 3"_s, u"3 - 10"_s,
         u"3 Episodes"_s},
        {"some unnumbered", season({std::nullopt, 2, 5}), 480, u"Episode 2 - 5"_s, u"Episode 5 - 2"_s,
         u"Sort: Episode 2 - 5"_s, u"3 Episodes"_s},
        {"one episode", season({1}), 1280, u"Episode 1 - 1"_s, u"Episode 1 - 1"_s, u"Sort: Episode 1 - 1"_s,
         u"1 Episode"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EpisodeSpan span = episodeSpan(c.episodes);
        EXPECT_EQ(rangeText(span, false), c.ascending);
        EXPECT_EQ(rangeText(span, true), c.descending);
        EXPECT_EQ(sortLabel(span, false, c.width), c.sortShown);
        EXPECT_EQ(episodeCountText(c.episodes.size()), c.count);
    }
    // The short form follows the chosen order too.
    EXPECT_EQ(sortLabel(episodeSpan(season({3, 4, 10})), true, 400), u"10 - 3"_s);
    // No episodes gives an empty text, not a zero count.
    EXPECT_EQ(episodeCountText(0), QString());
}
