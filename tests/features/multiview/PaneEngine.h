/*
 * Lets pane tests run without any media: it records the addresses opened, the last volume set and
 * the number of disposals. Opening reports an active file at once, while the transport and track
 * commands finish immediately and do nothing. A test raises or clears an error by hand, through
 * the same signal.
 */
#pragma once

// A scripted engine for the Multi-View panes.

#include "player/PlayerEngine.h"

#include <QStringList>

#include <memory>

namespace tarvo::test {

// An engine that keeps its volume and what it was asked to open.
class PaneEngine final : public tarvo::player::PlayerEngine {
public:
    double volume{100};
    QStringList opens;
    std::shared_ptr<int> disposals = std::make_shared<int>(0); // outlives the engine

    QCoro::Task<> open(QString url, Headers, bool, qint64, QList<tarvo::player::SubtitleSource>) override {
        // Repeated addresses are added again, so the length of the list tells how often the pane
        // was opened, retries included.
        opens << url;
        tarvo::player::PlaybackState s;
        s.fileActive = true;
        publish(s);
        co_return;
    }
    QCoro::Task<> play() override { co_return; }
    QCoro::Task<> pause() override { co_return; }
    QCoro::Task<> seek(qint64) override { co_return; }
    QCoro::Task<> stop() override { co_return; }
    QCoro::Task<> setVolume(double v) override {
        volume = v;
        co_return;
    }
    QCoro::Task<> setAudioTrack(tarvo::player::AudioTrackInfo) override { co_return; }
    QCoro::Task<> setSubtitle(std::optional<tarvo::player::SubtitleTrackInfo>) override { co_return; }
    QCoro::Task<bool> reloadLive(bool) override { co_return true; }
    QCoro::Task<> dispose() override {
        // The count goes through the shared pointer, so one counter can serve several engines.
        ++*disposals;
        co_return;
    }
    [[nodiscard]] std::optional<qint64> pictureStalledForMs() const override { return std::nullopt; }
    [[nodiscard]] bool canRecord() const override { return false; }
    [[nodiscard]] bool isRecording() const override { return false; }
    [[nodiscard]] bool audioUnsupported() const override { return false; }

    void fail() {
        Q_EMIT errorItem(tarvo::player::PlayerError{QStringLiteral("media_kit_error"), QStringLiteral("gone")});
    }
    // An error signal without a value tells the listener that the earlier error is over.
    void heal() { Q_EMIT errorItem(std::nullopt); }
};

} // namespace tarvo::test
