/*
 * Checks the arithmetic behind catalogue totals: subtracting hidden categories, turning a scope
 * record into a percentage and summing cached counts over several playlists. The first two run on
 * plain values. The summing tests store JSON records in an in-memory database and read them back
 * through sumCachedTotals(), so the cache keys and JSON field names are part of what is checked.
 */
#include "data/repositories/CatalogueStats.h"

#include "data/database/AppDatabase.h"
#include "data/repositories/CategoryCounter.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

TEST(CatalogueStats, HidingACategorySubtractsItAtOnce) {
    // Category d is listed without a figure, to cover hiding something that never entered the
    // total. Hiding a gives 300 - 120 = 180.
    const CatalogueStats stats{
        300,
        {{u"a"_s, 120}, {u"b"_s, 100}, {u"c"_s, 80}},
        {Category(u"a"_s, u"A"_s), Category(u"b"_s, u"B"_s), Category(u"c"_s, u"C"_s), Category(u"d"_s, u"D"_s)},
        false,
        2};
    const CatalogueStats visible = stats.withoutHidden({u"a"_s});
    EXPECT_EQ(visible.total, 180);
    EXPECT_EQ(visible.forId(u"a"_s), 0);
    EXPECT_EQ(visible.forId(u"b"_s), 100);
    EXPECT_EQ(visible.categories.size(), 3);
    EXPECT_EQ(visible.counted, 1) << "the hidden category had been counted";
    EXPECT_FALSE(visible.complete);
    EXPECT_EQ(stats.withoutHidden({u"d"_s}).counted, 2) << "an uncounted hidden category leaves counted alone";
    EXPECT_EQ(stats.withoutHidden({}), stats);
    EXPECT_EQ(visibleCachedTotal(50, {{u"a"_s, 120}}, {u"a"_s}), 0) << "never below 0";
}

TEST(CatalogueStats, ScopePercent) {
    // The percentage is (known + partial) / lines, rounded down: (1 + 0.5) / 2 gives 75 and 0.2 /
    // 3 gives 6. A finished scope, one without lines and a result of 0 give no value.
    const struct {
        std::optional<ScopeRecord> scope;
        std::optional<int> expected;
    } cases[] = {
        {ScopeRecord{1, 2, 0.5, 300}, 75},
        {ScopeRecord{2, 2, 0.0, 300}, std::nullopt},
        {ScopeRecord{0, 0, 0.0, std::nullopt}, std::nullopt},
        {ScopeRecord{0, 3, 0.0, std::nullopt}, std::nullopt},
        {ScopeRecord{0, 200, 0.99, 5}, std::nullopt}, // rounds down to 0
        {ScopeRecord{0, 3, 0.2, 5}, 6},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(scopePercent(c.scope), c.expected);
}

class ScopeSumTest : public ::testing::Test {
protected:
    // The clock comes first because now is read from it, and members are initialised in
    // declaration order.
    ScopedFakeClock clock;
    db::AppDatabase database{db::AppDatabase::Options{u":memory:"_s, {}, {}}};
    const qint64 now = clock->nowMs();

    void put(const QString& key, const QString& text) { (void)await(database.putCache(key, text)); }
    ScopeSum sum(const QStringList& ids, QHash<QString, QSet<QString>> hidden = {}) {
        return await(sumCachedTotals(database, u"movie"_s, ids, std::move(hidden), AdultVisibility::hidden));
    }
};

TEST_F(ScopeSumTest, OneFinishedAndOneHalfCountedPlaylist) {
    put(countStatsKey(u"movie"_s, u"hidden"_s, u"p1"_s),
        uR"({"total":200,"by":{"a":120,"b":80},"complete":true,"since":%1,"mode":"hidden","hidden":["x"]})"_s.arg(now));
    QString by;
    // Twenty categories of 5 titles make up the stored total of 100, and 20 of 40 categories give
    // the partial share of 0.5.
    for (int i = 0; i < 20; ++i) by += (i ? u","_s : QString()) + u"\"c%1\":5"_s.arg(i);
    put(countProgressKey(u"movie"_s, u"hidden"_s, u"p2"_s),
        uR"({"total":100,"by":{%1},"complete":false,"of":40,"since":%2,"mode":"hidden"})"_s.arg(by).arg(now));

    // p1 was stored with x hidden. Hiding a as well takes 120 from its 200 and leaves 80, without
    // making p1 unfinished. p3 has no record but still counts as a line.
    const ScopeSum s = sum({u"p1"_s, u"p2"_s, u"p3"_s}, {{u"p1"_s, {u"x"_s, u"a"_s}}});
    EXPECT_EQ(s.record.known, 1);
    EXPECT_EQ(s.record.lines, 3);
    EXPECT_DOUBLE_EQ(s.record.partial, 0.5);
    EXPECT_EQ(s.record.total, 80 + 100) << "hidden counts are taken out of the stored figures";
    EXPECT_EQ(s.unfinished, (QStringList{u"p2"_s, u"p3"_s}));

    // x has no stored figure, so once it is shown the 200 still stands but p1 needs another count.
    const ScopeSum unhid = sum({u"p1"_s}, {});
    EXPECT_EQ(unhid.record.total, 200);
    EXPECT_EQ(unhid.unfinished, QStringList{u"p1"_s}) << "a stored hidden id that is shown now is recounted";
}

TEST_F(ScopeSumTest, NoRecordsAndAFullProgressRecord) {
    const ScopeSum none = sum({u"p1"_s});
    EXPECT_EQ(none.record.total, std::nullopt);
    EXPECT_EQ(scopePercent(none.record), std::nullopt);
    EXPECT_EQ(sum({}).record, ScopeRecord{});

    // Three counts of three would give 1.0. The share stays below that, so a playlist without a
    // finished record cannot pass for a finished one.
    put(countProgressKey(u"movie"_s, u"hidden"_s, u"p1"_s),
        uR"({"by":{"a":1,"b":2,"c":3},"of":3,"since":%1,"mode":"hidden"})"_s.arg(now));
    EXPECT_DOUBLE_EQ(sum({u"p1"_s}).record.partial, 0.75) << "d / (d + 1) once every category has a count";
}
