#pragma once

// The shorts reel: one clip at a time of a list, stepped with up and down, the mouse wheel or a
// tap, played in one embedded YouTube player for the whole visit. The page only lays out what this
// object says and hands it its keys, wheel turns and taps.

#include "app/shorts/ShortsVideo.h"
#include "core/utils/Clock.h"
#include "data/sources/ShortClips.h"
#include "youtube_player/YoutubePlayerController.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace tarvo::app {

class ShortsPlayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the shorts presenter")
    Q_PROPERTY(int index READ index NOTIFY clipChanged)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool switching READ switching NOTIFY switchingChanged)
    Q_PROPERTY(QString clipId READ clipId NOTIFY clipChanged)
    Q_PROPERTY(QString channel READ channel NOTIFY clipChanged)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY clipChanged)
    Q_PROPERTY(QString still READ still NOTIFY clipChanged)
    Q_PROPERTY(QString position READ position NOTIFY clipChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY clipChanged)
    // The player view's controller (a YoutubePlayerController; none for a stand-in player). Typed
    // as QObject so the app's QML module need not depend on the player's.
    Q_PROPERTY(QObject* controller READ controllerObject CONSTANT)

public:
    static constexpr qint64 kSwitchMs = 900;
    static constexpr qint64 kWheelPauseMs = 250;
    static inline const QString kHintMiddle = QStringLiteral("OK to pause  \u00b7  UP / DOWN to change clip");
    static inline const QString kHintLast = QStringLiteral("OK to pause  \u00b7  UP for previous");

    // Made with the clip at `startIndex` (clamped to the list); `makeVideo` makes the player for
    // that clip's id. An empty list shows nothing and plays nothing.
    using VideoFactory = std::function<std::unique_ptr<ShortsVideo>(const QString& firstVideoId)>;
    ShortsPlayerState(QList<ShortClip> clips, int startIndex, const VideoFactory& makeVideo, QObject* parent = nullptr);
    ~ShortsPlayerState() override;

    [[nodiscard]] int index() const { return m_index; }
    [[nodiscard]] int count() const { return int(m_clips.size()); }
    [[nodiscard]] bool playing() const { return m_playing; }
    [[nodiscard]] bool switching() const { return m_switching; }
    [[nodiscard]] bool restarting() const { return m_restarting; }
    [[nodiscard]] QString clipId() const;
    [[nodiscard]] QString channel() const;
    [[nodiscard]] QString displayTitle() const;
    // The clip's still on the thumbnail host the program is set to.
    [[nodiscard]] QString still() const;
    // "3 / 12".
    [[nodiscard]] QString position() const;
    [[nodiscard]] QString hint() const;
    [[nodiscard]] youtube::YoutubePlayerController* controller() const;
    [[nodiscard]] QObject* controllerObject() const;

    // One clip forward (+1) or back (-1); nothing past either end.
    Q_INVOKABLE void step(int delta);
    // Pauses a playing clip, plays a paused one.
    Q_INVOKABLE void toggle();
    // A key press or repeat on the reel: true when the reel used (or swallowed) it; Back and
    // Escape are left to the navigator.
    Q_INVOKABLE bool handleKey(int key);
    // A wheel turn (Qt's vertical angle delta: negative towards the user, i.e. scrolling down,
    // which is the next clip). A spin steps once; the next step needs a pause of over 250 ms.
    Q_INVOKABLE void wheel(int angleDeltaY);
    // Releases the player (the page is leaving); nothing reacts afterwards.
    Q_INVOKABLE void leave();

    // A state the player reported.
    void playerStateChanged(youtube::PlayerState state);

Q_SIGNALS:
    void clipChanged();
    void playingChanged();
    void switchingChanged();

private:
    void setPlaying(bool playing);
    // Seeks an ended clip to its start and plays it; `restarting` holds until both were taken.
    QCoro::Task<> restart();

    QList<ShortClip> m_clips;
    std::unique_ptr<ShortsVideo> m_video;
    int m_index{0};
    bool m_playing{true};
    bool m_switching{false};
    bool m_restarting{false};
    bool m_left{false};
    std::optional<qint64> m_lastWheelMs;
    std::optional<Clock::TimerId> m_switchTimer;
};

} // namespace tarvo::app
