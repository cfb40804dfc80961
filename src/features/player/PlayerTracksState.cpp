/*
 * Builds the track sheet from a snapshot of the engine's tracks and carries the viewer's pick back
 * to the engine. Row keys tie the two ends together: sheetRows writes them and choose looks them
 * up in the same snapshot. Subtitles are also switched without the sheet, when an engine tick
 * first finds a subtitle track and the stored choice is applied. Both ways share one flag, so a
 * pick made in the sheet stops a later tick from applying the stored choice to the same item. An
 * open sheet holds one modal count on the controls, given back on closing or destruction.
 */
#include "features/player/PlayerTracksState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Log.h"
#include "features/player/PlayerControlsState.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

using tarvo::player::AudioTrackInfo;
using tarvo::player::SubtitleTrackInfo;

namespace {

QString trackText(const QString& key) { return i18n::LocaleController::instance().tr(key); }

QVariantMap optionRow(const QString& key, const QString& icon, const QString& label, bool selected,
                      const QString& first) {
    // Keys are unique by prefix, so comparing with the first-focus key marks the row that takes
    // the focus, even when an audio and a subtitle track share an id.
    return {{u"type"_s, u"option"_s}, {u"key"_s, key},           {u"icon"_s, icon},
            {u"label"_s, label},      {u"selected"_s, selected}, {u"focusFirst"_s, key == first}};
}

QVariantMap textRow(const QString& type, const QString& label) { return {{u"type"_s, type}, {u"label"_s, label}}; }

// The result points into the given list, so it is valid only while that list lives unchanged; null
// means that no track is selected.
template <typename Track>
const Track* selectedTrackIn(const QList<Track>& tracks) {
    for (const Track& t : tracks) {
        if (t.selected) return &t;
    }
    return nullptr;
}

} // namespace

QString firstFocusKey(const QList<AudioTrackInfo>& audio, const QList<SubtitleTrackInfo>& subtitles) {
    // Subtitles decide the focus only when there is no audio at all; with one unselected audio
    // track "1" the key is "a:1", even if a subtitle is selected.
    if (!audio.isEmpty()) {
        const AudioTrackInfo* selected = selectedTrackIn(audio);
        return u"a:"_s + (selected ? selected->id : audio.first().id);
    }
    if (!subtitles.isEmpty()) {
        const SubtitleTrackInfo* selected = selectedTrackIn(subtitles);
        return selected ? u"s:"_s + selected->id : u"off"_s;
    }
    return {};
}

QVariantList sheetRows(const QList<AudioTrackInfo>& audio, const QList<SubtitleTrackInfo>& subtitles) {
    const QString first = firstFocusKey(audio, subtitles);
    QVariantList rows;
    rows << textRow(u"header"_s, trackText(u"audio"_s));
    if (audio.isEmpty()) rows << textRow(u"info"_s, trackText(u"no_audio_tracks"_s));
    for (const AudioTrackInfo& t : audio)
        rows << optionRow(u"a:"_s + t.id, u"audiotrack"_s, t.label(), t.selected, first);
    rows << QVariantMap{{u"type"_s, u"divider"_s}};
    rows << textRow(u"header"_s, trackText(u"subtitles"_s));
    if (subtitles.isEmpty()) {
        rows << textRow(u"info"_s, trackText(u"no_subtitles_available"_s));
        return rows;
    }
    // The "off" row counts as selected exactly when no subtitle track is, so the list shows a
    // current state even with subtitles off.
    rows << optionRow(u"off"_s, u"closed_caption_off"_s, trackText(u"subtitles_off"_s),
                      selectedTrackIn(subtitles) == nullptr, first);
    for (const SubtitleTrackInfo& t : subtitles)
        rows << optionRow(u"s:"_s + t.id, u"closed_caption"_s, t.label(), t.selected, first);
    return rows;
}

// The controls are held by reference and used again in the destructor, so they must outlive this
// object.
PlayerTracksState::PlayerTracksState(Host host, PlayerControlsState& controls, std::shared_ptr<SubtitlePrefs> prefs,
                                     QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_controls(controls), m_prefs(std::move(prefs)) {}

PlayerTracksState::~PlayerTracksState() {
    // A sheet open when the screen goes no longer holds the controls.
    if (m_sheetOpen) m_controls.endModal();
}

QCoro::Task<> PlayerTracksState::start(SubtitlesSwitchReader readSwitch) {
    // The coroutine keeps its own share of the preferences and touches no member after the wait,
    // so it can finish even if this object is destroyed while the switch is being read.
    std::shared_ptr<SubtitlePrefs> prefs = m_prefs;
    prefs->load();
    std::optional<bool> on;
    if (readSwitch) {
        try {
            auto reading = readSwitch();
            on = co_await reading;
        } catch (...) {
            log::caught(u"player subtitles switch");
        }
    }
    // No reader, an exception and an empty answer all end here as false.
    prefs->setAlwaysOn(on.value_or(false));
}

void PlayerTracksState::onEngineTick() {
    if (m_subtitlePrefApplied) return;
    const tarvo::player::PlayerEngine* engine = m_host.engine();
    // Leaves the flag unset while there is no engine or no subtitle track yet, so later ticks try
    // again.
    if (!engine || engine->subtitleTracks().isEmpty()) return;
    // Set before applying, so a tick raised by the track switch itself cannot apply the choice a
    // second time. It stays set even when the pick is to keep the engine's own selection.
    m_subtitlePrefApplied = true;
    applySubtitlePref();
}

void PlayerTracksState::applySubtitlePref() {
    tarvo::player::PlayerEngine* engine = m_host.engine();
    const SubtitlePick pick = pickSubtitle(m_prefs->choiceFor(m_host.showKey()), engine->subtitleTracks(),
                                           m_host.live());
    // A pick has three outcomes: keep leaves the engine alone, a track switches to it, and no
    // track without keep turns subtitles off.
    if (pick.keep) return;
    log::line(u"SUBS"_s, {{u"applied"_s, pick.track ? pick.track->id : u"off"_s}});
    auto switching = engine->setSubtitle(pick.track);
}

void PlayerTracksState::openSettings() {
    tarvo::player::PlayerEngine* engine = m_host.engine();
    if (m_sheetOpen || !engine) return;
    m_controls.keepControls();
    // The sheet shows the tracks as they are now; later changes do not reach it.
    m_audio = engine->audioTracks();
    m_subtitles = engine->subtitleTracks();
    m_rows = sheetRows(m_audio, m_subtitles);
    m_sheetOpen = true;
    // Counted as a modal until it closes: the controls stay and the player's keys rest.
    m_controls.beginModal();
    Q_EMIT changed();
}

void PlayerTracksState::choose(const QString& key) {
    // Once the sheet is closed a late or repeated choice does nothing. While it is open, a key
    // that matches no row just closes it.
    if (!m_sheetOpen) return;
    tarvo::player::PlayerEngine* engine = m_host.engine();
    if (key == "off"_L1) {
        chooseSubtitle(std::nullopt);
    } else if (key.startsWith("s:"_L1)) {
        for (const SubtitleTrackInfo& t : std::as_const(m_subtitles)) {
            if (u"s:"_s + t.id == key) chooseSubtitle(t);
        }
    } else if (key.startsWith("a:"_L1) && engine) {
        for (const AudioTrackInfo& t : std::as_const(m_audio)) {
            if (u"a:"_s + t.id == key) {
                auto switching = engine->setAudioTrack(t);
            }
        }
    }
    close();
}

void PlayerTracksState::chooseSubtitle(std::optional<SubtitleTrackInfo> track) {
    if (tarvo::player::PlayerEngine* engine = m_host.engine()) {
        auto switching = engine->setSubtitle(track);
    }
    // Set even without an engine, so the next tick does not replace this pick with the stored
    // choice; resetForItem clears it for the next item.
    m_subtitlePrefApplied = true;
    QString choice = SubtitlePrefs::kOff;
    // Remembers a language rather than a track id: a track with language "de" stores "de", one
    // with a missing or empty language stores kOn, and no track stores kOff.
    if (track) choice = track->language.value_or(QString()).isEmpty() ? SubtitlePrefs::kOn : *track->language;
    m_prefs->setFor(m_host.showKey(), choice);
}

void PlayerTracksState::dismiss() { close(); }

void PlayerTracksState::close() {
    // This guard pairs each beginModal with a single endModal, however often close is called, and
    // the destructor tests the same flag.
    if (!m_sheetOpen) return;
    m_sheetOpen = false;
    m_rows.clear();
    m_controls.endModal();
    // The controls are kept up after the sheet only while the screen is active, not when it is
    // already leaving.
    if (m_host.active()) m_controls.keepControls();
    Q_EMIT changed();
}

} // namespace tarvo::features::player

namespace tarvo::features::player {

// The default is an empty function, which start tests for before calling.
const state::Provider<SubtitlesSwitchReader> subtitlesSwitchProvider{
    "subtitlesSwitchProvider", [](state::Ref&) { return SubtitlesSwitchReader{}; }};

} // namespace tarvo::features::player
