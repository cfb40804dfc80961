/*
 * Holds back the start of a decoder for a moment after the last one was released, using the memory
 * figure and release time kept in globals; without either there is no wait.
 */
#include "player/DecoderBarrier.h"

#include "core/utils/Clock.h"

namespace tarvo::player {

namespace {
constexpr qint64 kGapMs = 1500;
std::optional<int> g_memoryMb;
std::optional<qint64> g_lastReleaseMs;
} // namespace

void setPlayerDeviceMemoryMb(std::optional<int> mb) { g_memoryMb = mb; }
std::optional<int> playerDeviceMemoryMb() { return g_memoryMb; }

qint64 decoderReleaseWaitMs() {
    if (!g_memoryMb || *g_memoryMb < 1 || *g_memoryMb > 1599 || !g_lastReleaseMs) return 0;
    const qint64 since = Clock::instance().nowMs() - *g_lastReleaseMs;
    // A release 400 ms ago leaves 1500 - 400 = 1100 ms; a negative gap, from a clock set back,
    // gives 0.
    return since >= 0 && since < kGapMs ? kGapMs - since : 0;
}

QCoro::Task<> awaitDecoderRelease() {
    if (const qint64 wait = decoderReleaseWaitMs(); wait > 0) {
        auto pause = sleepFor(wait);
        co_await pause;
    }
}

void markDecoderDisposed() { g_lastReleaseMs = Clock::instance().nowMs(); }

} // namespace tarvo::player
