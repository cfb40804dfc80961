#include "player/diag/PbMpvSampler.h"

#include "support/Async.h"

#include <gtest/gtest.h>

#include <mpv/client.h>

#include <QTest>

#include <atomic>
#include <memory>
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
        if (mpv_initialize(h) < 0) destroy();
    }
    void destroy() {
        if (h) mpv_terminate_destroy(h);
        h = nullptr;
    }
    ~Core() { destroy(); }
};

struct Recorded {
    std::vector<PbHelperBatch> batches;
    int deaths{0};
};

std::unique_ptr<PbMpvSampler> startOn(mpv_handle* h, Recorded& r, qint64 periodMs) {
    PbMpvSampler::Options options;
    options.periodMs = periodMs;
    return PbMpvSampler::start(
        h, [&r](const PbHelperBatch& b) { r.batches.push_back(b); }, [&r] { ++r.deaths; }, options);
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
    ASSERT_TRUE(waitUntil([&] { return r.batches.size() >= 12; }));

    std::vector<qsizetype> sizes;
    for (size_t i = 0; i < 12; ++i) sizes.push_back(r.batches[i].values.size());
    EXPECT_EQ(sizes, (std::vector<qsizetype>{25, 14, 14, 14, 14, 14, 14, 14, 14, 14, 25, 14}));
    const PbHelperBatch& first = r.batches.front();
    // Nothing is playing: the position has no value, but its name is there.
    ASSERT_TRUE(first.values.contains(QStringLiteral("time-pos")));
    EXPECT_EQ(first.values.value(QStringLiteral("time-pos")), std::nullopt);
    EXPECT_EQ(first.values.value(QStringLiteral("pause")), QStringLiteral("no"));
    EXPECT_GT(first.atMicros, 0);
    EXPECT_GE(first.readMicros, 0);

    const auto options = await(sampler->once());
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->values.size(), 24);
    EXPECT_TRUE(options->values.value(QStringLiteral("mpv-version")).value_or(QString()).startsWith("mpv"));

    await(sampler->stop());
    EXPECT_EQ(r.deaths, 0) << "an asked stop is no death";
    const size_t afterStop = r.batches.size();
    EXPECT_EQ(await(sampler->once()), std::nullopt);
    QTest::qWait(30);
    EXPECT_EQ(r.batches.size(), afterStop) << "no batch after stop";
}

// The engine destroys its core while the worker is reading from it every millisecond: the
// worker answers the shutdown and destroys its own client; nothing reads a gone handle (this
// test also runs under AddressSanitizer).
TEST(PbMpvSampler, EngineDisposeWhileReadingEndsTheWorker) {
    for (int round = 0; round < 5; ++round) {
        auto core = std::make_unique<Core>();
        ASSERT_NE(core->h, nullptr);
        Recorded r;
        auto sampler = startOn(core->h, r, 1);
        ASSERT_NE(sampler, nullptr);
        ASSERT_TRUE(waitUntil([&] { return r.batches.size() >= 3; }));
        core.reset(); // blocks until the worker has let go of the core
        ASSERT_TRUE(waitUntil([&] { return sampler->isDead(); }));
        EXPECT_EQ(r.deaths, 1);
        EXPECT_EQ(await(sampler->once()), std::nullopt);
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
    QTest::qWait(20);
    EXPECT_EQ(r.batches.size(), seen);
    EXPECT_EQ(r.deaths, 0);
}

} // namespace
