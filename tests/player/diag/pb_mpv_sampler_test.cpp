/*
 * Runs the sampler's worker against a real idle libmpv core and against a table of fake functions
 * whose property reads can be held. The worker takes a client of its own on the given handle,
 * reads a set of properties each period and passes the batches to a callback, which most tests
 * collect in Recorded. The real core shows what is read and how the worker ends when the core goes
 * away; the fake catches it in the middle of a read, where neither stop() nor the destructor can
 * wait for it. The fake's state is one global guarded by a mutex, so the tests that use it set its
 * fields before starting a sampler.
 */
#include "player/diag/PbMpvSampler.h"

#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <mpv/client.h>

#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

using namespace tarvo::player;
using tarvo::test::await;
using tarvo::test::waitUntil;

namespace {

// A real, idle libmpv core with no video or audio output: what the engine's handle would be.
struct Core {
    mpv_handle* h{nullptr};
    Core() {
        h = mpv_create();
        if (!h) return;
        mpv_set_option_string(h, "vo", "null");
        mpv_set_option_string(h, "ao", "null");
        mpv_set_option_string(h, "idle", "yes");
        // A core that fails to initialize is destroyed at once, which leaves h null for the tests'
        // ASSERT_NE to catch.
        if (mpv_initialize(h) < 0) destroy();
    }
    // mpv_terminate_destroy blocks until the other clients of the core are gone too, so a worker
    // that kept its client would hang here. Setting h to null makes the destructor's second call
    // do nothing.
    void destroy() {
        if (h) mpv_terminate_destroy(h);
        h = nullptr;
    }
    ~Core() { destroy(); }
};

// There is no lock here although tests read these fields while the worker runs, so the callbacks
// have to arrive on the test's own thread.
struct Recorded {
    std::vector<PbHelperBatch> batches;
    int deaths{0};
};

// The callbacks keep a reference to r, so callers declare their Recorded before the sampler and it
// is destroyed after it.
std::unique_ptr<PbMpvSampler> startOn(mpv_handle* h, Recorded& r, qint64 periodMs) {
    PbMpvSampler::Options options;
    options.periodMs = periodMs;
    return PbMpvSampler::start(
        h, [&r](const PbHelperBatch& b) { r.batches.push_back(b); }, [&r] { ++r.deaths; }, options);
}

TEST(PbMpvFns, AConfiguredFileThatDoesNotLoadFallsBackToTheSystemLibrary) {
    const QByteArray before = qgetenv("LIBMPV_LIBRARY_PATH");
    qputenv("LIBMPV_LIBRARY_PATH", "/nonexistent/libmpv-missing.so");
    const auto fns = PbMpvFns::open();
    // The variable is put back before the first assertion, so a failure cannot leave the missing
    // path set for later tests. One that was set but empty ends up unset.
    if (before.isEmpty()) {
        qunsetenv("LIBMPV_LIBRARY_PATH");
    } else {
        qputenv("LIBMPV_LIBRARY_PATH", before);
    }
    ASSERT_TRUE(fns.has_value());
    // Equal function addresses mean that the loaded library is the one this program already uses,
    // not a second copy.
    EXPECT_EQ(reinterpret_cast<void*>(fns->getPropertyString), reinterpret_cast<void*>(&mpv_get_property_string))
        << "the same library the engine uses";
}

TEST(PbMpvSampler, NoHandleNoWorker) {
    Recorded r;
    EXPECT_EQ(startOn(nullptr, r, 10), nullptr);
}

TEST(PbMpvSampler, ReadsTheSampleSetAndTheInfoSetEveryTenthTick) {
    Core core;
    ASSERT_NE(core.h, nullptr);
    Recorded r;
    auto sampler = startOn(core.h, r, 5);
    ASSERT_NE(sampler, nullptr);
    // Twelve batches reach past the second large read, which is at index 10.
    ASSERT_TRUE(waitUntil([&] { return r.batches.size() >= 12; }));

    std::vector<qsizetype> sizes;
    for (size_t i = 0; i < 12; ++i) sizes.push_back(r.batches[i].values.size());
    // The ticks at index 0 and 10 read 25 names and the others 14, so the info set adds 11 names.
    EXPECT_EQ(sizes, (std::vector<qsizetype>{25, 14, 14, 14, 14, 14, 14, 14, 14, 14, 25, 14}));
    const PbHelperBatch& first = r.batches.front();
    // Nothing is playing: the position has no value, but its name is there.
    ASSERT_TRUE(first.values.contains(QStringLiteral("time-pos")));
    EXPECT_EQ(first.values.value(QStringLiteral("time-pos")), std::nullopt);
    EXPECT_EQ(first.values.value(QStringLiteral("pause")), QStringLiteral("no"));
    EXPECT_GT(first.atMicros, 0);
    EXPECT_GE(first.readMicros, 0);

    // once() is a separate read with its own set of 24 names; its answer comes through the awaited
    // task and not through the batch callback.
    const auto options = await(sampler->once());
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->values.size(), 24);
    EXPECT_TRUE(options->values.value(QStringLiteral("mpv-version")).value_or(QString()).startsWith("mpv"));

    await(sampler->stop());
    EXPECT_EQ(r.deaths, 0) << "an asked stop is no death";
    const size_t afterStop = r.batches.size();
    EXPECT_EQ(await(sampler->once()), std::nullopt);
    // Six periods of 5 ms pass while events are processed, so a batch still under way would show
    // up.
    QTest::qWait(30);
    EXPECT_EQ(r.batches.size(), afterStop) << "no batch after stop";
}

// The engine destroys its core while the worker is reading from it every millisecond: the
// worker answers the shutdown and destroys its own client; nothing reads a gone handle (this
// test also runs under AddressSanitizer).
TEST(PbMpvSampler, EngineDisposeWhileReadingEndsTheWorker) {
    // Several rounds let the shutdown meet the worker at different points of its loop.
    for (int round = 0; round < 5; ++round) {
        auto core = std::make_unique<Core>();
        ASSERT_NE(core->h, nullptr);
        Recorded r;
        auto sampler = startOn(core->h, r, 1);
        ASSERT_NE(sampler, nullptr);
        ASSERT_TRUE(waitUntil([&] { return r.batches.size() >= 3; }));
        core.reset(); // blocks until the worker has let go of the core
        // The core is gone by now, but the sampler learns of the worker's end through the event
        // loop, so the test has to wait for it.
        ASSERT_TRUE(waitUntil([&] { return sampler->isDead(); }));
        EXPECT_EQ(r.deaths, 1);
        EXPECT_EQ(await(sampler->once()), std::nullopt);
        // Stopping a sampler that is already dead completes and does not report a second death.
        await(sampler->stop());
        EXPECT_EQ(r.deaths, 1);
    }
}

TEST(PbMpvSampler, DroppingTheSamplerLetsTheWorkerEndWithoutCallingBack) {
    Core core;
    ASSERT_NE(core.h, nullptr);
    Recorded r;
    {
        auto sampler = startOn(core.h, r, 1);
        ASSERT_NE(sampler, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !r.batches.empty(); }));
    }
    const size_t seen = r.batches.size();
    core.destroy(); // returns only once the worker destroyed its client
    // The wait runs the event loop, so a callback queued before the drop would be delivered here
    // and change the counts.
    QTest::qWait(20);
    EXPECT_EQ(r.batches.size(), seen);
    EXPECT_EQ(r.deaths, 0);
}

// A stand-in for libmpv whose reads can be held, to catch the worker inside one.
struct FakeMpv {
    std::mutex m;
    std::condition_variable cv;
    // While true, a read blocks inside fakeGetProperty. Whoever clears it must also notify cv, or
    // the reader keeps sleeping.
    bool holdReads{false};
    bool inRead{false};
    // Kept as a flag, so a wakeup that comes before the wait is not lost.
    bool woken{false};
    int destroyed{0};
};
FakeMpv g_mpv;

// The address of g_mpv merely serves as a handle that is not null; the fakes do not look through
// it.
mpv_handle* fakeWeakClient(mpv_handle*, const char*) { return reinterpret_cast<mpv_handle*>(&g_mpv); }
void fakeDestroy(mpv_handle*) {
    std::lock_guard lock(g_mpv.m);
    ++g_mpv.destroyed;
}
char* fakeGetProperty(mpv_handle*, const char* name) {
    std::unique_lock lock(g_mpv.m);
    g_mpv.inRead = true;
    g_mpv.cv.notify_all();
    // Waiting releases the mutex, so the test can lock it, see inRead and later clear holdReads.
    g_mpv.cv.wait(lock, [] { return !g_mpv.holdReads; });
    g_mpv.inRead = false;
    // The text is allocated with strdup because fakeFree hands it to free. Other names give null,
    // which stands for a property without a value.
    return std::strcmp(name, "pause") == 0 ? ::strdup("no") : nullptr;
}
void fakeFree(void* text) { ::free(text); }
// Sleeps for up to timeout seconds, or until fakeWakeup, and uses up the wakeup. The zeroed event
// is MPV_EVENT_NONE, so this core never announces a shutdown.
mpv_event* fakeWaitEvent(mpv_handle*, double timeout) {
    static mpv_event none{};
    std::unique_lock lock(g_mpv.m);
    g_mpv.cv.wait_for(lock, std::chrono::duration<double>(timeout), [] { return g_mpv.woken; });
    g_mpv.woken = false;
    return &none;
}
void fakeWakeup(mpv_handle*) {
    std::lock_guard lock(g_mpv.m);
    g_mpv.woken = true;
    g_mpv.cv.notify_all();
}

TEST(PbMpvSampler, StopDoesNotKillAWorkerStuckInAReadAndPendingAnswersGetNothing) {
    tarvo::test::FakeClock clock;
    tarvo::Clock::setInstance(&clock);
    // Declared after clock, so it is destroyed first and the global pointer is cleared while the
    // clock still exists, even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { tarvo::Clock::setInstance(nullptr); }
    } restore;
    {
        std::lock_guard lock(g_mpv.m);
        // Set before the start, so the worker's first read is already held.
        g_mpv.holdReads = true;
        g_mpv.destroyed = 0;
    }
    Recorded r;
    PbMpvSampler::Options options;
    options.periodMs = 1;
    options.fns = PbMpvFns{fakeWeakClient, fakeDestroy, fakeGetProperty, fakeFree, fakeWaitEvent, fakeWakeup};
    int engine = 0;
    auto sampler = PbMpvSampler::start(
        reinterpret_cast<mpv_handle*>(&engine), [&r](const PbHelperBatch& b) { r.batches.push_back(b); },
        [&r] { ++r.deaths; }, options);
    ASSERT_NE(sampler, nullptr);
    {
        std::unique_lock lock(g_mpv.m);
        // Going on before the worker is inside a read would test an ordinary stop instead.
        ASSERT_TRUE(g_mpv.cv.wait_for(lock, std::chrono::seconds(5), [] { return g_mpv.inRead; }));
    }

    auto answer = sampler->once();
    auto stopping = sampler->stop();
    // The limit passes on the fake clock, so the test does not spend two real seconds on it.
    clock.advance(PbMpvSampler::stopLimitMs);
    ASSERT_TRUE(waitUntil([&] { return stopping.isReady(); })) << "stop gives up waiting after 2 s";
    EXPECT_FALSE(sampler->isDead());
    EXPECT_FALSE(answer.isReady()) << "the once limit (3 s) has not passed";
    {
        std::lock_guard lock(g_mpv.m);
        EXPECT_EQ(g_mpv.destroyed, 0) << "the worker is still inside its read, holding its client";
        g_mpv.holdReads = false;
    }
    g_mpv.cv.notify_all();

    // Out of the read, the worker sees the stop, releases its client and ends.
    ASSERT_TRUE(waitUntil([&] { return sampler->isDead(); }));
    EXPECT_EQ(await(std::move(answer)), std::nullopt);
    // The worker ended long after stop() gave up, but the end was asked for and so does not count
    // as a death.
    EXPECT_EQ(r.deaths, 0);
    EXPECT_TRUE(r.batches.empty()) << "a batch after stop is dropped";
    {
        std::lock_guard lock(g_mpv.m);
        EXPECT_EQ(g_mpv.destroyed, 1);
    }
}

TEST(PbMpvSampler, DroppingTheSamplerAnswersItsWaitersWithNothing) {
    {
        std::lock_guard lock(g_mpv.m);
        g_mpv.holdReads = true;
        g_mpv.destroyed = 0;
    }
    PbMpvSampler::Options options;
    options.periodMs = 1;
    options.fns = PbMpvFns{fakeWeakClient, fakeDestroy, fakeGetProperty, fakeFree, fakeWaitEvent, fakeWakeup};
    int engine = 0;
    auto sampler = PbMpvSampler::start(reinterpret_cast<mpv_handle*>(&engine), nullptr, nullptr, options);
    ASSERT_NE(sampler, nullptr);
    {
        std::unique_lock lock(g_mpv.m);
        ASSERT_TRUE(g_mpv.cv.wait_for(lock, std::chrono::seconds(5), [] { return g_mpv.inRead; }));
    }
    auto answer = sampler->once();
    auto stopping = sampler->stop();
    // Dropped while both tasks are pending and the worker is held, so the answers have to come
    // from the destruction and not from the worker.
    sampler.reset();
    // Two seconds are less than the 3 s limit of once(), so an answer by timeout would come too
    // late. A failed EXPECT lets the test go on to release the worker below.
    EXPECT_TRUE(waitUntil([&] { return answer.isReady() && stopping.isReady(); }, 2000));
    {
        std::lock_guard lock(g_mpv.m);
        g_mpv.holdReads = false;
    }
    g_mpv.cv.notify_all();
    EXPECT_TRUE(waitUntil([] {
        std::lock_guard lock(g_mpv.m);
        return g_mpv.destroyed == 1;
    })) << "the worker still ends and lets go of its client";
    // Awaiting a task that never became ready could hang the test, so it is read only if the check
    // above held.
    if (answer.isReady()) {
        EXPECT_EQ(await(std::move(answer)), std::nullopt);
    }
}

} // namespace
