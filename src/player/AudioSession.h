#pragma once

// One sound-only player of the free features (a radio station, a podcast episode, an audiobook
// chapter): its own libmpv engine with no picture, and the rules that decide when it does not
// play. An open that brings no sound within 15 s fails; an error before any sound fails at once;
// an error after sound fails only when the position has not moved 6 s later. A failure keeps the
// position reached, so a retry of a file resumes there; a stream starts again. Only http and https
// addresses reach libmpv: a feed cannot make the player open local files or other protocols.

#include "core/utils/Clock.h"
#include "player/PlayerEngine.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace tarvo::player {

// True for an http or https address with a host: the only addresses the audio players open.
[[nodiscard]] bool isPlayableAudioAddress(const QString& address);

class AudioSession : public QObject {
    Q_OBJECT

public:
    enum class Kind {
        // A live station: no end, no seeking; a retry starts it again.
        Stream,
        // A file (an episode, a chapter): a retry resumes where it failed; its end is the end.
        File,
    };
    using EngineFactory = std::function<std::unique_ptr<PlayerEngine>(Kind)>;

    static constexpr qint64 kOpenTimeoutMs = 15'000;
    static constexpr qint64 kStallCheckMs = 6'000;

    explicit AudioSession(Kind kind, QObject* parent = nullptr);
    ~AudioSession() override;
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    // Tests hand in an engine of their own (or a libmpv engine with another audio output).
    static void setEngineFactory(EngineFactory factory);

    // Opens `url` from `startMs` (0: its beginning): clears the failure and arms the open time-out.
    void open(const QString& url, qint64 startMs = 0);
    // Opens the last address again: a file at the position it failed at, a stream from its start.
    void retry();
    void togglePlay();
    // Files only; clamped to zero and to the duration when one is known.
    void seekTo(qint64 positionMs);
    // Stops the sound for good; later calls do nothing.
    void dispose();

    [[nodiscard]] bool failed() const { return m_failed; }
    // Sound came since the last open.
    [[nodiscard]] bool started() const { return m_started; }
    // Playback is wanted and not paused.
    [[nodiscard]] bool playing() const;
    // Waiting for data; true until the engine first says otherwise.
    [[nodiscard]] bool buffering() const;
    [[nodiscard]] qint64 positionMs() const;
    [[nodiscard]] qint64 durationMs() const;
    [[nodiscard]] qint64 resumeAtMs() const { return m_resumeAtMs; }
    [[nodiscard]] const QString& url() const { return m_url; }
    [[nodiscard]] PlayerEngine* engine() const { return m_engine.get(); }

Q_SIGNALS:
    void changed();
    // A file played to its true end (not a connection that broke off).
    void completed();

private:
    void onState(const PlaybackState& state);
    void onError(bool hasError);
    void fail();
    void cancelTimers();
    void startOpenTimer();

    Kind m_kind;
    std::unique_ptr<PlayerEngine> m_engine;
    QString m_url;
    bool m_failed{false};
    bool m_started{false};
    bool m_sawState{false};
    bool m_disposed{false};
    bool m_endSeen{false};
    qint64 m_resumeAtMs{0};
    qint64 m_stallFromMs{0};
    int m_openGen{0};
    Clock::TimerId m_openTimer{0};
    Clock::TimerId m_stallTimer{0};
};

} // namespace tarvo::player
