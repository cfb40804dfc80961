#pragma once

// A recorder on the fake clock with its schedule kept in memory, a fixed free-space reading, a
// temporary recordings folder and a keep-awake lock that only counts what it was told. Captures
// read from a loopback source that sends a little and then holds the connection open, so a
// recording stays running until its window closes or it is stopped.

#include "features/recordings/pc/PcKeepAwake.h"
#include "features/recordings/pc/PcRecorder.h"

#include "CaptureDriver.h"
#include "fakes/FakeTsSource.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarvo::test {

class CountingKeepAwake final : public recordings::PcKeepAwake {
public:
    void setKeepAwake(bool on) override { calls.push_back(on); }
    std::vector<bool> calls;
};

struct RecorderFixture : ::testing::Test {
    static constexpr qint64 kGiB = 1024LL * 1024 * 1024;

    ScopedFakeClock clock;
    QTemporaryDir dir;
    RecorderLog log;
    std::shared_ptr<QString> stored = std::make_shared<QString>();
    std::shared_ptr<int> reads = std::make_shared<int>(0); // loads of the stored schedule
    std::shared_ptr<CountingKeepAwake> awake = std::make_shared<CountingKeepAwake>();
    std::optional<recordings::PcDiskSpace> space = recordings::PcDiskSpace{100 * kGiB, 200 * kGiB};
    // 300 packets, then the connection stays open and silent.
    FakeTsSource source{{FakeTsAnswer::stall(188 * 300, 188 * 100'000)}};

    static recordings::PcRecorderLimits limits() {
        recordings::PcRecorderLimits l;
        // A silent connection is the test's way of keeping a recording running: it must not time
        // out while fake time moves on by minutes.
        l.idleTimeoutMs = 24LL * 3600 * 1000;
        l.connectTimeoutMs = 24LL * 3600 * 1000;
        return l;
    }

    std::unique_ptr<recordings::PcRecorder> makeRecorder() {
        recordings::PcScheduleBackend backend{[text = stored, reads = reads]() -> std::optional<QString> {
                                                  ++*reads;
                                                  if (text->isEmpty()) return std::nullopt;
                                                  return *text;
                                              },
                                              [text = stored](QString value) -> QCoro::Task<> {
                                                  *text = std::move(value);
                                                  co_return;
                                              }};
        return std::make_unique<recordings::PcRecorder>(
            recordings::PcRecorder::Seams{.limits = limits(),
                                          .space = [this](const QString&) { return space; },
                                          .schedule = std::move(backend),
                                          .defaultFolder = [this] { return std::optional<QString>(dir.path()); },
                                          .keepAwake = awake});
    }

    [[nodiscard]] qint64 nowMs() { return clock->nowMs(); }

    QJsonObject row(qint64 id, const QString& title, qint64 startAtMs, qint64 durationMs,
                    const QString& playlistId) const {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("url"), source.streamUrl()},
                           {QStringLiteral("startAtMs"), startAtMs},
                           {QStringLiteral("durationMs"), durationMs},
                           {QStringLiteral("playlistId"), playlistId}};
    }

    // Waits (in real time) until the capture of `id` has written something.
    static bool recording(recordings::PcRecorder& recorder, qint64 id) {
        return waitUntil([&] {
            const auto* capture = recorder.captureOf(id);
            return capture && capture->writtenBytes() > 0;
        });
    }
};

} // namespace tarvo::test
