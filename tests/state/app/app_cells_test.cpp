/*
 * Checks how the current profile and the active playlist are picked and how the database is opened
 * and closed. The two pick functions are called directly with loading, failed and loaded values.
 * The fixture tests run an in-memory database: rows written to it must reach
 * currentProfileProvider, and it must close exactly once, whether the container or the exit
 * coordinator comes first. DesktopExit keeps state beyond one container, so the fixture resets it
 * before and after each test.
 */
#include "state/app/AppCells.h"

#include "core/DesktopExit.h"
#include "data/database/DbTestUtil.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using tarvo::test::waitUntil;

namespace {

db::Profile profile(QString id) {
    db::Profile p;
    p.id = id;
    p.name = id;
    return p;
}

db::AppSetting settingNaming(std::optional<QString> id) {
    db::AppSetting s;
    s.id = 1;
    s.currentProfileId = std::move(id);
    return s;
}

using Profiles = AsyncValue<std::vector<db::Profile>>;
using Settings = AsyncValue<std::optional<db::AppSetting>>;

} // namespace

// The named id is tried first, then the id "default", then the first row: with profiles a and b
// and the id "gone" the result is a. Loading settings already give a usable profile, while loading
// or failed profiles are passed on, since there are no rows to fall back on.
TEST(AppCells, CurrentProfileFallsBackToDefaultThenTheFirst) {
    struct Case {
        const char* name;
        Profiles profiles;
        Settings settings;
        std::optional<QString> expected; // "<loading>" / "<error>" / "<none>" or an id
    };
    const auto ofData = [](std::vector<db::Profile> v) { return Profiles::ofData(std::move(v)); };
    const std::vector<Case> cases = {
        {"named profile", ofData({profile("a"), profile("default"), profile("kid")}),
         Settings::ofData(settingNaming("kid")), "kid"},
        {"deleted profile: default", ofData({profile("a"), profile("default")}),
         Settings::ofData(settingNaming("gone")), "default"},
        {"deleted profile, no default: first", ofData({profile("a"), profile("b")}),
         Settings::ofData(settingNaming("gone")), "a"},
        {"settings loading", ofData({profile("a"), profile("default")}), Settings::loading(), "default"},
        {"no settings row", ofData({profile("a")}), Settings::ofData(std::nullopt), "a"},
        {"no profile id", ofData({profile("b"), profile("default")}), Settings::ofData(settingNaming(std::nullopt)),
         "default"},
        {"no profiles", ofData({}), Settings::ofData(settingNaming("a")), "<none>"},
        {"profiles loading", Profiles::loading(), Settings::ofData(settingNaming("a")), "<loading>"},
        {"profiles failed", Profiles::ofError("boom"), Settings::ofData(settingNaming("a")), "<error>"},
    };
    for (const auto& c : cases) {
        const auto got = pickCurrentProfile(c.profiles, c.settings);
        // value() points to an optional: the first star reaches the optional, empty when there are
        // no profiles, and the second the row inside it.
        QString seen = got.isLoading()  ? "<loading>"
                       : got.hasError() ? "<error>"
                                        : (*got.value() ? (**got.value()).id : "<none>");
        EXPECT_EQ(seen, *c.expected) << c.name;
    }
    EXPECT_EQ(pickCurrentProfile(Profiles::ofError("boom"), Settings::loading()).error, "boom");
}

TEST(AppCells, ActivePlaylistIsTheFlaggedOneElseTheFirst) {
    const auto row = [](QString id, bool active) {
        db::Playlist p;
        p.id = id;
        p.isActive = active;
        return p;
    };
    using Lists = AsyncValue<std::vector<db::Playlist>>;
    EXPECT_EQ(activePlaylistId(pickActivePlaylist(Lists::ofData({row("a", false), row("b", true)}))), "b");
    EXPECT_EQ(activePlaylistId(pickActivePlaylist(Lists::ofData({row("a", false), row("b", false)}))), "a");
    // An empty list is a loaded answer that holds nothing, which callers can tell from loading.
    const auto none = pickActivePlaylist(Lists::ofData({}));
    ASSERT_TRUE(none.hasData());
    EXPECT_FALSE(*none.value());
    EXPECT_TRUE(pickActivePlaylist(Lists::loading()).isLoading());
    EXPECT_EQ(pickActivePlaylist(Lists::ofError("no db")).error, "no db");
}

class AppDatabaseCells : public ::testing::Test {
protected:
    void SetUp() override { DesktopExit::reset(); }
    void TearDown() override { DesktopExit::reset(); }

    void useMemoryDatabase(Container& c) {
        c.overrideWith(appDatabaseProvider, [this](Ref& ref) {
            // The close callback counts into the fixture, which outlives the containers because
            // these are locals of the test bodies.
            return openAppDatabase(ref, {QStringLiteral(":memory:")}, [this] { ++m_closes; });
        });
    }
    int m_closes{0};
};

TEST_F(AppDatabaseCells, CurrentProfileFollowsTheDatabaseRows) {
    Container c;
    useMemoryDatabase(c);
    auto database = c.read(appDatabaseProvider);
    EXPECT_TRUE(c.read(currentProfileProvider).isLoading());

    ASSERT_EQ(tarvo::test::failureOf(database->run([](db::Connection& conn) {
                  // A new database already holds the "default" profile.
                  conn.insert<db::ProfilesTable>(db::ProfilesCompanion::insert("kid", "Kid", "a2", 2));
              })),
              "");
    db::AppSettingsCompanion patch;
    patch.currentProfileId = QStringLiteral("kid");
    ASSERT_EQ(tarvo::test::failureOf(database->updateSettings(patch)), "");
    const auto currentId = [&] {
        const auto* p = c.read(currentProfileProvider).value();
        return p && *p ? (*p)->id : QString();
    };
    // The rows arrive through the event loop, so the id is polled; until then currentId gives an
    // empty string or the fallback profile.
    ASSERT_TRUE(waitUntil([&] { return currentId() == "kid"; })) << currentId().toStdString();

    // No profile has this id. The settings row accepts it all the same, and the pick goes to
    // default although kid is still stored.
    patch.currentProfileId = QStringLiteral("removed");
    ASSERT_EQ(tarvo::test::failureOf(database->updateSettings(patch)), "");
    EXPECT_TRUE(waitUntil([&] { return currentId() == "default"; })) << currentId().toStdString();
}

TEST_F(AppDatabaseCells, TearingTheContainerDownClosesTheDatabaseOnce) {
    // Held outside the inner scope, so the object survives the container and can be queried once
    // more after its closing.
    std::shared_ptr<db::AppDatabase> database;
    {
        Container c;
        useMemoryDatabase(c);
        database = c.read(appDatabaseProvider);
        EXPECT_EQ(c.read(appDatabaseProvider), database); // opened once
    }
    EXPECT_EQ(m_closes, 1);
    EXPECT_NE(tarvo::test::failureOf(database->allProfiles()), "");
    // The exit coordinator no longer holds the step of the torn-down container.
    DesktopExit::setHardExit([]() -> QCoro::Task<> { co_return; });
    tarvo::test::await(DesktopExit::handleExitRequest());
    EXPECT_EQ(m_closes, 1);
}

TEST_F(AppDatabaseCells, ExitCoordinatorFirstThenTearDownStillClosesOnce) {
    std::shared_ptr<db::AppDatabase> database;
    {
        Container c;
        useMemoryDatabase(c);
        database = c.read(appDatabaseProvider);
        DesktopExit::setHardExit([]() -> QCoro::Task<> { co_return; });
        EXPECT_EQ(tarvo::test::await(DesktopExit::handleExitRequest()), ExitAnswer::Exit);
        EXPECT_EQ(m_closes, 1);
        EXPECT_NE(tarvo::test::failureOf(database->allProfiles()), "");
    }
    // The container was torn down at the brace above and found the database closed already, so the
    // count stays at 1.
    EXPECT_EQ(m_closes, 1);
}
