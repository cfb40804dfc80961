/*
 * Checks how a stored list of belt keys becomes a complete order of the home belts, and how a
 * notifier moves belts, stores the new order and resets it. The merge is tested by itself on
 * incomplete, unknown and repeated keys. The notifier is then created several times over one
 * in-memory Preferences, so each new one can know of earlier changes only through what was stored.
 * Orders are compared as lists of keys.
 */
#include "state/home/HomeBeltOrder.h"

#include "core/Preferences.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSignalSpy>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;

namespace {

QStringList keysOf(const QList<HomeBelt>& order) {
    QStringList keys;
    for (const HomeBelt b : order) keys.append(homeBeltKey(b));
    return keys;
}

// The stored list, or "<absent>".
QStringList storedBeltKeys(const Preferences& prefs) {
    const auto v = prefs.value(HomeBeltOrderNotifier::kKey);
    // Absent and empty must be told apart: with nothing stored the default order applies, while an
    // empty list is merged and comes out in a different order.
    if (!v) return {u"<absent>"_s};
    QStringList keys;
    for (const auto& item : v->toArray()) keys.append(item.toString());
    return keys;
}

// The order when nothing is stored. Here top10 stands before shorts, the reverse of what merging
// an empty list gives.
const QStringList kDefaultKeys{
    u"continue_watching"_s, u"top10"_s,          u"shorts"_s,           u"cinema"_s,
    u"watchlist"_s,         u"movies"_s,         u"series"_s,           u"live"_s,
    u"recordings"_s,        u"shared_with_me"_s, u"movie_categories"_s, u"series_categories"_s};

} // namespace

TEST(HomeBeltOrderMerge, StoredListsBecomeOrdersWithEveryBeltOnce) {
    // Unknown and repeated keys are dropped, and missing belts are appended in default order,
    // except that shorts goes right after continue_watching and cinema right after top10. In the
    // second case these two therefore land in the middle, while series, recordings and the rest
    // follow movies at the end.
    struct Case {
        const char* name;
        QStringList stored;
        QStringList expected;
    };
    const std::vector<Case> cases{
        // An empty stored list is merged like any other: shorts lands before the top 10 arrives.
        {"an empty stored list",
         {},
         {u"continue_watching"_s, u"shorts"_s, u"top10"_s, u"cinema"_s, u"watchlist"_s, u"movies"_s, u"series"_s,
          u"live"_s, u"recordings"_s, u"shared_with_me"_s, u"movie_categories"_s, u"series_categories"_s}},
        {"written before shorts and cinema",
         {u"live"_s, u"continue_watching"_s, u"watchlist"_s, u"top10"_s, u"movies"_s},
         {u"live"_s, u"continue_watching"_s, u"shorts"_s, u"watchlist"_s, u"top10"_s, u"cinema"_s, u"movies"_s,
          u"series"_s, u"recordings"_s, u"shared_with_me"_s, u"movie_categories"_s, u"series_categories"_s}},
        {"a stray key and a repeated key",
         {u"movies"_s, u"sport"_s, u"series"_s, u"movies"_s, u"continue_watching"_s},
         {u"movies"_s, u"series"_s, u"continue_watching"_s, u"shorts"_s, u"top10"_s, u"cinema"_s, u"watchlist"_s,
          u"live"_s, u"recordings"_s, u"shared_with_me"_s, u"movie_categories"_s, u"series_categories"_s}},
        // Neither neighbour stored: both are appended first, then shorts and cinema follow them.
        {"neither continue watching nor the top 10",
         {u"recordings"_s, u"live"_s},
         {u"recordings"_s, u"live"_s, u"continue_watching"_s, u"shorts"_s, u"top10"_s, u"cinema"_s, u"watchlist"_s,
          u"movies"_s, u"series"_s, u"shared_with_me"_s, u"movie_categories"_s, u"series_categories"_s}},
        {"the label key is not a stored key",
         {u"top_10"_s, u"series"_s},
         {u"series"_s, u"continue_watching"_s, u"shorts"_s, u"top10"_s, u"cinema"_s, u"watchlist"_s, u"movies"_s,
          u"live"_s, u"recordings"_s, u"shared_with_me"_s, u"movie_categories"_s, u"series_categories"_s}},
    };
    for (const auto& c : cases) {
        const auto merged = mergeHomeBeltOrder(c.stored);
        // Joined into one string, so a failure shows the two orders side by side.
        EXPECT_EQ(keysOf(merged).join(u','), c.expected.join(u',')) << c.name;
        EXPECT_EQ(merged.size(), kHomeBeltCount) << c.name;
    }
}

TEST(HomeBeltOrderNotifier, LoadsTheStoredOrderAndMovesAndResetsIt) {
    auto prefs = Preferences::inMemory();
    {
        HomeBeltOrderNotifier fresh(*prefs);
        EXPECT_EQ(keysOf(fresh.state()), kDefaultKeys);
        // Taken after construction, so the comparison covers the two moves alone.
        const int writes = prefs->writeRequests();
        fresh.moveUp(HomeBelt::continueWatching);
        fresh.moveDown(HomeBelt::seriesCategories);
        EXPECT_EQ(keysOf(fresh.state()), kDefaultKeys);
        EXPECT_EQ(prefs->writeRequests(), writes) << "moves at the ends write nothing";

        // Created after the moves that change nothing, so the count of 1 belongs to the next move.
        QSignalSpy changed(&fresh, &Notifier::stateChanged);
        fresh.moveDown(HomeBelt::top10);
        EXPECT_EQ(changed.count(), 1);
        // top10 and shorts trade places; from index 3, cinema, the default order goes on
        // unchanged.
        const QStringList moved = QStringList{u"continue_watching"_s, u"shorts"_s, u"top10"_s} + kDefaultKeys.mid(3);
        EXPECT_EQ(keysOf(fresh.state()), moved);
        EXPECT_EQ(storedBeltKeys(*prefs), moved);
    }
    // The next run starts from the stored order.
    HomeBeltOrderNotifier next(*prefs);
    EXPECT_EQ(keysOf(next.state()).mid(0, 3), (QStringList{u"continue_watching"_s, u"shorts"_s, u"top10"_s}));
    next.moveUp(HomeBelt::live);
    // In the stored order live is at index 7, after series, so one move up gives 6.
    EXPECT_EQ(keysOf(next.state()).indexOf(u"live"_s), 6);

    next.reset();
    EXPECT_EQ(keysOf(next.state()), kDefaultKeys);
    // Reset removes the key and does not store the default list. The next notifier then finds
    // nothing and starts from the defaults.
    EXPECT_FALSE(prefs->contains(HomeBeltOrderNotifier::kKey));
    EXPECT_EQ(keysOf(HomeBeltOrderNotifier(*prefs).state()), kDefaultKeys);
}
