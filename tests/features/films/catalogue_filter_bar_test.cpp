/*
 * Tests the rules behind the catalogue's filter bar and category picker: the counting progress and
 * badge numbers, the label of the current selection, the sort menu and the picker's rows. Nearly
 * all of them are plain functions fed from tables of inputs, with no window or database involved.
 * A selection travels as one id string, where a prefix marks a media group and a reserved id marks
 * the cinema entry, and the label, badge and row rules must all read it alike. The last test also
 * runs the rows through the picker's model.
 */
#include "features/films/CatalogueFilterBarRules.h"
#include "features/films/CategoryPickerModel.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::ui;
using namespace Qt::StringLiterals;

namespace {

// The categories get the ids "0", "1" and so on. The counted number is set independently of byId,
// so a case can claim more counted categories than exist.
CatalogueStats barStats(qint64 total, int categories, qint64 counted, QHash<QString, qint64> byId = {}) {
    CatalogueStats s;
    s.total = total;
    for (int i = 0; i < categories; ++i) s.categories.push_back(Category(QString::number(i), u"C"_s));
    s.counted = counted;
    s.byId = std::move(byId);
    return s;
}

// An asterisk marks a selected row, so one string comparison checks order, text and selection
// together.
QStringList rowTexts(const std::vector<CategoryPickerRow>& rows) {
    QStringList out;
    for (const CategoryPickerRow& r : rows) out << r.label + (r.selected ? u"*"_s : QString());
    return out;
}

} // namespace

TEST(CatalogueCounts, CountingPercentIsStrictlyBetweenNoneAndAll) {
    struct Case {
        std::optional<CatalogueStats> stats;
        std::optional<int> want;
    };
    // The percentage is rounded down: 2 of 3 gives 66, and 1 of 150 gives 0, which counts as
    // nothing to show. With all counted, more counted than exist, or no categories at all there is
    // no percentage either.
    const Case cases[] = {
        {std::nullopt, std::nullopt},      {barStats(0, 4, 3), 75},           {barStats(0, 150, 1), std::nullopt},
        {barStats(0, 4, 4), std::nullopt}, {barStats(0, 4, 5), std::nullopt}, {barStats(0, 0, 0), std::nullopt},
        {barStats(0, 4, 0), std::nullopt}, {barStats(0, 3, 2), 66},
    };
    for (const Case& k : cases) EXPECT_EQ(countingPercent(k.stats), k.want) << k.stats.has_value();
}

TEST(CatalogueCounts, DisplayCountGivesNothingForZero) {
    // No category means the total of 120. A category counted as 0 and an id that is absent from
    // the table both give nothing, so the caller cannot tell them apart.
    const auto s = barStats(120, 2, 2, {{u"a"_s, 7}, {u"b"_s, 0}});
    EXPECT_EQ(displayCount(s, std::nullopt), 120);
    EXPECT_EQ(displayCount(s, u"a"_s), 7);
    EXPECT_EQ(displayCount(s, u"b"_s), std::nullopt);
    EXPECT_EQ(displayCount(s, u"gone"_s), std::nullopt);
    EXPECT_EQ(displayCount(barStats(0, 1, 1), std::nullopt), std::nullopt);
    EXPECT_EQ(displayCount(std::nullopt, u"a"_s), std::nullopt);
}

TEST(CatalogueCounts, NumbersGetACommaEveryThreeDigits) {
    // The minus sign is not a digit for the grouping: -1234 becomes -1,234.
    const std::pair<qint64, const char*> cases[] = {{0, "0"},         {100, "100"},      {999, "999"},
                                                    {1000, "1,000"},  {12000, "12,000"}, {1234567, "1,234,567"},
                                                    {-1234, "-1,234"}};
    for (const auto& [n, want] : cases) EXPECT_EQ(formatCatalogueCount(n), QString::fromLatin1(want)) << n;
}

TEST(CatalogueCounts, TheBadgeNumberFollowsSearchGroupScopeAndStatistics) {
    // One of four categories is counted, which is where the 25 percent in the cases below comes
    // from; only c1 has a count.
    const auto stats = barStats(900, 4, 1, {{u"c1"_s, 40}});
    struct Case {
        const char* name;
        BadgeInputs in;
        std::optional<qint64> number;
        std::optional<int> percent;
    };
    // The inputs are search text, category, statistics, scope total and scope percentage. In the
    // first case the search wins, so the number is the 3 matches passed in, while the percentage
    // is 25 from the statistics and not the scope's 10. The scope's own figures count only when
    // there are no statistics, and its total only when no category is chosen either.
    const Case cases[] = {
        {"a search counts its matches whatever the statistics", {u" ab "_s, u"c1"_s, stats, 5000, 10}, 3, 25},
        {"a blank search is no search", {u"  "_s, u"c1"_s, stats, std::nullopt, std::nullopt}, 40, 25},
        {"a media group has no number", {QString(), u"__group__g1"_s, stats, 5000, std::nullopt}, std::nullopt, 25},
        {"no statistics and no category: the scope's total",
         {QString(), std::nullopt, std::nullopt, 5000, 40},
         5000,
         40},
        {"no statistics with a category: none", {QString(), u"c1"_s, std::nullopt, 5000, 40}, std::nullopt, 40},
        {"statistics without a category: their total", {QString(), std::nullopt, stats, 5000, 40}, 900, 25},
        {"a category without counted titles",
         {QString(), u"c9"_s, stats, std::nullopt, std::nullopt},
         std::nullopt,
         25},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(badgeCount(k.in, 3), k.number);
        EXPECT_EQ(badgePercent(k.in), k.percent);
    }
}

TEST(CatalogueCategoryLabel, NamesTheSelectionOrFallsBackToAll) {
    // The id g1 exists both as a category and as a group. Only the prefixed form of the id may
    // reach the group's name, "Weekend".
    const QList<NamedChoice> cats{{u"c1"_s, u"Drama"_s}, {u"g1"_s, u"Category named like a group"_s}};
    const QList<NamedChoice> groups{{u"g1"_s, u"Weekend"_s}};
    struct Case {
        std::optional<QString> id;
        bool cinema;
        const char* want;
    };
    // An id that no longer matches anything falls back to "All", and so does the cinema id when
    // the cinema entry is switched off.
    const Case cases[] = {
        {std::nullopt, true, "All"},
        {u"c1"_s, false, "Drama"},
        {u"g1"_s, false, "Category named like a group"},
        {u"__group__g1"_s, false, "Weekend"},
        {u"__group__gone"_s, false, "All"},
        {u"missing"_s, false, "All"},
        {u"__tarvo_at_the_movies__"_s, true, "Cinema"},
        {u"__tarvo_at_the_movies__"_s, false, "All"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(categorySelectorLabel(k.id, cats, groups, k.cinema, u"All"_s, u"Cinema"_s),
                  QString::fromLatin1(k.want))
            << k.id.value_or(u"none"_s).toStdString();
}

TEST(CatalogueSortMenu, ListsTheFourOrdersWithTheCurrentOneMarked) {
    const auto entries = sortMenuEntries(CatalogSort::year, true);
    ASSERT_EQ(entries.size(), 4);
    QStringList keys;
    for (const auto& e : entries) keys << e.labelKey;
    EXPECT_EQ(keys, (QStringList{u"sort_recently_added"_s, u"sort_title_az"_s, u"sort_year"_s, u"sort_rating"_s}));
    for (const auto& e : entries) {
        // The direction belongs to the current order alone; the other rows never show the upward
        // arrow, even though the flag passed in is true.
        EXPECT_EQ(e.current, e.sort == CatalogSort::year);
        EXPECT_EQ(e.arrowUp, e.sort == CatalogSort::year);
    }
    // Index 2 is the year row, so the current row itself loses the upward arrow when the flag is
    // false.
    EXPECT_FALSE(sortMenuEntries(CatalogSort::year, false)[2].arrowUp);
}

TEST(CategoryPickerRows, OrderFilterAndSelection) {
    CategoryPickerInputs in;
    in.categories = {{u"1"_s, u"Action"_s}, {u"2"_s, u"Catalan cinema"_s}, {u"3"_s, u"Comedy"_s}};
    in.groups = {{u"g1"_s, u"Weekend"_s}};
    in.showCinemaEntry = true;
    in.canEditGroups = true;
    struct Case {
        const char* name;
        QString filter;
        QString selected;
        QStringList rows;
        bool noMatch;
    };
    // The filter is trimmed and ignores case, so " CAT " finds "Catalan cinema". A filter that
    // matches something else drops the all row, as "com" does. Only a result without a single row
    // counts as no match, so "all", which leaves just the all row, does not.
    const Case cases[] = {
        {"no filter: every row in order",
         QString(),
         QString(),
         {u"All*"_s, u"What's On at the Movies"_s, u"Weekend"_s, u"Edit"_s, u"Action"_s, u"Catalan cinema"_s,
          u"Comedy"_s},
         false},
        {"the cinema row selected",
         QString(),
         u"__tarvo_at_the_movies__"_s,
         {u"All"_s, u"What's On at the Movies*"_s, u"Weekend"_s, u"Edit"_s, u"Action"_s, u"Catalan cinema"_s,
          u"Comedy"_s},
         false},
        {"a group selected",
         QString(),
         u"__group__g1"_s,
         {u"All"_s, u"What's On at the Movies"_s, u"Weekend*"_s, u"Edit"_s, u"Action"_s, u"Catalan cinema"_s,
          u"Comedy"_s},
         false},
        // "all categories" contains "cat": the all row stays; groups and actions go.
        {"cat keeps the all row", u" CAT "_s, u"2"_s, {u"All"_s, u"Catalan cinema*"_s}, false},
        {"a filter matching only categories", u"com"_s, QString(), {u"Comedy"_s}, false},
        {"xyz matches nothing", u"xyz"_s, QString(), {}, true},
        {"the all row alone is no empty list", u"all"_s, QString(), {u"All*"_s}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The lists and flags stay the same for all cases; only the filter and the selected id
        // change.
        in.filter = k.filter;
        in.selectedId = k.selected;
        const auto rows = categoryPickerRows(in, u"All"_s, u"Edit"_s);
        EXPECT_EQ(rowTexts(rows), k.rows);
        EXPECT_EQ(categoryPickerShowsNoMatch(rows), k.noMatch);
    }
}

TEST(CategoryPickerRows, PicksAndOptionalRows) {
    // The two optional flags are left at their defaults here, which must mean off.
    CategoryPickerInputs in;
    in.categories = {{u"7"_s, u"Drama"_s}};
    in.groups = {{u"g1"_s, u"Weekend"_s}};
    const auto rows = categoryPickerRows(in, u"All"_s, u"Edit"_s);
    // Without the cinema entry and the edit action those rows are absent.
    ASSERT_EQ(rows.size(), 3u);
    // The all row is picked with an empty id, a group with its prefixed id and a category with its
    // plain one, so the pick alone tells the three apart.
    EXPECT_EQ(rows[0].kind, CategoryPickerRow::Kind::all);
    EXPECT_EQ(rows[0].pickId, QString());
    EXPECT_EQ(rows[1].pickId, u"__group__g1"_s);
    EXPECT_EQ(rows[2].pickId, u"7"_s);

    CategoryPickerModel model;
    model.setCategories({QVariantMap{{u"id"_s, u"7"_s}, {u"name"_s, u"Drama"_s}}});
    model.setSelectedId(u"7"_s);
    // Row 0 is the all row, so Drama sits at index 1.
    EXPECT_EQ(model.firstSelected(), 1);
    // The selected id is still 7, but its row is filtered away, so there is no index to report and
    // the result is -1.
    model.setFilter(u"zzz"_s);
    EXPECT_TRUE(model.noMatch());
    EXPECT_EQ(model.firstSelected(), -1);
}
