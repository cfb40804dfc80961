#pragma once

#include "YoutubeHost.h"
#include "YoutubeValues.h"
#include "core/AsyncWait.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>
#include <stdexcept>

namespace tarvo::youtube {

// A readiness wait that ran out.
class YoutubeTimeout : public std::runtime_error {
public:
    YoutubeTimeout() : std::runtime_error("YouTube player failed to initialize within 30 seconds.") {}
};

// The program's handle on one embedded YouTube player: fills the player page with its parameters
// and has its host load it (once a view shows it), sends the page's `player` object its commands
// once the page is ready, and turns what the page posts into `value` and positions.
// Screens own their controllers: make one with fromVideoId, close it, then delete it.
class YoutubePlayerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that plays a video")
    Q_PROPERTY(QString initialVideoId READ initialVideoId CONSTANT)
    Q_PROPERTY(QUrl thumbnailUrl READ thumbnailUrl CONSTANT)
    Q_PROPERTY(tarvo::youtube::YoutubeHost* host READ host CONSTANT)
    // Visible from the start until the page reports a state other than unStarted, and again
    // whenever the state returns to unStarted.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY valueChanged)

public:
    static constexpr qint64 kReadyLimitMs = 30'000;
    static constexpr qint64 kStopLimitMs = 2'000;

    // Nothing for a text that is not a YouTube video id. The host starts at once; the first video
    // is asked for at once and goes to the page when it is ready.
    [[nodiscard]] static YoutubePlayerController* fromVideoId(const QString& videoId, YoutubePlayerParams params = {},
                                                              std::optional<double> startSeconds = {},
                                                              QObject* parent = nullptr);
    ~YoutubePlayerController() override;

    // The address of a video's thumbnail (empty for a text that is no video id).
    [[nodiscard]] static QUrl thumbnail(const QString& videoId);
    // "youtube_" and the id with every "-" as "_".
    [[nodiscard]] static QString playerIdFor(const QString& videoId);
    // Fills the page template: every <<name>> with a value; other placeholders stay.
    [[nodiscard]] static QString fillTemplate(QString page, const QList<std::pair<QString, QString>>& values);
    // Runs the host's probe of the web view (once per run).
    static void probeWebView();

    [[nodiscard]] QString initialVideoId() const { return m_initialVideoId; }
    [[nodiscard]] QString playerId() const { return m_playerId; }
    [[nodiscard]] const YoutubePlayerParams& params() const { return m_params; }
    [[nodiscard]] const YoutubePlayerValue& value() const { return m_value; }
    [[nodiscard]] QUrl thumbnailUrl() const { return thumbnail(m_initialVideoId); }
    [[nodiscard]] YoutubeHost* host() const { return m_host; }
    [[nodiscard]] bool loading() const;
    [[nodiscard]] bool playing() const { return m_value.playerState == PlayerState::playing; }
    [[nodiscard]] bool pageReady() const { return m_pageReady; }
    [[nodiscard]] bool closed() const { return m_closed; }
    // The page that init() hands to the host.
    [[nodiscard]] QString playerHtml() const;

    // Loads the page (the view starts it); then commands may run. A second call loads it again.
    QCoro::Task<> init();
    Q_INVOKABLE void startInit();

    QCoro::Task<> loadVideoById(QString videoId, std::optional<double> startSeconds = {});
    QCoro::Task<> playVideo();
    QCoro::Task<> pauseVideo();
    QCoro::Task<> stopVideo();
    QCoro::Task<> seekTo(double seconds);
    QCoro::Task<> setCaptionsEnabled(bool on);
    // 0 when the page answers nothing that reads as a number.
    QCoro::Task<double> currentTime();
    QCoro::Task<double> duration();
    // Fails when the answer is no JSON object.
    QCoro::Task<VideoData> videoData();

    // Replaces the given fields and publishes the new value; nothing once closed.
    struct Change {
        std::optional<PlayerState> playerState;
        std::optional<YoutubeError> error;
        std::optional<YoutubeMetaData> metaData;
        std::optional<std::optional<QString>> playbackQuality;
        std::optional<double> playbackRate;
        std::optional<FullScreenOption> fullScreenOption;
    };
    void update(const Change& change);

    // Stops the video (at most 2 s), releases the host and closes both streams.
    QCoro::Task<> close();
    // For an owner letting its controller go: closes it, then deletes it (the close still talks to
    // its page); a failed close is logged under `where` and the controller deleted all the same.
    static QCoro::Task<> closeAndDelete(QPointer<YoutubePlayerController> controller, QString where);

    // One text the page posted (the host's messages arrive here).
    void handleMessage(const QString& text);

    // The seconds as the page gets them: "12.0" for 12.
    [[nodiscard]] static QString secondsText(double seconds);

Q_SIGNALS:
    // Every published value, in order, each after the change that made it (queued).
    void valueChanged(const tarvo::youtube::YoutubePlayerValue& value);
    // A playback position the page reported, in ms (queued).
    void videoStateChanged(qint64 positionMs);
    void loadingChanged();

private:
    YoutubePlayerController(QString videoId, YoutubePlayerParams params, QObject* parent);

    QCoro::Task<> waitReady();
    // Waits for initialisation (when asked) and then for readiness; false when the command must
    // not reach the page (closed, or no host).
    QCoro::Task<bool> prepare(bool afterInit);
    // "player.<function>(<data>);" after initialisation and readiness.
    QCoro::Task<> run(QString function, QString data = {});
    QCoro::Task<QString> runWithResult(QString function);
    QCoro::Task<> eval(QString script);
    QCoro::Task<QString> evalWithResult();
    QCoro::Task<double> numberOf(QString function);
    QCoro::Task<> readMetaData(QString knownVideoId);
    void onStateChange(int code);
    void publishLater();

    QString m_initialVideoId;
    YoutubePlayerParams m_params;
    QString m_playerId;
    YoutubePlayerValue m_value;
    QPointer<YoutubeHost> m_host;
    OneShot m_initialised;
    OneShot m_ready;
    // The page's readiness or the host's end, whichever comes first.
    OneShot m_readyOrClosed;
    bool m_pageReady{false};
    bool m_closed{false};
    bool m_loading{true};
};

} // namespace tarvo::youtube
