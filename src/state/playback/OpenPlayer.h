#pragma once

// The single way into full-screen playback. `openPlayer` keeps to one player at a time (a double
// tap or a slow provider cannot open two), asks before a remote stream takes the provider line
// from another device or from a running recording, casts instead of playing while a Cast
// receiver is in use, and otherwise pushes the player screen and waits until it closes.
//
// What later subsystems provide (the player screen itself, the line service, the recorder, the
// cast service) is reached through seam cells whose defaults do nothing: the presenter's push
// returns at once, every line is free, nothing records, nothing casts. The app runner overrides
// them in the app container as the subsystems land; tests override them with fakes.

#include "data/playback/Playable.h"
#include "state/cells/Cell.h"
#include "state/playback/EpisodeQueue.h"
#include "state/playback/LineProbe.h"
#include "state/playback/LineUser.h"
#include "state/recordings/Recorder.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>

namespace tarvo::state {

using playback::LiveZapContext;
using playback::Playable;

// ---- the line --------------------------------------------------------------------------------------

// One use of a provider line.
struct LineUse {
    QString playlistId; // trimmed; empty for a recording of no known playlist (counts on every line)
    LineUser user{LineUser::Playback};
    QString title;
    std::optional<qint64> recorderRowId;
    std::optional<QString> contentId; // the channel's stream id
    // A running recording's loopback relay, through which its growing file can be watched.
    std::optional<QString> relayUrl;
    friend bool operator==(const LineUse&, const LineUse&) = default;
};

// Whether this device may play on a playlist's line, and who holds it.
struct LineAnswer {
    int limit{999};
    QList<LineUse> uses;
    bool allowed{true};
    std::optional<QString> relayUrl; // a recording of the same channel that can be watched instead

    // The uses' non-empty titles: "A", "A & B", "A, B & C".
    [[nodiscard]] QString names() const;
    [[nodiscard]] std::optional<LineUse> firstRecording() const;
};

// A line-busy probe the caller started before building its requests, handed on unchanged.
struct PendingLineCheck {
    QString playlistId;
    qint64 startedMs{0};
    std::shared_ptr<LineProbe> probe; // none: nothing was started (reads as no answer)

    [[nodiscard]] bool isFor(const QString& id) const { return playlistId.trimmed() == id.trimmed(); }
};

class LineSeam {
public:
    virtual ~LineSeam() = default;
    // False when another linked device holds the line and the user would not take it over.
    virtual QCoro::Task<bool> confirmTakeOverLine(QString playlistId, std::optional<PendingLineCheck> pending);
    virtual QCoro::Task<LineAnswer> askLine(std::optional<QString> contentId, QString title,
                                            std::optional<QString> playlistId);
    // Starts a line-busy probe for the playlist now, for a later `confirmTakeOverLine`.
    virtual PendingLineCheck startLineCheck(QString playlistId);
    // Whether another linked device is known to hold the playlist's line (read at once).
    [[nodiscard]] virtual bool lineHeldByAnotherRoom(std::optional<QString> playlistId) {
        (void)playlistId;
        return false;
    }
};

// What the player's stream takes of the line; set by every open that gets past the line checks.
extern const StateProvider<std::optional<LineUse>> playerLineUseProvider;

// ---- casting --------------------------------------------------------------------------------------

struct CastReceiver {
    QString instanceName; // its identity
    QString displayName;
    QString host;
    int port{0};
};

class CastSeam {
public:
    virtual ~CastSeam() = default;
    // The receiver being cast to, if any.
    [[nodiscard]] virtual std::optional<CastReceiver> castingDevice() const { return std::nullopt; }
    // True when the receiver took the item (a Cast connection is up); false plays locally.
    virtual QCoro::Task<bool> castMedia(QString url, QString title, std::optional<QString> subtitle, bool isLive,
                                        qint64 startMs);
};

// ---- the player screen ----------------------------------------------------------------------------

// What the player screen is opened with, and how its route fades.
struct PlayerRoute {
    static constexpr int kFadeInMs = 220;
    static constexpr int kFadeOutMs = 160;

    Playable playable;
    std::optional<LiveZapContext> zap;
    bool openGuide{false};
    std::optional<QString> recordingLiveUrl;
    std::optional<EpisodeQueue> episodes;
};

// The texts of the question asked before a recording's line is taken.
struct RecordingDialog {
    QString title;
    QString body;
    QString cancelLabel;
    QString continueLabel; // focused first
};

class PlayerPresenter {
public:
    virtual ~PlayerPresenter() = default;
    // Pushes the player screen over a black barrier and completes when it closed, with the live
    // request it returned (none for films, or when it did not close as the top route).
    virtual QCoro::Task<std::optional<Playable>> pushPlayer(PlayerRoute route);
    // Pops the open player (which saves its position) and waits until its decoder is released.
    virtual QCoro::Task<> closePlayer();
    // True when the user chose to continue; dismissing counts as false.
    virtual QCoro::Task<bool> askRecordingInProgress(RecordingDialog dialog);
    // A floating message, shown for `ms`.
    virtual void snack(QString text, int ms) {
        (void)text;
        (void)ms;
    }
};

[[nodiscard]] LineSeam* freeLine();
[[nodiscard]] CastSeam* noCast();
[[nodiscard]] PlayerPresenter* noPlayerPresenter();

extern const Provider<LineSeam*> lineSeamProvider;
extern const Provider<CastSeam*> castSeamProvider;
extern const Provider<PlayerPresenter*> playerPresenterProvider;

// ---- the guard ------------------------------------------------------------------------------------

// The guard's state: one per container, so a restart of the UI starts it afresh.
class PlayerGuard : public Notifier {
    Q_OBJECT

public:
    // A second open within this time of the first one's start is dropped while it runs.
    static constexpr qint64 kInFlightMs = 20'000;

    using Notifier::Notifier;

    // A player screen pushed by the guard is up.
    [[nodiscard]] bool playerRouteOpen() const { return m_routeOwner != 0; }
    // What the last player screen returned when it closed.
    [[nodiscard]] const std::optional<Playable>& lastPlayerResult() const { return m_lastPlayerResult; }
    [[nodiscard]] bool openInFlight() const { return m_token != 0; }

private:
    friend class OpenPlayerRun;
    std::uint64_t m_token{0};
    std::uint64_t m_lastToken{0};
    qint64 m_openInFlightAtMs{0};
    // The call whose player screen is up. A player closed by a replacing call no longer owns the
    // flag, so its late completion cannot clear the flag of the player that replaced it.
    std::uint64_t m_routeOwner{0};
    std::optional<Playable> m_lastPlayerResult;
};

extern const NotifierProvider<PlayerGuard> playerGuardProvider;

struct OpenPlayerOptions {
    std::optional<LiveZapContext> zap;         // the channel list to zap through
    std::optional<EpisodeQueue> episodes;      // the series queue for up-next
    bool openGuide{false};                     // open the in-player guide at once
    std::optional<QString> recordingLiveUrl;   // the live address behind a recording's relay
    bool replaceExisting{false};               // close an open player and open this one instead
    std::optional<PendingLineCheck> lineCheck; // a line-busy probe already started
};

// `context` is the calling screen: once it is gone (or when it is null) the request is dropped.
// Completes once the player closed, at once when the request was dropped (another open in flight,
// a player already open, `context` gone) or declined, and once the cast started when it went to
// a receiver. Refusals never throw; a failure of a step or of the push reaches the caller after
// the guard was freed.
QCoro::Task<> openPlayer(QObject* context, Container& container, Playable playable, OpenPlayerOptions options = {});

// An http(s) address on another machine: not 127.0.0.1, localhost or ::1. Only these go through
// the line checks.
[[nodiscard]] bool isRemoteStream(const QString& url);

} // namespace tarvo::state
