#pragma once

// The cast service's relay: the LAN MPEG-TS to HLS relay, listening on the local address that
// routes to the receiver.

#include "player/cast/CastRelayPort.h"
#include "player/cast/relay/CastRelay.h"

namespace tarvo::cast {

class LanCastRelay final : public CastRelayPort {
public:
    LanCastRelay() = default;
    explicit LanCastRelay(player::CastRelay::Options options) : m_relay(options) {}

    // None when no local address routes to the receiver, or the relay could not start.
    QCoro::Task<std::optional<QUrl>> startRelay(QUrl source, QHostAddress receiver, bool live) override;
    void stopRelay() override { m_relay.stop(); }
    [[nodiscard]] bool running() const override { return m_relay.isRunning(); }
    [[nodiscard]] int segmentCount() const override { return m_relay.segmentCount(); }
    [[nodiscard]] int videoPid() const override { return m_relay.videoPid(); }
    [[nodiscard]] bool hasMedia() const override { return m_relay.hasMedia(); }

private:
    player::CastRelay m_relay;
};

} // namespace tarvo::cast
