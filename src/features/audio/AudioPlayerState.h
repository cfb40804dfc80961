#pragma once

// The page of one audio player: a station, a podcast episode or an audiobook's chapters. It owns
// its AudioSession (its own libmpv engine) for as long as the page is shown, and for a book goes on
// to the next chapter when one ends. The page tells the heartbeat what plays (NowPlayingScope).

#include "player/AudioSession.h"
#include "state/cells/Cell.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tarvo::features::audio {

// One thing to play in a row of them (a book's chapters; a station or an episode alone).
struct AudioTrack {
    QString title;
    QString url;
};

struct AudioPlayerSetup {
    player::AudioSession::Kind kind{player::AudioSession::Kind::File};
    // "radio", "podcast" or "audiobook": the page's look and its not-playing text.
    QString look;
    QString title;    // the station, episode or book
    QString subtitle; // the station's meta line, the podcast's name; for a book the chapter's
    QString artUrl;
    // What the heartbeat reports while the page is up ("📻 Station").
    QString nowPlayingLabel;
    QList<AudioTrack> tracks; // at least one
    int startIndex{0};
};

// "m:ss" under an hour ("0:00", "4:05"), else "h:mm:ss"; `padMinutes` writes "04:05".
[[nodiscard]] QString audioClock(qint64 ms, bool padMinutes = false);

class AudioPlayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the audio screens")
    Q_PROPERTY(QString look READ look CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    // What the heartbeat reports while the page is up.
    Q_PROPERTY(QString nowPlayingLabel READ nowPlayingLabel CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString artUrl READ artUrl CONSTANT)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    // Files only: position and total in ms, and as shown.
    Q_PROPERTY(double positionMs READ positionMs NOTIFY changed)
    Q_PROPERTY(double durationMs READ durationMs NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(int index READ index NOTIFY changed)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY changed)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY changed)
    // The translation key of the not-playing text.
    Q_PROPERTY(QString failureKey READ failureKey CONSTANT)
    // The page's own backdrop, the same in every palette: each player has its colours.
    Q_PROPERTY(QColor gradientTop READ gradientTop CONSTANT)
    Q_PROPERTY(QColor gradientBottom READ gradientBottom CONSTANT)

public:
    AudioPlayerState(state::Container* container, AudioPlayerSetup setup, QObject* parent = nullptr);
    ~AudioPlayerState() override;

    [[nodiscard]] QString look() const { return m_setup.look; }
    [[nodiscard]] QString title() const { return m_setup.title; }
    [[nodiscard]] QString nowPlayingLabel() const { return m_setup.nowPlayingLabel; }
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString artUrl() const { return m_setup.artUrl; }
    [[nodiscard]] bool failed() const { return m_session.failed(); }
    [[nodiscard]] bool playing() const { return m_session.playing(); }
    [[nodiscard]] bool connecting() const { return !m_session.failed() && m_session.buffering(); }
    [[nodiscard]] double positionMs() const;
    [[nodiscard]] double durationMs() const { return double(m_session.durationMs()); }
    [[nodiscard]] QString positionText() const;
    [[nodiscard]] QString durationText() const;
    [[nodiscard]] int index() const { return m_index; }
    [[nodiscard]] bool hasPrevious() const { return m_index > 0; }
    [[nodiscard]] bool hasNext() const { return m_index + 1 < m_setup.tracks.size(); }
    [[nodiscard]] QString failureKey() const;
    [[nodiscard]] QString failureText() const;
    [[nodiscard]] QColor gradientTop() const;
    [[nodiscard]] QColor gradientBottom() const;
    [[nodiscard]] player::AudioSession& session() { return m_session; }

    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void seekBy(int seconds);
    // Where the bar was let go; nothing while the length is unknown.
    Q_INVOKABLE void seekTo(double positionMs);
    // A time as this player shows it.
    Q_INVOKABLE QString clockText(double ms) const;
    Q_INVOKABLE void previous() { goTo(m_index - 1); }
    Q_INVOKABLE void next() { goTo(m_index + 1); }
    void goTo(int index);

Q_SIGNALS:
    void changed();

private:
    QPointer<state::Container> m_container;
    AudioPlayerSetup m_setup;
    player::AudioSession m_session;
    int m_index{0};
    // The position a step seek asked for, shown until the engine reports one.
    std::optional<qint64> m_seekTarget;
    qint64 m_seekFrom{0};
};

// Pushes the player page; completes when it has left (the sound stops with it).
QCoro::Task<> showAudioPlayer(QPointer<state::Container> container, AudioPlayerSetup setup);

} // namespace tarvo::features::audio
