#pragma once

// Sends what the user plays to a Cast receiver on the local network: finds receivers by mDNS,
// opens a Cast connection, launches the default media receiver, loads an address and judges from
// the receiver's status messages whether the load took. One instance lives for the whole run.

#include "player/cast/CastBrowser.h"
#include "player/cast/CastChannel.h"
#include "player/cast/CastRelayPort.h"
#include "player/cast/CastTranscoder.h"
#include "player/cast/CastTypes.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tarvo::cast {

class CastService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDiscoverMs = 4'000;
    static constexpr qint64 kLaunchLimitMs = 12'000;
    static constexpr qint64 kVerdictLimitMs = 20'000;
    static constexpr int kMaxRedirectRequests = 4;
    static inline const QString kDefaultReceiverApp = QStringLiteral("CC1AD845");
    static inline const QString kRelayPreference = QStringLiteral("cast_relay_enabled");

    CastService(CastBrowserFactory browsers, CastRelayPort* relay, QObject* parent = nullptr);
    ~CastService() override;

    // The receivers that answered within the browse time, in the order they were first resolved.
    QCoro::Task<QList<CastReceiver>> discover();
    // Completes once the receiver plays the item. Throws CastLoadException when it refused the
    // item, CastUnconfirmedException when it said nothing in time, and the connection's error
    // when no connection came up; every failure leaves the service disconnected.
    QCoro::Task<> connectAndLoad(CastReceiver receiver, bool isLive, qint64 startMs, std::optional<QString> subtitle,
                                 std::optional<QString> title, QString url);
    // Switches the item on the open connection; false (nothing sent) without a connected one.
    QCoro::Task<bool> castMedia(bool isLive, qint64 startMs, std::optional<QString> subtitle,
                                std::optional<QString> title, QString url);
    // Ends casting; never fails.
    QCoro::Task<> disconnect();

    [[nodiscard]] bool isConnected() const;
    // The relay setting as the next cast reads it (off when missing or unreadable).
    [[nodiscard]] bool relayEnabled() const;
    // Where later searches find receivers (the program's own tests use a scripted browser).
    void setBrowserFactory(CastBrowserFactory browsers) { m_browsers = std::move(browsers); }
    [[nodiscard]] const std::optional<CastReceiver>& connectedDevice() const { return m_connectedDevice; }
    [[nodiscard]] const std::optional<CastReceiver>& castingDevice() const { return m_castingDevice; }

Q_SIGNALS:
    void castingDeviceChanged();
    // The connection came up or went away.
    void connectionChanged();

private:
    struct Verdict;

    QCoro::Task<QString> castUrlFor(QString url, bool isLive, QString receiverHost);
    QCoro::Task<QString> directUrlFor(QString url, bool isLive);
    QCoro::Task<QString> resolveRedirects(QString url);
    void releaseRelay();
    QCoro::Task<> launchAndLoad(CastChannel* channel, QString address, bool isLive, qint64 startMs,
                                std::optional<QString> subtitle, std::optional<QString> title, QString url);
    QCoro::Task<> loadAndAwait(QString address, bool isLive, qint64 startMs, std::optional<QString> subtitle,
                               std::optional<QString> title);
    void sendLoad(const QString& address, bool isLive, qint64 startMs, const std::optional<QString>& subtitle,
                  const std::optional<QString>& title);
    void onMessage(const QJsonObject& payload);
    void setCastingDevice(std::optional<CastReceiver> device);
    void dropLink();

    CastBrowserFactory m_browsers;
    CastRelayPort* m_relay;
    CastTranscoder m_transcoder;
    std::unique_ptr<CastChannel> m_link;
    int m_requestId{1};
    std::optional<qint64> m_mediaId;
    std::optional<CastReceiver> m_connectedDevice;
    std::optional<CastReceiver> m_castingDevice;
    std::shared_ptr<Verdict> m_verdict;
    int m_awaitedRequestId{-1};
    std::optional<qint64> m_retiredMediaId;
};

} // namespace tarvo::cast
