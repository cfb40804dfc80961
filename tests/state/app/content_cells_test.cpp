/*
 * Checks which catalogue repository a playlist gets, how long it is kept and when its client is
 * disposed. Tests put playlist rows and credentials in place, wait until the provider has finished
 * its build, and then compare repository pointers and the clients recorded by FakePlaylistAccess.
 * An unchanged pointer shows that the source was kept; clients are indexed in the order they were
 * made. Further tests cover the warm-up of the category lists and the starting values of the
 * signal cells.
 */
#include "state/app/ContentCells.h"

#include "core/DesktopExit.h"
#include "data/repositories/DemoContentRepository.h"
#include "data/repositories/M3uContentRepository.h"
#include "state/FakePlaylistAccess.h"
#include "state/StateTestUtil.h"
#include "state/app/SignalCells.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using tarvo::test::waitUntil;

namespace {

class ContentSource : public ::testing::Test {
protected:
    void SetUp() override {
        DesktopExit::reset();
        auto& c = fx.container;
        // The empty deleter leaves ownership with the fixture, so the container can drop its
        // pointer and the test can still inspect the clients.
        c.overrideWith(playlistAccessProvider,
                       [this](Ref&) { return std::shared_ptr<PlaylistAccess>(access, [](PlaylistAccess*) {}); });
    }
    void TearDown() override { DesktopExit::reset(); }

    // The catalogue source once its build finished (nullptr for none).
    std::shared_ptr<ContentRepository> source() {
        auto& c = fx.container;
        EXPECT_TRUE(waitUntil([&] { return !c.read(contentRepoForActivePlaylistProvider).isLoading(); }));
        const auto* v = c.read(contentRepoForActivePlaylistProvider).value();
        return v ? *v : nullptr;
    }
    int builds() { return fx.container.cell(contentRepoForActivePlaylistProvider).buildCount(); }

    // The order of these members matters: access is initialised before owned takes it over, and fx
    // comes last so that its container is destroyed first, while the fake it points to still
    // lives.
    test::FakePlaylistAccess* access = new test::FakePlaylistAccess;
    std::unique_ptr<test::FakePlaylistAccess> owned{access};
    test::StateFixture fx;
};

db::Playlist m3uRow(QString id) {
    auto p = test::playlistRow(id, true);
    p.type = QStringLiteral("m3u");
    return p;
}

} // namespace

TEST_F(ContentSource, ARenameKeepsTheSourceAndAServerChangeReplacesIt) {
    std::vector<db::Playlist> rows{test::playlistRow("a", true, "http://127.0.0.1:8001")};
    fx.setPlaylists(rows);
    const auto first = source();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->scope(), "a");
    const int built = builds();

    // Name and position are no inputs of the source, so neither the pointer nor the build count
    // may move; the server address changed below is one.
    rows[0].name = QStringLiteral("Renamed");
    rows[0].position = 4;
    fx.setPlaylists(rows);
    EXPECT_EQ(source(), first);
    EXPECT_EQ(builds(), built);

    rows[0].serverUrl = QStringLiteral("http://127.0.0.1:8002");
    fx.setPlaylists(rows);
    const auto second = source();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // Client 0 was made for port 8001 and client 1 for port 8002; replacing the source disposes
    // the old one alone.
    ASSERT_EQ(access->clients.size(), 2u);
    EXPECT_TRUE(access->disposed(0));
    EXPECT_FALSE(access->disposed(1));
}

TEST_F(ContentSource, ASwitchWhileTheFirstClientIsBeingMadeDisposesThatClient) {
    // The gate holds back client creation until it is resolved, which keeps the first build open
    // across the switch from a to b.
    access->buildGate.emplace();
    fx.setPlaylists({test::playlistRow("a", true, "http://127.0.0.1:8001"),
                     test::playlistRow("b", false, "http://127.0.0.1:8002")});
    EXPECT_TRUE(fx.container.read(contentRepoForActivePlaylistProvider).isLoading());
    fx.setPlaylists({test::playlistRow("a", false, "http://127.0.0.1:8001"),
                     test::playlistRow("b", true, "http://127.0.0.1:8002")});
    EXPECT_TRUE(fx.container.read(contentRepoForActivePlaylistProvider).isLoading());

    access->buildGate->resolve(true);
    const auto repo = source();
    ASSERT_TRUE(repo);
    EXPECT_EQ(repo->scope(), "b");
    // The client for a is finished only after b took over, when no source will use it, so it has
    // to be disposed on arrival. That may happen after b's source is ready, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return access->clients.size() == 2 && access->disposed(0); }));
    EXPECT_FALSE(access->disposed(1));
}

TEST_F(ContentSource, PicksTheRepositoryByPlaylistKindAndDemoMode) {
    struct Case {
        const char* name;
        std::optional<db::Playlist> row;
        std::optional<QString> m3u; // stored M3U address
        bool demo;
        QString expected; // the source's scope, or "" for none
    };
    // An address of spaces counts as none. Demo mode then supplies its own repository, just as it
    // does without a playlist; with demo mode off the result is empty.
    const Case cases[] = {
        {"m3u address", m3uRow("m"), QStringLiteral("  http://127.0.0.1:1/list.m3u "), false, "m3u:m"},
        {"blank m3u address, demo", m3uRow("m"), QStringLiteral("   "), true, "demo"},
        {"blank m3u address", m3uRow("m"), QStringLiteral(""), false, ""},
        {"no credentials", m3uRow("m"), std::nullopt, false, ""},
        {"no playlist, demo", std::nullopt, std::nullopt, true, "demo"},
        {"no playlist", std::nullopt, std::nullopt, false, ""},
    };
    for (const auto& c : cases) {
        // Each case builds a new container, so exit state left by the one before is cleared first.
        DesktopExit::reset();
        test::StateFixture local;
        test::FakePlaylistAccess fake;
        local.container.overrideWith(playlistAccessProvider, [&fake](Ref&) {
            return std::shared_ptr<PlaylistAccess>(&fake, [](PlaylistAccess*) {});
        });
        // The third credential field carries the M3U address; inserting nothing makes the "no
        // credentials" case.
        if (c.m3u) fake.creds.insert("m", XtreamCreds{{}, {}, *c.m3u});
        local.container.set(demoModeProvider, c.demo);
        local.setPlaylists(c.row ? std::vector<db::Playlist>{*c.row} : std::vector<db::Playlist>{});
        auto& cell = local.container.cell(contentRepoForActivePlaylistProvider);
        ASSERT_TRUE(waitUntil([&] { return !cell.get().isLoading(); })) << c.name;
        const auto repo = *cell.get().value();
        EXPECT_EQ(repo ? repo->scope() : QString(), c.expected) << c.name;
        if (c.expected.startsWith("m3u:")) {
            auto* m3u = dynamic_cast<M3uContentRepository*>(repo.get());
            ASSERT_TRUE(m3u) << c.name;
            EXPECT_EQ(m3u->m3uUrl(), "http://127.0.0.1:1/list.m3u");
        }
        if (c.expected == "demo") {
            EXPECT_TRUE(dynamic_cast<DemoContentRepository*>(repo.get())) << c.name;
        }
    }
}

TEST_F(ContentSource, AnyPlaylistGetsItsOwnRepositoryKeptUntilItsInputsChange) {
    auto m3uWith = [](QString id) {
        auto p = m3uRow(id);
        p.isActive = false;
        return p;
    };
    // Only a is active. The others are reached through the per-playlist provider, which must work
    // without the active source being built.
    fx.setPlaylists({test::playlistRow("a", true, "http://127.0.0.1:8001"),
                     test::playlistRow("b", false, "http://127.0.0.1:8002"), m3uWith("m"), m3uWith("n")});
    access->creds.insert("m", XtreamCreds{{}, {}, QStringLiteral(" http://127.0.0.1:1/list.m3u ")});
    access->creds.insert("n", XtreamCreds{{}, {}, QStringLiteral("  ")});
    auto repoFor = [&](const char* id) -> std::shared_ptr<ContentRepository> {
        auto& cell = fx.container.cell(contentRepoForPlaylistProvider, QString::fromLatin1(id));
        EXPECT_TRUE(waitUntil([&] { return !cell.get().isLoading(); })) << id;
        const auto* v = cell.get().value();
        return v ? *v : nullptr;
    };
    const auto b = repoFor("b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->scope(), "b");
    // 24 x 60 x 60 x 1000 ms is one day, the list lifetime before the test makes a choice; two
    // days below are twice that.
    EXPECT_EQ(b->listTtlMs(), 86'400'000);
    const auto m = repoFor("m");
    ASSERT_TRUE(dynamic_cast<M3uContentRepository*>(m.get()));
    EXPECT_EQ(m->scope(), "m3u:m");
    EXPECT_FALSE(repoFor("n")) << "a blank M3U address";
    EXPECT_FALSE(repoFor("gone"));
    ASSERT_EQ(access->clients.size(), 1u) << "only b's client: the active source was never asked for";

    // Read again: the same repository, no new client.
    EXPECT_EQ(repoFor("b"), b);
    EXPECT_EQ(access->clients.size(), 1u);

    // Another refresh choice: a new repository with the new lifetime; the old client is disposed.
    fx.container.read(catalogRefreshProvider).set(CatalogRefresh::Every2Days);
    const auto again = repoFor("b");
    ASSERT_TRUE(again);
    EXPECT_NE(again, b);
    EXPECT_EQ(again->listTtlMs(), 172'800'000);
    EXPECT_TRUE(access->disposed(0));
}

TEST_F(ContentSource, TheRefreshChoiceSetsTheListLifetimeAndRebuildsAnXtreamSource) {
    fx.setPlaylists({test::playlistRow("a", true, "http://127.0.0.1:8001")});
    const auto daily = source();
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->listTtlMs(), 86'400'000);
    fx.container.read(catalogRefreshProvider).set(CatalogRefresh::Weekly);
    const auto weekly = source();
    ASSERT_TRUE(weekly);
    EXPECT_NE(weekly, daily);
    // Seven times 86'400'000 ms. The choice reaches the source by building a new one, not by
    // changing the old one in place.
    EXPECT_EQ(weekly->listTtlMs(), 604'800'000);
    EXPECT_TRUE(access->disposed(0));
}

TEST_F(ContentSource, TearingTheContainerDownDisposesTheClient) {
    {
        // A separate fixture that ends at the inner brace, while the fake belongs to the outer one
        // and can still answer disposed(0) afterwards.
        test::StateFixture local;
        local.container.overrideWith(playlistAccessProvider, [this](Ref&) {
            return std::shared_ptr<PlaylistAccess>(access, [](PlaylistAccess*) {});
        });
        local.setPlaylists({test::playlistRow("a", true, "http://127.0.0.1:8001")});
        ASSERT_TRUE(waitUntil([&] { return !local.container.read(contentRepoForActivePlaylistProvider).isLoading(); }));
        ASSERT_EQ(access->clients.size(), 1u);
        EXPECT_FALSE(access->disposed(0));
    }
    EXPECT_TRUE(access->disposed(0));
}

namespace {

// Category loads that record their order; the live one fails.
class RecordingRepository : public ContentRepository {
public:
    // The base class needs an API object, but the three category loads are overridden here and do
    // not use it.
    explicit RecordingRepository(db::AppDatabase* database)
        : ContentRepository(std::make_unique<XtreamApi>(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("u"),
                                                        QStringLiteral("p")),
                            database, QStringLiteral("rec")) {}
    QStringList calls;
    QCoro::Task<QList<Category>> liveCategories() override {
        calls << "live";
        throw std::runtime_error("provider down");
        // Never reached, but a co_return is what makes this body a coroutine: without one the
        // throw would leave the call itself and not the awaited task.
        co_return {};
    }
    QCoro::Task<QList<Category>> vodCategories() override {
        calls << "vod";
        // Suspends for 10 ms, so the warm-up also meets a list that does not arrive at once.
        co_await sleepFor(10);
        co_return {};
    }
    QCoro::Task<QList<Category>> seriesCategories() override {
        calls << "series";
        co_return {};
    }
};

} // namespace

TEST_F(ContentSource, WarmUpLoadsTheThreeCategoryListsAndSurvivesAFailingOne) {
    std::shared_ptr<RecordingRepository> repo;
    fx.container.overrideWith(contentRepoForActivePlaylistProvider,
                              [&repo](std::shared_ptr<Ref> ref) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                                  // The repository gets a bare database pointer. The database
                                  // belongs to the fixture's container, which outlives the repo
                                  // variable of this test.
                                  repo = std::make_shared<RecordingRepository>(ref->read(appDatabaseProvider).get());
                                  co_await sleepFor(5);
                                  // A copy: co_return would move from the captured variable.
                                  std::shared_ptr<ContentRepository> out = repo;
                                  co_return out;
                              });
    auto& warmUp = fx.container.cell(contentPrefetchProvider);
    ASSERT_TRUE(waitUntil([&] { return warmUp.get().hasData(); }));
    ASSERT_TRUE(repo);
    // A name is recorded when its load starts, so this fixes the starting order. The failure of
    // the live list must not keep the other two from being asked.
    EXPECT_EQ(repo->calls, (QStringList{"live", "vod", "series"}));
    // Once per catalogue source: reading again starts nothing.
    (void)fx.container.read(contentPrefetchProvider);
    EXPECT_EQ(repo->calls.size(), 3);
}

TEST(SignalCells, CountersStartAtZeroAndTheInteractionStampAtCreation) {
    Container c;
    EXPECT_FALSE(c.read(moviesTabActiveProvider));
    EXPECT_EQ(c.read(homeExitTopPulseProvider), 0);
    c.bump(homeExitTopPulseProvider);
    EXPECT_EQ(c.read(homeExitTopPulseProvider), 1);
    const auto created = c.read(lastInteractionAtProvider);
    // The stamp and this second reading of the clock are taken at different moments, so five
    // seconds of distance are allowed.
    EXPECT_LE(std::abs(created.msecsTo(QDateTime::currentDateTime())), 5'000);
}
