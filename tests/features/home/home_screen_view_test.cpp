// The Home page as QML draws it, headless: without a content repository only the empty state
// shows; while the repository is still being made, the hero (its Free Hub slide) and the belts'
// grey boxes show instead. And the trending belt's rows by the length of the trending list.
#include "features/home/HomeScreenState.h"

#include "data/sources/Completion.h"
#include "fakes/FakeContentRepository.h"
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

// Fewer than three entries take no room; up to 15 show whole; from 16 on the first 15 show with a
// see-all tile. Cards carry their rank from 1.
TEST(HomeTop10Rows, HiddenUnderThreeCutAtFifteenWithSeeAllBeyond) {
    struct Case {
        int entries;
        int cards;
        bool viewAll;
    };
    for (const Case c : {Case{2, 0, false}, Case{3, 3, false}, Case{15, 15, false}, Case{16, 15, true}}) {
        SCOPED_TRACE(c.entries);
        test::StateFixture f;
        f.setPlaylists({test::playlistRow(u"p"_s, true)});
        f.container.overrideWith(state::contentRepoForActivePlaylistProvider,
                                 [](std::shared_ptr<state::Ref>) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                                     co_return std::make_shared<test::FakeContentRepository>();
                                 });
        f.container.overrideWith(
            state::top10Provider,
            [n = c.entries](std::shared_ptr<state::Ref>) -> QCoro::Task<QList<state::TrendingItem>> {
                QList<state::TrendingItem> items;
                for (int i = 1; i <= n; ++i) {
                    Movie::Data d;
                    d.streamId = QString::number(i);
                    d.name = u"Film "_s + d.streamId;
                    d.poster = u"http://127.0.0.1:9/p.jpg"_s;
                    items.push_back(state::TrendingItem::ofMovie(Movie(d)));
                }
                co_return items;
            });
        features::home::HomeScreenState home(&f.container, nullptr);
        ASSERT_TRUE(waitUntil([&] { return f.container.cell(state::top10Provider).get().value() != nullptr; }, 3'000));
        const auto& rows = home.pageRows();
        auto top10Row = [&] {
            return std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.beltId == u"top10"_s; });
        };
        // A short list is given the same while to show up as a long one.
        (void)waitUntil([&] { return top10Row() != rows.end(); }, c.cards > 0 ? 3'000 : 300);
        const auto row = top10Row();
        ASSERT_EQ(row != rows.end(), c.cards > 0);
        if (c.cards == 0) continue;
        EXPECT_EQ(row->kind, u"top10"_s);
        EXPECT_EQ(row->viewAll, c.viewAll);
        auto* cards = home.cards(u"top10"_s);
        ASSERT_EQ(cards->rowCount(), c.cards);
        const int rankRole = cards->roleNames().key("rank");
        for (int i = 0; i < c.cards; ++i) EXPECT_EQ(cards->index(i).data(rankRole).toInt(), i + 1);
        // The belt's film is bound to the active playlist so its page can load it.
        EXPECT_EQ(home.titleAt(u"top10"_s, 0)->movie->playlistId(), u"p"_s);
    }
}
