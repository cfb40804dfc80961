#pragma once

#include "core/utils/Clock.h"
#include "player/cast/relay/RelayHttpServer.h"
#include "player/cast/relay/TsSegmenter.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarvo {
class OneShot;
}

namespace tarvo::player {

// Re-serves a live MPEG transport stream to one Cast receiver as a sliding HLS window: it pulls
// the source over HTTP(S), cuts it into segments in memory (TsSegmenter) and answers the
// receiver's playlist and segment requests from a small HTTP server. The server listens on the
// one local address given (the one that routes to the receiver), answers the receiver's address
// only, and serves everything below a random path made for each start, so nothing else on the
// network can pull the user's stream. One source at a time; all work runs on the thread of the
// object. Log lines begin "TRRELAY ".
class CastRelay : public QObject {
    Q_OBJECT
public:
    struct Options {
        // How long `start` waits for the first two segments.
        std::chrono::milliseconds readyWait{12'000};
        // A re-pull waits min(n, 6) times this after the n-th failure in a row.
        std::chrono::milliseconds reconnectStep{500};
        int maxReconnects{20};
        // No byte from the source for this long ends the pull (and a re-pull follows).
        std::chrono::milliseconds idleLimit{20'000};
        // A live pull that ends sooner than this counts towards the back-off even when it gave
        // segments: a source that keeps closing at once is not pulled again every half second.
        std::chrono::milliseconds steadyPull{10'000};
    };

    static constexpr int kMaxRedirects = 5;
    static inline const QByteArray kUserAgent = "VLC/3.0.20 LibVLC/3.0.20";

    explicit CastRelay(QObject* parent = nullptr);
    explicit CastRelay(Options options, QObject* parent = nullptr);
    ~CastRelay() override;

    // Restarts the relay on `source` (http or https), serving `receiver` only, from `listenOn`
    // only. Answers the master playlist's address once two segments are held, or after the
    // ready wait with fewer (possibly none: the caller checks `hasMedia`); none when the relay
    // could not start or a later `start` or `stop` overtook this one.
    // A live source that ends is pulled again (it dropped); a film's source that ends has been
    // read whole: its last part becomes a segment, the media playlist gets its end tag and
    // nothing is pulled again.
    QCoro::Task<std::optional<QUrl>> start(QUrl source, QHostAddress receiver, QHostAddress listenOn, bool live = true);
    // Stops pulling and serving and clears the stream; a `start` still waiting answers none.
    void stop();

    // The address to listen on for `receiver`: the local address the system routes to it by (no
    // packet is sent to find it), else the host's LAN address (pickLanAddress); none without one.
    [[nodiscard]] static std::optional<QHostAddress> localAddressFor(const QHostAddress& receiver);
    // Among the host's addresses in order: the first private IPv4 one (192.168/16, 10/8,
    // 172.16/12), else the first other IPv4 one; loopback and link-local ones never.
    [[nodiscard]] static std::optional<QHostAddress> pickLanAddress(const QList<QHostAddress>& addresses);

    [[nodiscard]] bool isRunning() const { return m_server != nullptr; }
    [[nodiscard]] bool hasMedia() const { return !m_ts.segments().empty(); }
    // A film's source was read to its end.
    [[nodiscard]] bool sourceEnded() const { return m_ended; }
    [[nodiscard]] int segmentCount() const { return int(m_ts.segments().size()); }
    [[nodiscard]] int videoPid() const { return m_ts.videoPid(); }
    [[nodiscard]] const TsSegmenter& stream() const { return m_ts; }
    // The master playlist's address of the running relay (empty when stopped).
    [[nodiscard]] QUrl url() const { return m_url; }

private:
    void closeResources();
    // Ends the current pull without a re-pull.
    void dropReply();
    void resetState();
    void pull(const QUrl& source, quint64 generation, const QUrl& target = {}, int hops = 0);
    void reconnect(const QUrl& source, quint64 generation);
    void onCut();
    void settleReady();
    void cancelReconnect();
    [[nodiscard]] QByteArray masterPlaylist() const;
    [[nodiscard]] QByteArray mediaPlaylist() const;
    [[nodiscard]] RelayResponse answer(const RelayRequest& request) const;

    Options m_options;
    TsSegmenter m_ts;
    std::unique_ptr<RelayHttpServer> m_server;
    QNetworkAccessManager* m_client{nullptr};
    QPointer<QNetworkReply> m_reply;
    quint64 m_gen{0};
    int m_reconnects{0};
    // Live pulls in a row that ended before `steadyPull`; the next re-pull waits at least as
    // many steps.
    int m_shortPulls{0};
    qint64 m_pullStartedMs{0};
    bool m_live{true};
    bool m_ended{false};
    QUrl m_url;
    QByteArray m_token;
    std::unique_ptr<OneShot> m_ready;
    // The end of the ready wait of the start still waiting, and the next re-pull.
    Clock::TimerId m_readyTimer{0};
    Clock::TimerId m_reconnectTimer{0};
};

} // namespace tarvo::player
