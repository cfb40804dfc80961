/*
 * Checks when the home screen counts as ready, with the warm-up's sources replaced so that the
 * newest-films belt alone decides the outcome. A test builds the rig, calls `start()`, lets fake
 * time pass and then reads the ready cell. Loaded belts, a missing catalogue, a failed belt and
 * one that takes too long all end in true; what differs is how long that takes.
 */
#include "state/home/HomeReady.h"

#include "fakes/FakeContentRepository.h"
#include "state/StateTestUtil.h"
#include "state/app/ContentCells.h"
#include "state/home/HeroFilms.h"
#include "state/shell/ShellCells.h"
#include "support/FakeClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

enum class ReadyBelt { loads, never, fails };

// The warm-up over a catalogue (or none) whose newest-films belt loads, never loads or fails.
struct ReadyRig {
    // The first member is built first and destroyed last, so the container and the readiness
    // object live wholly under the fake clock. `readiness` comes after `f` because it is built on
    // its container.
    ScopedFakeClock clock;
    StateFixture f;
    HomeReadiness readiness{f.container};

    ReadyRig(bool withRepository, ReadyBelt belt) {
        f.container.overrideWith(
            contentRepoForActivePlaylistProvider,
            [withRepository](std::shared_ptr<Ref>) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                std::shared_ptr<ContentRepository> repo;
                if (withRepository) repo = std::make_shared<FakeContentRepository>();
                co_return repo;
            });
        f.container.overrideWith(heroNewestFilmsProvider, [belt](std::shared_ptr<Ref>) -> QCoro::Task<QList<Movie>> {
            // A day of waiting, far beyond the 90.5 seconds the longest test lets pass.
            if (belt == ReadyBelt::never) co_await sleepFor(24LL * 3600 * 1000);
            if (belt == ReadyBelt::fails) throw std::runtime_error("belt failed");
            co_return QList<Movie>{};
        });
        // The other belts are loaded at once; the hero reads the newest films above.
        f.container.overrideWith(homeSeriesBeltLoadedProvider,
                                 [](std::shared_ptr<Ref>) -> QCoro::Task<bool> { co_return true; });
        f.container.overrideWith(
            heroResumeEntriesProvider,
            [](std::shared_ptr<Ref>) -> QCoro::Task<QList<HeroResumeEntry>> { co_return QList<HeroResumeEntry>{}; });
    }
    // Lets `ms` of fake time pass in steps, processing events between them.
    void pass(qint64 ms) {
        // Events run before each step, so that work already queued can set its timers before time
        // moves on. A length that is no multiple of 500 is rounded up. The last call after the
        // loop handles what the final step made due.
        for (qint64 t = 0; t < ms; t += 500) {
            QCoreApplication::processEvents();
            clock->advance(500);
        }
        QCoreApplication::processEvents();
    }
    [[nodiscard]] const AsyncValue<bool>& ready() { return f.container.read(homeReadyProvider); }
};

TEST(HomeReadiness, ReadyWhenTheBeltsLoadOrWithoutCatalogue) {
    for (const bool withRepository : {false, true}) {
        SCOPED_TRACE(withRepository);
        ReadyRig rig(withRepository, ReadyBelt::loads);
        rig.readiness.start();
        rig.pass(1'000);
        ASSERT_TRUE(rig.ready().hasData());
        EXPECT_TRUE(*rig.ready().value());
    }
}

TEST(HomeReadiness, ABeltThatNeverLoadsWaitsNinetySeconds) {
    ReadyRig rig(true, ReadyBelt::never);
    rig.readiness.start();
    rig.pass(89'000);
    EXPECT_TRUE(rig.ready().isLoading());
    // 89 + 1.5 = 90.5 seconds, just past the limit of ninety.
    rig.pass(1'500);
    ASSERT_TRUE(rig.ready().hasData());
    EXPECT_TRUE(*rig.ready().value());
}

TEST(HomeReadiness, AFailedWarmUpCountsAsReady) {
    ReadyRig rig(true, ReadyBelt::fails);
    rig.readiness.start();
    rig.pass(1'000);
    // The warm-up cell keeps its error; it is the ready cell that turns the failure into true.
    EXPECT_TRUE(rig.f.container.read(homeWarmupProvider).hasError());
    ASSERT_TRUE(rig.ready().hasData());
    EXPECT_TRUE(*rig.ready().value());
}

} // namespace
