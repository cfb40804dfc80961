// Recent searches: newest first, at most ten, one entry per text whatever its case, per profile.

#include "state/search/RecentSearches.h"

#include "state/search/SearchTestUtil.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST(RecentSearches, NewEntryGoesFirstOnceWhateverItsCase) {
    // A list that is already full, t1 to t10, for the cases where the limit matters.
    QStringList ten;
    for (int i = 1; i <= 10; ++i) ten.append(u"t%1"_s.arg(i));
    const struct {
        QStringList older;
        QString text;
        QStringList expected;
    } cases[] = {
        {{u"matrix"_s, u"News"_s}, u"Matrix"_s, {u"Matrix"_s, u"News"_s}},
        {{u"a"_s, u"NEWS"_s, u"b"_s}, u"  news "_s, {u"news"_s, u"a"_s, u"b"_s}},
        {ten, u"t11"_s, QStringList{u"t11"_s} + ten.mid(0, 9)},
        {ten, u"T10"_s, QStringList{u"T10"_s} + ten.mid(0, 9)},
        {{u"a"_s}, u"   "_s, {u"a"_s}},
    };
    // Adding "t11" pushes out t10, the oldest. Adding "T10" replaces t10, so t1 to t9 all stay.
    // The new spelling wins over the stored one, spaces around it are trimmed, and a blank text
    // leaves the list unchanged.
    for (const auto& c : cases) EXPECT_EQ(withRecentSearch(c.older, c.text), c.expected) << c.text.toStdString();
}

TEST(RecentSearches, StoredPayloadKeepsOnlyTexts) {
    // Elements that are not text are skipped one by one, while a payload that is not a list, or
    // not valid JSON, gives an empty list.
    EXPECT_EQ(recentSearchesOf(uR"(["a", 3, "b", null])"_s), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_TRUE(recentSearchesOf(u"{\"a\":1}"_s).isEmpty());
    EXPECT_TRUE(recentSearchesOf(u"[broken"_s).isEmpty());
}

TEST(RecentSearches, EachProfileKeepsItsOwnList) {
    SearchFixture f;
    auto& c = f.fx.container;
    const auto repo = c.read(recentSearchRepositoryProvider);
    await(repo->add(u"Lost"_s)); // no profile yet: the default list
    // Checks the stored form directly: a JSON list in the cache under a key that ends in
    // "default".
    EXPECT_EQ(await(f.database().getCache(u"recent_search_default"_s, std::chrono::hours(1))),
              std::optional<QString>(u"[\"Lost\"]"_s));

    f.setProfile(false);
    EXPECT_TRUE(f.settled(recentSearchesProvider).isEmpty());
    await(repo->add(u" News "_s));
    await(repo->add(u"   "_s));
    // The revision is bumped after writing and before the provider is read again, so the
    // expectation sees the new entries.
    c.bump(recentSearchRevisionProvider);
    EXPECT_EQ(f.settled(recentSearchesProvider), QStringList{u"News"_s});

    f.setProfile(true);
    EXPECT_TRUE(f.settled(recentSearchesProvider).isEmpty());
    await(repo->add(u"Cartoons"_s));
    c.bump(recentSearchRevisionProvider);
    EXPECT_EQ(f.settled(recentSearchesProvider), QStringList{u"Cartoons"_s});
    await(repo->clear());
    c.bump(recentSearchRevisionProvider);
    EXPECT_TRUE(f.settled(recentSearchesProvider).isEmpty());

    f.setProfile(false);
    // Clearing the other profile's list must leave this one as it was.
    EXPECT_EQ(f.settled(recentSearchesProvider), QStringList{u"News"_s});
}

} // namespace
