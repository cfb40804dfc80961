#pragma once

// What the cast service asks of the LAN relay: serve one source to one receiver, tell how much
// it holds, stop.

#include <QHostAddress>
#include <QUrl>

#include <QCoroTask>

#include <optional>

namespace tarvo::cast {

class CastRelayPort {
public:
    virtual ~CastRelayPort() = default;
    // Starts relaying `source` to `receiver` only and answers the address the receiver is given
    // once the relay is warm (or gave up warming); none when it could not start. A live source
    // that ends is pulled again; a film's ends the stream.
    virtual QCoro::Task<std::optional<QUrl>> startRelay(QUrl source, QHostAddress receiver, bool live) = 0;
    virtual void stopRelay() = 0;
    // The relay's server is up.
    [[nodiscard]] virtual bool running() const = 0;
    [[nodiscard]] virtual int segmentCount() const = 0;
    // The video PID of the stream, -1 while none is known.
    [[nodiscard]] virtual int videoPid() const = 0;
    [[nodiscard]] virtual bool hasMedia() const { return segmentCount() > 0; }
};

// A relay that never starts: casting then always sends the direct address.
class NoCastRelay final : public CastRelayPort {
public:
    QCoro::Task<std::optional<QUrl>> startRelay(QUrl, QHostAddress, bool) override { co_return std::nullopt; }
    void stopRelay() override {}
    [[nodiscard]] bool running() const override { return false; }
    [[nodiscard]] int segmentCount() const override { return 0; }
    [[nodiscard]] int videoPid() const override { return -1; }
};

} // namespace tarvo::cast
