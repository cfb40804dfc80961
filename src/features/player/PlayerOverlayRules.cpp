/*
 * Turns plain facts about the player into what its overlay shows: the two button groups of the
 * bottom bar, the single notice over the video, and the step a back request takes. Nothing is kept
 * between calls, so a new answer needs new facts from the caller. In the overlay and back rules
 * the order of the tests is the priority, and moving one changes which state wins.
 */
#include "features/player/PlayerOverlayRules.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

namespace {

// The red of the record button while it stops a recording.
const QString kStopRecordingColour = u"error"_s;

// Enabled needs both the caller's own condition and the action's presence in the provided set, so
// `allowed` alone cannot switch a button on.
QVariantMap button(const BarFacts& facts, const QString& action, const QString& icon, const QString& tip,
                   bool allowed = true, int size = 24, const QString& colour = {}) {
    return {{u"id"_s, action},
            {u"action"_s, action},
            {u"icon"_s, icon},
            {u"tip"_s, tip},
            {u"size"_s, size},
            {u"colour"_s, colour},
            {u"enabled"_s, allowed && facts.actions.contains(action)}};
}

} // namespace

BarButtons bottomBarButtons(const BarFacts& facts, Translate tr) {
    BarButtons bar;
    // Zapping needs a second channel to go to; this flag also gates the multiview button on the
    // right.
    const bool zap = facts.zapCount >= 2 && !facts.recordNowRuns;
    // Live is tested first, so a playing live channel shows refresh, not pause, while the action
    // stays PlayPause.
    const QString playIcon = facts.live ? u"refresh"_s : facts.playing ? u"pause"_s : u"play_arrow"_s;
    const QString playTip = facts.live ? u"refresh"_s : facts.playing ? u"pause"_s : u"play"_s;
    bar.left << button(facts, actions::PlayPause, playIcon, tr(playTip), true, 34);
    if (zap) {
        // The ends do not wrap: with three channels, index 0 disables previous and index 2
        // disables next.
        bar.left << button(facts, actions::ZapPrev, u"skip_previous"_s, tr(u"previous_channel"_s), facts.zapIndex > 0)
                 << button(facts, actions::ZapNext, u"skip_next"_s, tr(u"next_channel"_s),
                           facts.zapIndex < facts.zapCount - 1)
                 << button(facts, actions::ChannelPicker, u"list"_s, tr(u"channel_list"_s));
    }
    // Unlike the other buttons, the guide is left out rather than drawn disabled when nobody
    // provides it.
    if (facts.live && facts.actions.contains(actions::Guide))
        bar.left << button(facts, actions::Guide, u"calendar_month"_s, tr(u"guide"_s));
    bar.left << button(facts, actions::Settings, u"closed_caption"_s, tr(u"audio_and_subtitles"_s));

    if (facts.recordOffered) {
        bar.right << (facts.recording
                          ? button(facts, actions::ToggleRecording, u"stop_circle"_s, tr(u"stop_recording"_s), true, 24,
                                   kStopRecordingColour)
                          : button(facts, actions::ToggleRecording, u"fiber_manual_record"_s, tr(u"record"_s)));
    }
    bar.right << button(facts, actions::CycleAspect, u"aspect_ratio"_s,
                        tr(u"aspect_prefix"_s) + u": "_s + tr(facts.aspectKey));
    if (zap && !facts.lowRam)
        bar.right << button(facts, actions::MultiView, u"grid_view"_s, tr(u"multiview_2_channels"_s));
    return bar;
}

StateOverlay stateOverlay(const StateOverlayFacts& f) {
    if (f.casting) return StateOverlay::Casting;
    if (f.error) return StateOverlay::Error;
    // Live channels, local files and reconnects wait on the connecting notice; films, episodes
    // and catch-up programmes from the network on the pre-roll until playback has begun.
    const bool notice = f.live || f.localFile || f.reconnectStep != 0;
    if (!f.sawFirstFrame || (f.catchup && f.catchupSeeking)) {
        // A catch-up start before the first frame counts as a skip only with a positive base; at
        // base zero and without seeking it falls to the line below.
        if (f.catchup && (f.catchupSeeking || (f.catchupBasePositive && !f.sawFirstFrame)))
            return StateOverlay::CatchupSkip;
        return notice ? StateOverlay::Connecting : StateOverlay::Preroll;
    }
    // A film with its first frame seen but playback not begun stays on the pre-roll; live and
    // local playback skip that wait.
    if (notice || f.playbackBegan) {
        if (f.reconnectWaiting) return StateOverlay::Connecting;
        return f.waiting ? StateOverlay::Spinner : StateOverlay::None;
    }
    return StateOverlay::Preroll;
}

QString stateOverlayName(StateOverlay overlay) {
    switch (overlay) {
    case StateOverlay::None: return {};
    case StateOverlay::Casting: return u"casting"_s;
    case StateOverlay::Error: return u"error"_s;
    case StateOverlay::CatchupSkip: return u"catchupSkip"_s;
    case StateOverlay::Connecting: return u"connecting"_s;
    case StateOverlay::Preroll: return u"preroll"_s;
    case StateOverlay::Spinner: return u"spinner"_s;
    }
    // Reached only by a value outside the enumerators; leaving out a default label lets compilers
    // warn when a new one is not handled.
    return {};
}

// An error makes Back skip the controls: visible controls with an error give Exit, not
// HideControls.
BackStep backStep(bool guideOpen, bool casting, bool controlsVisible, bool hasError) {
    if (guideOpen) return BackStep::CloseGuide;
    if (casting) return BackStep::StopCasting;
    if (controlsVisible && !hasError) return BackStep::HideControls;
    return BackStep::Exit;
}

} // namespace tarvo::features::player
