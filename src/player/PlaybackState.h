#pragma once

#include "player/PlayerTypes.h"

#include <mpv/client.h>

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tarvo::player {

// Where one engine's playback stands, derived from the state's facts by one case table
// (`playbackPhaseOf`, in PlaybackState.cpp). Screens read this rather than combining the facts
// themselves.
enum class PlaybackPhase : std::uint8_t {
    // Nothing loaded (before the first open, after a stop).
    Idle,
    // A file is loading or waits for data before its first picture.
    Opening,
    // A file that showed its picture waits for data (cache, seek, a still live picture).
    Buffering,
    // libmpv advances the playback.
    Playing,
    // Paused by the viewer or the engine (not for the cache).
    Paused,
    // The file played to its end.
    Ended,
    // The engine reported an error and libmpv is neither loading, waiting nor paused: an error that
    // comes while it still loads stays Opening or Buffering, since it may still come good.
    Failed,
};

// The table's inputs, one flag each.
struct PhaseFacts {
    bool error{false};
    bool ended{false};
    bool fileActive{false};
    // Paused, not for the cache nor in a seek.
    bool heldPaused{false};
    // libmpv waits: core-idle, paused for the cache, seeking, or a live picture stood still.
    bool waiting{false};
    bool firstFrameSeen{false};
};

[[nodiscard]] PlaybackPhase playbackPhaseOf(const PhaseFacts& facts);
// Opening or Buffering: the screen shows that it waits.
[[nodiscard]] constexpr bool isWaiting(PlaybackPhase phase) {
    return phase == PlaybackPhase::Opening || phase == PlaybackPhase::Buffering;
}
// Opening, Buffering or Playing: the picture is meant to move.
[[nodiscard]] constexpr bool isUnderWay(PlaybackPhase phase) {
    return isWaiting(phase) || phase == PlaybackPhase::Playing;
}

// Everything a screen shows about one engine's playback, as one value. The engine computes a new
// one once per batch of libmpv events (and after each of its own operations) and publishes it only
// when it differs from the last. QML reads it as `video.state.positionMs` and so on.
struct PlaybackState {
    Q_GADGET
    // In milliseconds.
    Q_PROPERTY(double position READ position)
    Q_PROPERTY(double duration READ duration)
    Q_PROPERTY(bool playing READ playing)
    Q_PROPERTY(bool paused MEMBER paused)
    Q_PROPERTY(bool buffering READ buffering)
    Q_PROPERTY(int bufferPercent MEMBER bufferPercent)
    Q_PROPERTY(bool pausedForCache MEMBER pausedForCache)
    Q_PROPERTY(bool seeking MEMBER seeking)
    Q_PROPERTY(bool idle MEMBER idle)
    Q_PROPERTY(bool fileActive MEMBER fileActive)
    Q_PROPERTY(bool ended MEMBER ended)
    Q_PROPERTY(bool firstFrameSeen MEMBER firstFrameSeen)
    Q_PROPERTY(int renderedFrames MEMBER renderedFrames)
    Q_PROPERTY(bool stalled MEMBER stalled)
    Q_PROPERTY(bool cutShort MEMBER cutShort)
    Q_PROPERTY(int videoWidth MEMBER videoWidth)
    Q_PROPERTY(int videoHeight MEMBER videoHeight)
    Q_PROPERTY(double volume MEMBER volume)
    Q_PROPERTY(QStringList audioTrackLabels READ audioTrackLabels)
    Q_PROPERTY(int selectedAudioIndex READ selectedAudioIndex)
    Q_PROPERTY(QStringList subtitleTrackLabels READ subtitleTrackLabels)
    Q_PROPERTY(int selectedSubtitleIndex READ selectedSubtitleIndex)
    Q_PROPERTY(bool hasError READ hasError)
    Q_PROPERTY(QString errorCode READ errorCode)
    Q_PROPERTY(QString errorCause READ errorCause)
    // The phase (PlaybackPhase) as its number; `waiting` and `opening` are the phases a view shows.
    Q_PROPERTY(int phase READ phaseNumber)
    Q_PROPERTY(bool waiting READ waiting)
    Q_PROPERTY(bool opening READ opening)

public:
    qint64 positionMs{0};
    // The position as libmpv reported it: a change of it is one step of picture progress.
    double positionSeconds{0};
    qint64 durationMs{0};
    // libmpv's "pause" property: paused by the engine or the user.
    bool paused{false};
    // "cache-buffering-state": how full the cache is towards resuming a cache pause, 0 to 100.
    int bufferPercent{0};
    bool pausedForCache{false};
    bool seeking{false};
    // "core-idle": libmpv is not advancing the playback (paused, buffering or nothing loaded).
    bool idle{true};
    // A file is loading or playing (from a load until its end or failure).
    bool fileActive{false};
    bool ended{false};
    bool firstFrameSeen{false};
    // Position changes since the open.
    int renderedFrames{0};
    // A live picture stood still for a whole tick of the engine's stall watch while playing was
    // wanted (libmpv does not pause a live stream for its cache, so nothing else says it waits);
    // the next position change, open, reload or stop clears it.
    bool stalled{false};
    // The source broke off before all its bytes came ("Stream ends prematurely"): an end of the file
    // that follows is a cut connection, not the end of the film. Cleared by the next load.
    bool cutShort{false};
    int videoWidth{0};
    int videoHeight{0};
    // The engine's remembered volume, 0 to 100.
    double volume{100};
    QList<AudioTrackInfo> audioTracks;
    QList<SubtitleTrackInfo> subtitleTracks;
    // libmpv's "aid" and "sid" as last read; none before the first read.
    std::optional<QString> selectedAudioId;
    std::optional<QString> selectedSubtitleId;
    // The last item of the engine's error stream: none while playback is healthy.
    std::optional<PlayerError> error;

    [[nodiscard]] double position() const { return double(positionMs); }
    [[nodiscard]] double duration() const { return double(durationMs); }
    // Playback is wanted: a file is active and not paused (also while it loads or waits).
    [[nodiscard]] bool playing() const { return fileActive && !paused; }
    // libmpv waits for data with a file active (the engine's and diagnostics' fact; screens read `phase`).
    [[nodiscard]] bool buffering() const { return fileActive && ((idle && !paused) || pausedForCache); }
    [[nodiscard]] PlaybackPhase phase() const;
    [[nodiscard]] int phaseNumber() const { return int(phase()); }
    [[nodiscard]] bool waiting() const { return isWaiting(phase()); }
    [[nodiscard]] bool opening() const { return phase() == PlaybackPhase::Opening; }
    [[nodiscard]] QStringList audioTrackLabels() const;
    [[nodiscard]] QStringList subtitleTrackLabels() const;
    // Index in the track list of the selected track, -1 when none is.
    [[nodiscard]] int selectedAudioIndex() const;
    [[nodiscard]] int selectedSubtitleIndex() const;
    [[nodiscard]] bool hasError() const { return error.has_value(); }
    [[nodiscard]] QString errorCode() const { return error ? error->code : QString(); }
    [[nodiscard]] QString errorCause() const { return error ? error->cause : QString(); }

    friend bool operator==(const PlaybackState&, const PlaybackState&) = default;
};

// The libmpv properties the engine observes, by the reply id it gives each.
enum class Observed : uint64_t {
    TimePos = 1,
    Duration,
    Pause,
    CoreIdle,
    PausedForCache,
    Seeking,
    TrackList,
    Width,
    Height,
    EofReached,
    CacheBufferingState,
};

struct ObservedProperty {
    Observed id;
    const char* name;
    mpv_format format;
};
inline constexpr ObservedProperty kObservedProperties[] = {
    {Observed::TimePos, "time-pos", MPV_FORMAT_DOUBLE},
    {Observed::Duration, "duration", MPV_FORMAT_DOUBLE},
    {Observed::Pause, "pause", MPV_FORMAT_FLAG},
    {Observed::CoreIdle, "core-idle", MPV_FORMAT_FLAG},
    {Observed::PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG},
    {Observed::Seeking, "seeking", MPV_FORMAT_FLAG},
    {Observed::TrackList, "track-list", MPV_FORMAT_NODE},
    {Observed::Width, "width", MPV_FORMAT_INT64},
    {Observed::Height, "height", MPV_FORMAT_INT64},
    {Observed::EofReached, "eof-reached", MPV_FORMAT_FLAG},
    {Observed::CacheBufferingState, "cache-buffering-state", MPV_FORMAT_INT64},
};

// What a batch of events asks of the engine besides the new state, in the order it happened.
struct PlaybackHappening {
    enum Kind {
        // The first picture of this open (a position above zero or a picture size).
        FirstFrame,
        // The position changed.
        Advanced,
        // The file played to its end.
        Completed,
        // An error line of libmpv's log; `text` is "prefix: message".
        MpvError,
        // The file ended with an error; `code` is libmpv's error code.
        FailedEnd,
        // libmpv published a new track list (on the desktop the selection is read again).
        TracksChanged,
    };
    Kind kind;
    QString text{};
    int code{0};
    // For MpvError and FailedEnd: the first picture had not been seen yet when it came.
    bool beforeFirstFrame{false};
    friend bool operator==(const PlaybackHappening&, const PlaybackHappening&) = default;
};

// libmpv's error line for a source that broke off after it had sent part of the stream.
[[nodiscard]] bool isCutShortError(const QString& text);

// Folds one libmpv event into `state`; adds what the engine must act on to `happenings`. Pure:
// reads nothing but its arguments. `desktop` engines track "seeking" and label their tracks.
[[nodiscard]] PlaybackState foldMpvEvent(PlaybackState state, const mpv_event& event, bool desktop,
                                         QList<PlaybackHappening>& happenings);

// The track lists with the selected flags taken from `selectedAudioId` and `selectedSubtitleId`.
[[nodiscard]] PlaybackState withSelection(PlaybackState state);

} // namespace tarvo::player

Q_DECLARE_METATYPE(tarvo::player::PlaybackState)
