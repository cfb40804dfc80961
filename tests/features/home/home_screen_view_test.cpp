// The Home page as QML draws it, headless: without a content repository only the empty state
// shows; while the repository is still being made, the hero (its Free Hub slide) and the belts'
// grey boxes show instead.
#include "features/home/HomeScreenState.h"

#include "data/sources/Completion.h"
#include "state/StateTestUtil.h"
#include "state/app/ContentCells.h"
#include "state/app/UiContext.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <QQuickItem>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::QmlHarness;
using tarvo::test::waitUntil;

namespace {

Completion<bool> repositoryGate;

struct HomeView : ::testing::Test {
    void show() {
        ASSERT_TRUE(harness.loadData("import TarvoTV.Home\nHomeScreen { anchors.fill: parent }"_ba))
            << harness.errors().toStdString();
        harness.settle(200);
    }
    [[nodiscard]] bool visible(const QString& name) const {
        QQuickItem* i = harness.item(name);
        return i && i->isVisible();
    }
    test::StateFixture f;
    ui::ScopedAppContainer scoped{&f.container};
    QmlHarness harness{QSize(1280, 720)};
};

} // namespace

TEST_F(HomeView, NoRepositoryShowsOnlyTheEmptyState) {
    f.container.overrideWith(state::contentRepoForActivePlaylistProvider,
                             [](std::shared_ptr<state::Ref>) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                                 co_return std::shared_ptr<ContentRepository>{};
                             });
    show();
    ASSERT_TRUE(waitUntil([&] { return visible(u"homeEmpty"_s); }, 3'000));
    EXPECT_FALSE(visible(u"homePage"_s));
    harness.shot(u"home_view_empty"_s);
}

TEST_F(HomeView, ALoadingRepositoryShowsTheHeroAndBeltSkeletons) {
    f.container.overrideWith(state::contentRepoForActivePlaylistProvider,
                             [](std::shared_ptr<state::Ref>) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                                 auto waiting = repositoryGate.wait();
                                 (void)co_await std::move(waiting);
                                 co_return std::shared_ptr<ContentRepository>{};
                             });
    f.setPlaylists({test::playlistRow(u"p"_s, true)});
    show();
    ASSERT_TRUE(waitUntil([&] { return visible(u"homePage"_s); }, 3'000));
    EXPECT_FALSE(visible(u"homeEmpty"_s));
    EXPECT_TRUE(waitUntil([&] { return visible(u"homeBeltSkeleton"_s); }, 3'000));
    QQuickItem* hero = harness.item(u"homeHero"_s);
    ASSERT_NE(hero, nullptr);
    EXPECT_GE(hero->property("count").toInt(), 1);
    harness.shot(u"home_view_loading"_s);
}
