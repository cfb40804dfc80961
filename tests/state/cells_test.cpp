#include "state/cells/Cell.h"
#include "state/cells/KeepAlive.h"
#include "state/cells/NextChange.h"
#include "state/cells/SettledValue.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <stdexcept>
#include <tuple>

using namespace tarvo::state;
using tarvo::test::waitUntil;

namespace {

struct Row {
    QString id;
    QString name;
    QString server;
    bool operator==(const Row&) const = default;
};

inline const StateProvider<int> baseProvider{"baseProvider", [](Ref&) { return 1; }};
inline const StateProvider<int> otherProvider{"otherProvider", [](Ref&) { return 100; }};
inline const Provider<int> doubledProvider{"doubledProvider", [](Ref& ref) { return ref.watch(baseProvider) * 2; }};
inline const Provider<int> sumProvider{"sumProvider",
                                       [](Ref& ref) { return ref.watch(doubledProvider) + ref.read(otherProvider); }};

inline const StateProvider<Row> rowProvider{"rowProvider", [](Ref&) { return Row{"p1", "Mine", "http://a"}; }};
// Depends on the id and server only: a rename must not rebuild it.
inline const Provider<QString> identityProvider{
    "identityProvider",
    [](Ref& ref) { return ref.select(rowProvider, [](const Row& r) { return r.id + QLatin1Char('|') + r.server; }); }};

inline const StateProvider<int> pulseProvider{"pulseProvider", [](Ref&) { return 0; }};

} // namespace

TEST(StateCells, ValueCellsBuildLazilyOnceAndRebuildWhenAWatchedCellChanges) {
    Container c;
    auto& doubled = c.cell(doubledProvider);
    EXPECT_EQ(doubled.buildCount(), 0);
    EXPECT_EQ(c.read(sumProvider), 102);
    EXPECT_EQ(c.read(sumProvider), 102);
    EXPECT_EQ(doubled.buildCount(), 1);
    EXPECT_EQ(c.cell(sumProvider).buildCount(), 1);

    QSignalSpy spy(&c.cell(sumProvider), &CellBase::changed);
    c.set(baseProvider, 5);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(c.read(sumProvider), 110);

    // read() takes no dependency.
    c.set(otherProvider, 0);
    EXPECT_EQ(c.read(sumProvider), 110);
    // Setting the same value notifies nobody.
    c.set(baseProvider, 5);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(doubled.buildCount(), 2);
}

TEST(StateCells, SelectRebuildsOnlyWhenTheDerivedValueChanges) {
    Container c;
    auto& identity = c.cell(identityProvider);
    EXPECT_EQ(c.read(identityProvider), "p1|http://a");

    c.set(rowProvider, Row{"p1", "Renamed", "http://a"});
    EXPECT_EQ(c.read(identityProvider), "p1|http://a");
    EXPECT_EQ(identity.buildCount(), 1);

    c.set(rowProvider, Row{"p1", "Renamed", "http://b"});
    EXPECT_EQ(c.read(identityProvider), "p1|http://b");
    EXPECT_EQ(identity.buildCount(), 2);
}

TEST(StateCells, CountersNotifyOnEveryBumpAndInvalidateRebuilds) {
    Container c;
    int seen = 0;
    QObject::connect(&c.cell(pulseProvider), &CellBase::changed, [&] { ++seen; });
    c.bump(pulseProvider);
    c.bump(pulseProvider);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(c.read(pulseProvider), 2);

    int builds = 0;
    const Provider<int> counted{"counted", [&](Ref&) { return ++builds; }};
    EXPECT_EQ(c.read(counted), 1);
    c.invalidate(counted);
    EXPECT_EQ(c.read(counted), 2);
}

TEST(StateCells, DisposeRunsOnRebuildAndOnTearDownInReverseOrder) {
    std::vector<QString> log;
    const Provider<int> first{"first", [&](Ref& ref) {
                                  ref.onDispose([&] { log.push_back("first"); });
                                  return ref.watch(baseProvider);
                              }};
    const Provider<int> second{"second", [&](Ref& ref) {
                                   ref.onDispose([&] { log.push_back("second"); });
                                   return ref.watch(first) + 1;
                               }};
    {
        Container c;
        EXPECT_EQ(c.read(second), 2);
        c.set(baseProvider, 2); // both builds are replaced
        EXPECT_EQ(log, (std::vector<QString>{"first", "second"}));
        log.clear();
        EXPECT_EQ(c.read(second), 3);
    }
    // Cells made later go first.
    EXPECT_EQ(log, (std::vector<QString>{"second", "first"}));
}

TEST(StateCells, OverridesReplaceTheBuilderBeforeFirstRead) {
    Container c;
    c.overrideValue(baseProvider, 21);
    EXPECT_EQ(c.read(doubledProvider), 42);
    EXPECT_THROW(c.overrideValue(baseProvider, 1), std::logic_error);
}

extern const Provider<int> cycleB;
const Provider<int> cycleA{"cycleA", [](Ref& ref) { return ref.watch(cycleB); }};
const Provider<int> cycleB{"cycleB", [](Ref& ref) { return ref.watch(cycleA) + 1; }};

TEST(StateCells, CyclesAreReportedNotRecursedForever) {
    Container c;
    EXPECT_THROW(c.read(cycleA), std::logic_error);
}

namespace {
struct FamilyKey {
    QString playlist;
    int kind{0};
    bool operator==(const FamilyKey&) const = default;
    bool operator<(const FamilyKey& o) const { return std::tie(playlist, kind) < std::tie(o.playlist, o.kind); }
};
} // namespace

TEST(StateCells, FamiliesHoldOneCellPerKeyComparedByValue) {
    Container c;
    int builds = 0;
    const Family<FamilyKey, Provider<QString>> labelFamily{"labelFamily", [&](const FamilyKey& k) {
                                                               return [&builds, k](Ref&) {
                                                                   ++builds;
                                                                   return k.playlist + QString::number(k.kind);
                                                               };
                                                           }};
    EXPECT_EQ(c.read(labelFamily, FamilyKey{"p1", 1}), "p11");
    EXPECT_EQ(c.read(labelFamily, FamilyKey{"p1", 1}), "p11");
    EXPECT_EQ(c.read(labelFamily, FamilyKey{"p1", 2}), "p12");
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(&c.cell(labelFamily, FamilyKey{"p1", 1}), &c.cell(labelFamily, FamilyKey{QStringLiteral("p1"), 1}));
}

namespace {
QCoro::Task<int> delayedDouble(std::shared_ptr<Ref> ref, int ms) {
    const int base = ref->watch(baseProvider);
    co_await tarvo::sleepFor(ms);
    if (base < 0) throw std::runtime_error("negative");
    co_return base * 2;
}
} // namespace

TEST(StateCells, FutureCellsGoLoadingDataErrorAndDropOvertakenResults) {
    tarvo::test::ScopedFakeClock clock;
    Container c;
    const FutureProvider<int> slow{"slow", [](std::shared_ptr<Ref> ref) { return delayedDouble(ref, 1000); }};
    EXPECT_TRUE(c.read(slow).isLoading());
    clock->advance(1000);
    ASSERT_TRUE(c.read(slow).hasData());
    EXPECT_EQ(*c.read(slow).value(), 2);

    // A change restarts the build; the previous value stays visible while it loads.
    c.set(baseProvider, 3);
    EXPECT_TRUE(c.read(slow).isLoading());
    EXPECT_EQ(c.read(slow).data, 2);
    // Overtake that build before it ends: only the newest one may write.
    clock->advance(500);
    c.set(baseProvider, 4);
    EXPECT_TRUE(c.read(slow).isLoading());
    clock->advance(600); // the overtaken build (base 3) finishes here and is ignored
    EXPECT_TRUE(c.read(slow).isLoading());
    clock->advance(400);
    EXPECT_EQ(*c.read(slow).value(), 8);

    c.set(baseProvider, -1);
    c.read(slow);
    clock->advance(1000);
    EXPECT_TRUE(c.read(slow).hasError());
    EXPECT_EQ(c.read(slow).error, "negative");
}

TEST(StateCells, StreamCellsFollowTheirSourceUntilDisposed) {
    struct Source : QObject {
        std::function<void(int)> listener;
    } source;
    Container c; // torn down before the source it subscribes to
    int subscriptions = 0;
    const StreamProvider<int> live{"live", [&](Ref& ref, StreamSink<int> sink) {
                                       ++subscriptions;
                                       source.listener = [sink](int v) { sink.push(v); };
                                       ref.onDispose([&] { source.listener = nullptr; });
                                   }};
    EXPECT_TRUE(c.read(live).isLoading());
    source.listener(7);
    EXPECT_EQ(*c.read(live).value(), 7);
    source.listener(9);
    EXPECT_EQ(*c.read(live).value(), 9);
    c.invalidate(live);
    EXPECT_FALSE(source.listener);
    c.read(live);
    EXPECT_EQ(subscriptions, 2);
}

namespace {
class CountNotifier : public Notifier {
public:
    int count{0};
    void add() {
        ++count;
        Q_EMIT stateChanged();
    }
};
} // namespace

TEST(StateCells, NotifierStateChangesRebuildWatchers) {
    Container c;
    static const NotifierProvider<CountNotifier> counterProvider{
        "counterProvider", [](Ref&) { return std::make_unique<CountNotifier>(); }};
    const Provider<QString> label{
        "label", [](Ref& ref) { return QStringLiteral("n=%1").arg(ref.watch(counterProvider).count); }};
    EXPECT_EQ(c.read(label), "n=0");
    c.read(counterProvider).add();
    EXPECT_EQ(c.read(label), "n=1");
}

TEST(StateCells, AStreamThatAnswersDuringItsBuildFeedsSelectWatchersOnce) {
    Container c;
    std::function<void(int)> push;
    const StreamProvider<int> eager{"eager", [&](Ref&, StreamSink<int> sink) {
                                        sink.push(1); // answers at once, inside the build
                                        push = [sink](int v) { sink.push(v); };
                                    }};
    const Provider<bool> positive{"positive", [&](Ref& ref) {
                                      return ref.select(
                                          eager, [](const AsyncValue<int>& v) { return v.value() && *v.value() > 0; });
                                  }};
    EXPECT_TRUE(c.read(positive));
    EXPECT_EQ(c.cell(positive).buildCount(), 1);
    push(2); // still positive: no rebuild
    EXPECT_TRUE(c.read(positive));
    EXPECT_EQ(c.cell(positive).buildCount(), 1);
    push(-1);
    EXPECT_FALSE(c.read(positive));
    EXPECT_EQ(c.cell(positive).buildCount(), 2);
}

// A side-effect cell kept built runs again for each change of what it watches, once the change
// has settled, and stops following when its keeper goes.
TEST(StateCells, KeptCellsRebuildAfterEachChangeUntilTheKeeperGoes) {
    Container c;
    int runs = 0;
    c.overrideWith(doubledProvider, [&runs](Ref& ref) {
        ++runs;
        return ref.watch(baseProvider) * 2;
    });
    auto keeper = std::make_unique<QObject>();
    (void)keepBuilt(c.cell(doubledProvider), keeper.get());
    EXPECT_EQ(runs, 1);
    c.set(baseProvider, 2);
    EXPECT_EQ(runs, 1) << "not inside the change";
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
    c.set(baseProvider, 3);
    keeper.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
}

namespace {
// Counts the frames of asynchronous builds still alive: a frame that never unwinds keeps its guard.
struct FrameGuard {
    int* alive;
    explicit FrameGuard(int* count) : alive(count) { ++*alive; }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
    ~FrameGuard() { --*alive; }
};

enum class Access { Watch, Read, Select };

QCoro::Task<int> accessAfterWait(std::shared_ptr<Ref> ref, Access access, bool* sawCancel) {
    auto wait = tarvo::sleepFor(1000);
    co_await std::move(wait);
    try {
        switch (access) {
        case Access::Watch: co_return ref->watch(baseProvider);
        case Access::Read: co_return ref->read(baseProvider);
        case Access::Select: co_return ref->select(baseProvider, [](int v) { return v * 3; });
        }
    } catch (const BuildCancelled&) {
        *sawCancel = true;
        throw;
    }
    co_return 0;
}

QCoro::Task<int> watchAfterWait(std::shared_ptr<Ref> ref, const Provider<int>* dependency) {
    auto wait = tarvo::sleepFor(1000);
    co_await std::move(wait);
    co_return ref->watch(*dependency);
}

QCoro::Task<int> plusOneOf(std::shared_ptr<Ref> ref, const FutureProvider<int>* source, int* alive) {
    FrameGuard guard(alive);
    auto waiting = awaitData(ref, *source);
    const int value = co_await std::move(waiting);
    co_return value + 1;
}
} // namespace

// A build that wakes after its container went must not touch the cells: each access throws.
TEST(StateCells, ABuildResumedAfterItsContainerWentThrowsOnEveryAccess) {
    tarvo::test::ScopedFakeClock clock;
    for (Access access : {Access::Watch, Access::Read, Access::Select}) {
        SCOPED_TRACE(static_cast<int>(access));
        bool sawCancel = false;
        {
            Container c;
            const FutureProvider<int> late{
                "late", [&](std::shared_ptr<Ref> ref) { return accessAfterWait(ref, access, &sawCancel); }};
            EXPECT_TRUE(c.read(late).isLoading());
        }
        clock->advance(1000);
        EXPECT_TRUE(sawCancel);
    }
}

// The dependency is read for the first time after the dependent's first wait, so it is built
// after it; tear-down still disposes the dependent first.
TEST(StateCells, TearDownFollowsDependenciesMadeAfterAWait) {
    tarvo::test::ScopedFakeClock clock;
    std::vector<QString> log;
    const Provider<int> dependency{"dependency", [&](Ref& ref) {
                                       ref.onDispose([&] { log.push_back("dependency"); });
                                       return 5;
                                   }};
    const FutureProvider<int> dependent{"dependent", [&](std::shared_ptr<Ref> ref) {
                                            ref->onDispose([&] { log.push_back("dependent"); });
                                            return watchAfterWait(ref, &dependency);
                                        }};
    const Provider<int> outer{"outer", [&](Ref& ref) {
                                  ref.onDispose([&] { log.push_back("outer"); });
                                  const auto* v = ref.watch(dependent).value();
                                  return v ? *v : -1;
                              }};
    {
        Container c;
        EXPECT_EQ(c.read(outer), -1);
        clock->advance(1000);
        EXPECT_EQ(c.read(outer), 5);
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<QString>{"outer", "dependent", "dependency"}));
}

// A build waiting for another cell's data ends (its frames unwind) when its own build ends: with
// the container, whether the awaited cell is still loading or has just answered and the wake-up
// is still queued, and on the next turn of the event loop when the build is invalidated.
TEST(StateCells, BuildsWaitingForAnotherCellEndWithTheirBuild) {
    enum class End { TearDownWhileLoading, TearDownAfterAnswer, Invalidate };
    const FutureProvider<int> source{"source", [](std::shared_ptr<Ref> ref) { return delayedDouble(ref, 1000); }};
    for (End end : {End::TearDownWhileLoading, End::TearDownAfterAnswer, End::Invalidate}) {
        SCOPED_TRACE(static_cast<int>(end));
        tarvo::test::ScopedFakeClock clock;
        int alive = 0;
        {
            Container c;
            const FutureProvider<int> waiting{
                "waiting", [&](std::shared_ptr<Ref> ref) { return plusOneOf(ref, &source, &alive); }};
            EXPECT_TRUE(c.read(waiting).isLoading());
            EXPECT_EQ(alive, 1);
            if (end == End::TearDownAfterAnswer) clock->advance(1000);
            if (end == End::Invalidate) {
                c.invalidate(waiting);
                EXPECT_EQ(alive, 1) << "not inside the change";
                QCoreApplication::processEvents();
                EXPECT_EQ(alive, 0);
            }
        }
        EXPECT_EQ(alive, 0);
        clock->advance(1000); // lets the source's own wait end
    }
}

TEST(StateCells, AwaitDataGivesTheOtherCellsDataOnceItHasSome) {
    tarvo::test::ScopedFakeClock clock;
    int alive = 0;
    const FutureProvider<int> source{"source", [](std::shared_ptr<Ref> ref) { return delayedDouble(ref, 1000); }};
    const FutureProvider<int> waiting{"waiting",
                                      [&](std::shared_ptr<Ref> ref) { return plusOneOf(ref, &source, &alive); }};
    Container c;
    EXPECT_TRUE(c.read(waiting).isLoading());
    clock->advance(1000);
    ASSERT_TRUE(waitUntil([&] { return c.read(waiting).hasData(); }));
    EXPECT_EQ(*c.read(waiting).value(), 3);
    EXPECT_EQ(alive, 0);
}

// A reader outside any build (a presenter, a seam) that waits for a cell: a cell may change twice
// before the reader wakes, and the reader may be gone by the time it changes again.
TEST(StateCells, AWaitOutsideABuildWakesOnceAndNothingReachesItAfterItEnded) {
    tarvo::test::ScopedFakeClock clock;
    Container c;
    int builds = 0;
    const FutureProvider<int> answer{"answer", [&builds](std::shared_ptr<Ref>) -> QCoro::Task<int> {
                                         if (builds++ == 0) co_await tarvo::sleepFor(1000);
                                         co_return 7;
                                     }};
    auto& cell = c.cell(answer);

    // The first answer comes and is thrown away in the same turn; the second one is there at once.
    QObject ctx;
    bool once = true;
    QObject::connect(&cell, &CellBase::changed, &ctx, [&] {
        if (std::exchange(once, false)) cell.invalidate();
    });
    std::optional<std::optional<int>> settled;
    int wakes = 0;
    // Named, so that the coroutine's captures outlive its first suspension.
    const auto read = [&]() -> QCoro::Task<> {
        auto waiting = settledValue<int>(QPointer<FutureCell<int>>(&cell));
        settled = co_await std::move(waiting);
        ++wakes;
    };
    auto reading = read();
    clock->advance(1000);
    ASSERT_TRUE(waitUntil([&] { return settled.has_value(); }));
    EXPECT_EQ(*settled, std::optional(7));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(builds, 2);

    // With a limit: false once it passed on the clock, and a change after that reaches nobody;
    // true when the change comes first.
    struct Case {
        bool changeFirst;
        bool expected;
    };
    for (const Case& k : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(k.changeFirst);
        std::optional<bool> heard;
        int resumes = 0;
        const auto listen = [&]() -> QCoro::Task<> {
            NextChange change(cell, 500);
            heard = co_await change;
            ++resumes;
        };
        auto listening = listen();
        clock->advance(499);
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(heard.has_value());
        if (k.changeFirst) cell.invalidate();
        clock->advance(1);
        ASSERT_TRUE(waitUntil([&] { return heard.has_value(); }));
        EXPECT_EQ(*heard, k.expected);
        for (int i = 0; i < 2; ++i) {
            cell.invalidate();
            (void)cell.get();
        }
        clock->advance(1000);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(resumes, 1);
    }
}

// A bounded wait outside a build: the cell's data or its error once it stops loading, none once
// the bound passed on the clock first (or the container went away).
TEST(StateCells, ABoundedWaitGivesTheSettledStateOrNoneAfterItsBound) {
    tarvo::test::ScopedFakeClock clock;
    struct Case {
        const char* what;
        qint64 answerAfterMs; // how long the build takes
        bool fails;
        std::optional<int> value;
        bool settles;
    };
    for (const Case& k : {Case{"data in time", 900, false, 7, true}, Case{"an error in time", 900, true, {}, true},
                          Case{"nothing in time", 1'500, false, {}, false}}) {
        SCOPED_TRACE(k.what);
        Container c;
        const FutureProvider<int> answer{"answer", [&k](std::shared_ptr<Ref>) -> QCoro::Task<int> {
                                             co_await tarvo::sleepFor(k.answerAfterMs);
                                             if (k.fails) throw std::runtime_error("refused");
                                             co_return 7;
                                         }};
        std::optional<std::optional<AsyncValue<int>>> settled;
        const auto wait = [&]() -> QCoro::Task<> {
            auto waiting = settledState(QPointer<Container>(&c), {1'000}, answer);
            settled = co_await std::move(waiting);
        };
        auto waiting = wait();
        for (int ms = 0; ms < 2'000 && !settled; ms += 50) {
            clock->advance(50);
            QCoreApplication::sendPostedEvents();
        }
        ASSERT_TRUE(waitUntil([&] { return settled.has_value(); }));
        // The slow build ends too, so none of its frames outlives the container and the clock.
        clock->advance(k.answerAfterMs);
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(settled->has_value(), k.settles);
        if (!k.settles) continue;
        EXPECT_EQ((*settled)->hasError(), k.fails);
        EXPECT_EQ((*settled)->value() ? std::optional(*(*settled)->value()) : std::nullopt, k.value);
    }
}
