#pragma once

// What the control overlay offers and what Back does on the player screen. Pure rules, so the
// overlay's QML only lays out what they return.

#include <QSet>
#include <QString>
#include <QVariantList>

namespace tarvo::features::player {

// The overlay's actions by name; a button whose action nobody provides is drawn disabled.
namespace actions {
inline const QString Exit = QStringLiteral("exit");
inline const QString Cast = QStringLiteral("cast");
inline const QString Settings = QStringLiteral("settings");
inline const QString PlayPause = QStringLiteral("playPause");
inline const QString OpenLiveGuide = QStringLiteral("openLiveGuide");
inline const QString Seek = QStringLiteral("seek");
inline const QString CycleAspect = QStringLiteral("cycleAspect");
inline const QString MultiView = QStringLiteral("multiView");
inline const QString ZapPrev = QStringLiteral("zapPrev");
inline const QString ZapNext = QStringLiteral("zapNext");
inline const QString ChannelPicker = QStringLiteral("channelPicker");
inline const QString Guide = QStringLiteral("guide");
inline const QString ToggleRecording = QStringLiteral("toggleRecording");
} // namespace actions

// The facts the bottom bar's buttons follow.
struct BarFacts {
    bool live{false};
    bool playing{false};
    int zapCount{0};
    int zapIndex{0};
    // A record-now of the playing channel runs: no zapping from here.
    bool recordNowRuns{false};
    // The record button is offered, and whether it currently stops a recording.
    bool recordOffered{false};
    bool recording{false};
    bool lowRam{false};
    QString aspectKey{QStringLiteral("aspect_fit")};
    QSet<QString> actions;
};

// Each entry: {id, action, icon, tip, enabled, size, color ("" for the default)}; `tr` turns a
// text key into the shown text. The left group comes before the flexible gap, the right after.
struct BarButtons {
    QVariantList left;
    QVariantList right;
};
using Translate = QString (*)(const QString& key);
[[nodiscard]] BarButtons bottomBarButtons(const BarFacts& facts, Translate tr);

// The one state overlay over the video.
enum class StateOverlay { None, Casting, Error, CatchupSkip, Connecting, Preroll, Spinner };
struct StateOverlayFacts {
    bool casting{false};
    bool error{false};
    bool sawFirstFrame{false};
    bool catchup{false};
    bool catchupSeeking{false};
    bool catchupBasePositive{false};
    bool live{false};
    bool localFile{false};
    int reconnectStep{0};
    // A reconnect of a channel that had played is waiting for its next open.
    bool reconnectWaiting{false};
    bool playbackBegan{false};
    // The engine buffers, or (libmpv on the PC) seeks or waits for its cache.
    bool waiting{false};
};
[[nodiscard]] StateOverlay stateOverlay(const StateOverlayFacts& facts);
[[nodiscard]] QString stateOverlayName(StateOverlay overlay);

// What a back request does, the first that applies.
enum class BackStep { CloseGuide, StopCasting, HideControls, Exit };
[[nodiscard]] BackStep backStep(bool guideOpen, bool casting, bool controlsVisible, bool hasError);

} // namespace tarvo::features::player
