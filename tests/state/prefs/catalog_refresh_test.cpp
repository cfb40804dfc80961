/*
 * Covers how often the catalogue is refreshed, from the stored choice to the tick that triggers
 * it. The notifier turns a preference into a choice, and `revalidationWait` computes how long a
 * tick has to be held back. The bridge applies that wait to revalidation signals on a fake clock,
 * so the times are exact. The last test splits category names into fresh ones and the rest.
 */
#include "state/prefs/CatalogRefresh.h"

#include "data/repositories/ContentRepository.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;

TEST(CatalogRefresh, StoredIndexSelectsTheChoiceAndAnythingElseKeepsDaily) {
    struct Case {
        QJsonValue stored;
        CatalogRefresh expected;
    };
    // Only a number that is the index of a choice is accepted. The string "0" isn't converted, or
    // it would select Auto, and numbers out of range fall back to Daily.
    const Case cases[] = {{0, CatalogRefresh::Auto},
                          {2, CatalogRefresh::Every2Days},
                          {3, CatalogRefresh::Weekly},
                          {7, CatalogRefresh::Daily},
                          {-1, CatalogRefresh::Daily},
                          {1.5, CatalogRefresh::Daily},
                          {QStringLiteral("0"), CatalogRefresh::Daily},
                          {QJsonValue(), CatalogRefresh::Daily}};
    for (const auto& c : cases) {
        auto prefs = Preferences::inMemory();
        // For the null case nothing is stored, which tests a missing key.
        if (!c.stored.isNull()) prefs->setValue(QStringLiteral("catalog_refresh_interval"), c.stored);
        EXPECT_EQ(CatalogRefreshNotifier(*prefs).state(), c.expected) << c.stored.toVariant().toString().toStdString();
    }
    // Auto means 6 hours (6 × 3'600 s) and Weekly 7 days (7 × 86'400 s).
    EXPECT_EQ(listLifetimeSeconds(CatalogRefresh::Auto), 21'600);
    EXPECT_EQ(listLifetimeSeconds(CatalogRefresh::Weekly), 604'800);
}

TEST(CatalogRefresh, SetStoresTheIndexOnlyOnChange) {
    auto prefs = Preferences::inMemory();
    CatalogRefreshNotifier n(*prefs);
    // Daily is already the state when nothing is stored, so setting it writes nothing and the key
    // stays absent.
    n.set(CatalogRefresh::Daily);
    EXPECT_FALSE(prefs->contains(QStringLiteral("catalog_refresh_interval")));
    n.set(CatalogRefresh::Weekly);
    EXPECT_EQ(prefs->value(QStringLiteral("catalog_refresh_interval"))->toInt(), 3);
}

TEST(CatalogRefresh, RevalidationWaitKeepsTicks60SecondsApartAndAtLeast2SecondsAfterTheSignal) {
    struct Case {
        std::optional<qint64> last;
        qint64 now;
        qint64 wait;
    };
    // The wait is what is left of 60 s since the last tick, but at least 2 s. At 5'000 that leaves
    // 55'000; at 59'000 only 1'000 would be left, so it is raised to 2'000; at 57'500 the
    // remaining 2'500 stands.
    const Case cases[] = {{std::nullopt, 5'000, 2'000}, {0, 5'000, 55'000}, {0, 59'000, 2'000},
                          {0, 60'000, 2'000},           {0, 90'000, 2'000}, {0, 57'500, 2'500}};
    for (const auto& c : cases) EXPECT_EQ(revalidationWait(c.last, c.now), c.wait) << c.now;
}

TEST(CatalogRefresh, BridgeTurnsABurstOfRevalidationsIntoOneSpacedTick) {
    // Declared before the container, so the container is destroyed while the fake clock still
    // exists.
    test::ScopedFakeClock clock;
    Container container;
    (void)container.read(catalogueRevalidationBridgeProvider);

    container.bump(contentRevalidatedProvider);
    clock->advance(1'999);
    EXPECT_EQ(container.read(catalogueRefreshTickProvider), 0);
    clock->advance(1);
    EXPECT_EQ(container.read(catalogueRefreshTickProvider), 1); // first signal: 2 s later

    // The first tick came at 2'000 ms and this signal comes at 7'000, so the next tick is due at
    // 62'000. The signal at 17'000 joins it, neither moving it nor adding another, as the idle run
    // at the end confirms.
    clock->advance(5'000);
    container.bump(contentRevalidatedProvider);
    clock->advance(10'000);
    container.bump(contentRevalidatedProvider);
    clock->advance(44'999); // 59.999 s after the bump
    EXPECT_EQ(container.read(catalogueRefreshTickProvider), 1);
    clock->advance(1);
    EXPECT_EQ(container.read(catalogueRefreshTickProvider), 2);
    clock->runUntilIdle();
    EXPECT_EQ(container.read(catalogueRefreshTickProvider), 2);
}

TEST(CatalogRefresh, BridgeFollowsTheContentRepositoriesRevalidationCounter) {
    test::ScopedFakeClock clock;
    Container container;
    (void)container.read(catalogueRevalidationBridgeProvider);
    auto& revalidated = ContentRepository::revalidated();

    revalidated.bump();
    clock->advance(2'000);
    EXPECT_EQ(container.read(catalogueRefreshTickProvider), 1);
    clock->advance(59'000);
    revalidated.bump(); // 59 s after the tick: 2 s later, not 1 s
    clock->advance(1'999);
    EXPECT_EQ(container.read(catalogueRefreshTickProvider), 1);
    clock->advance(1);
    EXPECT_EQ(container.read(catalogueRefreshTickProvider), 2);
    // The spacing counts from the delayed tick at 63'000 ms, so this signal at 66'000 has to wait
    // until 123'000.
    clock->advance(3'000);
    revalidated.bump();
    clock->advance(56'999); // 59.999 s after the last tick
    EXPECT_EQ(container.read(catalogueRefreshTickProvider), 2);
    clock->advance(1);
    EXPECT_EQ(container.read(catalogueRefreshTickProvider), 3);
}

TEST(CatalogRefresh, DisposingTheBridgeCancelsItsScheduledTick) {
    test::ScopedFakeClock clock;
    {
        Container container;
        (void)container.read(catalogueRevalidationBridgeProvider);
        container.bump(contentRevalidatedProvider);
        EXPECT_EQ(clock->pendingTimers(), 1);
    }
    // Leaving the scope destroys the container, which must take the timer with it; a tick firing
    // later would reach a container that no longer exists.
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST(CatalogRefresh, FreshCategoriesComeFirstUpToTheLimitInInputOrder) {
    std::vector<QString> names;
    for (int i = 0; i < 20; ++i)
        names.push_back(i % 2 ? QStringLiteral("Sports %1").arg(i) : QStringLiteral("New Releases %1").arg(i));
    names.insert(names.begin() + 3, QStringLiteral("Newsroom"));
    names.insert(names.begin(), QStringLiteral("Recently Added"));
    // 22 names go in, and 8 fresh plus 14 others come out, so names beyond the limit move to the
    // rest and aren't dropped.
    const auto [fresh, rest] = splitFreshCategories(
        names, [](const QString& s) { return s; }, 8);
    ASSERT_EQ(fresh.size(), 8u);
    EXPECT_EQ(fresh[0], "Recently Added");
    EXPECT_EQ(fresh[1], "New Releases 0");
    EXPECT_EQ(rest.size(), 14u);
    EXPECT_EQ(rest[0], "Newsroom");
    EXPECT_EQ(rest[1], "Sports 7"); // the overflow keeps its input order
    EXPECT_EQ(rest.back(), "Sports 19");
    // The pattern ignores case, and "new" inside a longer word such as "Renewed" doesn't count.
    EXPECT_TRUE(freshNamePattern().match(QStringLiteral("LATEST hits")).hasMatch());
    EXPECT_FALSE(freshNamePattern().match(QStringLiteral("Renewed")).hasMatch());
}
