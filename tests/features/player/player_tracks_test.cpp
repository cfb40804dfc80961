// The player's audio and subtitle tracks on a fake engine: the stored subtitle choice applied
// once per item from the engine's ticks, the settings' always-on switch, and the tracks sheet
// (its rows, the row focused first, what choosing a row switches and remembers).

#include "features/player/PlayerTracksState.h"

#include "features/player/FakePlayer.h"
#include "features/player/PlayerOverlayRules.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace tarvo::features::player;
using tarvo::player::AudioTrackInfo;
using tarvo::player::SubtitleTrackInfo;

namespace {

// The title stays unset in both helpers, so a row's label has to come from the language or,
// without one, from a number.
AudioTrackInfo audioOf(const QString& id, std::optional<QString> language = std::nullopt, bool selected = false) {
    return AudioTrackInfo{.id = id, .title = std::nullopt, .language = std::move(language), .selected = selected};
}
SubtitleTrackInfo subOf(const QString& id, std::optional<QString> language = std::nullopt, bool selected = false) {
    return SubtitleTrackInfo{.id = id, .title = std::nullopt, .language = std::move(language), .selected = selected};
}

// The languages are in capitals while the tests store "en" and "de", so a match has to ignore
// case. Audio and subtitle ids overlap on purpose of the test data: "1" names a track in both
// lists, and only the a: and s: prefixes keep the sheet's keys apart.
const QList<SubtitleTrackInfo> kSubs{subOf(u"1"_qs, u"DE"_qs), subOf(u"2"_qs, u"EN"_qs)};
const QList<AudioTrackInfo> kAudio{audioOf(u"1"_qs, u"eng"_qs), audioOf(u"2"_qs, u"fra"_qs)};

// Episodes made here differ in content id but share playlist x and series 9, so they all use the
// one stored choice under x|9.
playback::Playable episodeOf(const QString& id) {
    return playback::Playable({.url = u"http://panel.example/series/"_qs + id + u".mkv"_qs,
                               .title = u"Harbour Lights"_qs,
                               .kind = playback::PlayKind::Episode,
                               .contentId = id,
                               .playlistId = u"x"_qs,
                               .seriesId = u"9"_qs});
}

// This is the object the screen itself reads, so a choice set here is found by the player when the
// tracks arrive.
SubtitlePrefs& prefsOf(PlayerFixture& p) { return *p.f.container.read(subtitlePrefsProvider); }

// A stored language is matched against the listed tracks. When none fits, a film falls back on the
// first track, while a live channel gets no request at all. With nothing stored, subtitles are
// explicitly turned off.
TEST(PlayerTracks, TheStoredChoiceIsAppliedOnceWhenTheFirstSubtitleTrackIsListed) {
    struct Case {
        const char* name;
        playback::Playable item;
        std::optional<QString> stored;
        // An inner nullopt is a request to turn subtitles off; an empty list means the engine was
        // not asked for anything.
        QList<std::optional<QString>> sets; // what the engine is asked for
    };
    const Case cases[] = {
        {"no choice: off", film(), std::nullopt, {std::nullopt}},
        {"en matches EN", film(), u"en"_qs, {u"2"_qs}},
        {"film without the language: first track", film(), u"fr"_qs, {u"1"_qs}},
        {"live without the language: left alone", liveChannel(), u"fr"_qs, {}},
        {"on: first track", liveChannel(), u"__on__"_qs, {u"1"_qs}},
    };
    for (const Case& c : cases) {
        PlayerFixture p(c.item);
        const QString key = SubtitlePrefs::showKey(c.item.contentId(), c.item.playlistId(), c.item.seriesId());
        if (c.stored) prefsOf(p).setFor(key, *c.stored);
        // This tick comes before any track is listed. The choice must wait here, since using it up
        // now would leave nothing to apply once the tracks are known.
        p.engine->show(1000);
        EXPECT_TRUE(p.engine->subtitleSets.isEmpty()) << c.name << ": applied before any track was listed";
        p.engine->showTracks(kAudio, kSubs);
        // Another tick and another listing give the choice two more chances to be applied; the
        // list of requests must not grow.
        p.engine->show(2000);
        p.engine->showTracks(kAudio, kSubs, u"1"_qs, u"2"_qs);
        EXPECT_EQ(p.engine->subtitleSets, c.sets) << c.name;
        // The flag is set even in the live row, where no request was made: looking and finding no
        // match also counts as having applied the choice.
        EXPECT_TRUE(p.screen->tracks()->subtitlePrefApplied()) << c.name;
    }
}

// The tracks alone, over a fake engine and controls that report the screen as shown.
struct TracksRig {
    // Members are built top down and destroyed bottom up. The clock is therefore in place before
    // the controls, and the tracks go before the controls and the engine they refer to; keep this
    // order when adding members.
    ScopedFakeClock clock;
    std::unique_ptr<Preferences> store = Preferences::inMemory();
    std::shared_ptr<SubtitlePrefs> prefs = std::make_shared<SubtitlePrefs>(*store);
    EngineLog log;
    FakeEngine engine{log};
    bool live{false};
    PlayerControlsState controls{{.shown = [] { return true; }}};
    // The callbacks hold this rig's address, so a rig must stay where it was built and not be
    // copied or moved. The fixed show key x|7 is the one the tests store their choices under.
    PlayerTracksState tracks{{.engine = [this] { return &engine; },
                              .live = [this] { return live; },
                              .showKey = [] { return u"x|7"_qs; },
                              .active = [] { return true; }},
                             controls,
                             prefs};

    // The row of `key` in the open sheet.
    [[nodiscard]] QVariantMap row(const QString& key) const {
        for (const QVariant& r : tracks.rows()) {
            if (r.toMap().value(u"key"_qs).toString() == key) return r.toMap();
        }
        // An empty map means there is no such row, which lets a test check that a row is absent.
        return {};
    }
};

// The switch is stronger than the stored choice only when it reads as true: then the first track
// is chosen although "__off__" is stored. False, an unreadable setting and a missing reader all
// leave the stored "off" in force.
TEST(PlayerTracks, TheSettingsSwitchTurnsSubtitlesOnWhateverWasStoredAndAFailedReadLeavesThemOff) {
    struct Case {
        const char* name;
        // The outer optional separates a failed read, nullopt, from a switch that was read as off.
        std::function<QCoro::Task<std::optional<bool>>()> read;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"on", []() -> QCoro::Task<std::optional<bool>> { co_return true; }, u"1"_qs},
        {"off", []() -> QCoro::Task<std::optional<bool>> { co_return false; }, std::nullopt},
        {"unreadable", []() -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; }, std::nullopt},
        {"no reader", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        TracksRig rig;
        rig.prefs->setFor(u"x|7"_qs, u"__off__"_qs);
        // start() has to replace this flag with what it reads. If it kept the old value, the three
        // rows that expect subtitles off would get track 1.
        rig.prefs->setAlwaysOn(true); // a previous player's state
        // A QCoro task starts running as soon as it is called, and these readers return without
        // suspending, so nothing has to be waited for before the tracks are listed.
        auto starting = rig.tracks.start(c.read);
        rig.engine.showTracks(kAudio, kSubs);
        rig.tracks.onEngineTick();
        EXPECT_EQ(rig.engine.subtitleSets, (QList<std::optional<QString>>{c.expected})) << c.name;
    }
}

// The order of preference is the selected audio track, the first audio track, the selected
// subtitle, then the off row. Audio comes first even if only a subtitle is selected, so the second
// case gives a:1 and not s:5.
TEST(PlayerTracks, TheRowFocusedFirstIsTheSelectedAudioTrack) {
    struct Case {
        const char* name;
        QList<AudioTrackInfo> audio;
        QList<SubtitleTrackInfo> subtitles;
        QString key;
    };
    const Case cases[] = {
        {"selected audio, selected subtitle",
         {audioOf(u"1"_qs), audioOf(u"2"_qs, {}, true)},
         {subOf(u"5"_qs, {}, true)},
         u"a:2"_qs},
        {"no audio selected", {audioOf(u"1"_qs), audioOf(u"2"_qs)}, {subOf(u"5"_qs, {}, true)}, u"a:1"_qs},
        {"no audio, a selected subtitle", {}, {subOf(u"5"_qs), subOf(u"6"_qs, {}, true)}, u"s:6"_qs},
        {"no audio, no subtitle selected", {}, {subOf(u"5"_qs)}, u"off"_qs},
        {"no tracks", {}, {}, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstFocusKey(c.audio, c.subtitles), c.key) << c.name;
        int focusFirst = 0;
        // The key and the rows are worked out by separate calls and must agree in number: one row
        // is marked when there is a key, and none when there are no tracks.
        for (const QVariant& r : sheetRows(c.audio, c.subtitles))
            focusFirst += r.toMap().value(u"focusFirst"_qs).toBool() ? 1 : 0;
        EXPECT_EQ(focusFirst, c.key.isEmpty() ? 0 : 1) << c.name;
    }
}

TEST(PlayerTracks, TheSheetListsBothKindsWithOffSelectedExactlyWhenNoSubtitleIs) {
    // Each row becomes "type:key". Headers, info lines and dividers have no key and end at the
    // colon, which shows that they cannot be chosen.
    const auto types = [](const QVariantList& rows) {
        QStringList out;
        for (const QVariant& r : rows) {
            const QVariantMap m = r.toMap();
            out << m.value(u"type"_qs).toString() + u':' + m.value(u"key"_qs).toString();
        }
        return out;
    };
    // With no tracks each section keeps its header and gets an info line instead of options. There
    // is no off row either, as there is nothing to turn off.
    const QVariantList none = sheetRows({}, {});
    EXPECT_EQ(types(none), (QStringList{u"header:"_qs, u"info:"_qs, u"divider:"_qs, u"header:"_qs, u"info:"_qs}));
    EXPECT_EQ(none.at(1).toMap().value(u"label"_qs), u"No selectable audio tracks"_qs);
    EXPECT_EQ(none.at(4).toMap().value(u"label"_qs), u"No subtitles available"_qs);

    for (const bool anySelected : {false, true}) {
        const QVariantList rows = sheetRows(kAudio, {subOf(u"1"_qs, u"de"_qs), subOf(u"2"_qs, {}, anySelected)});
        EXPECT_EQ(types(rows), (QStringList{u"header:"_qs, u"option:a:1"_qs, u"option:a:2"_qs, u"divider:"_qs,
                                            u"header:"_qs, u"option:off"_qs, u"option:s:1"_qs, u"option:s:2"_qs}));
        // Row 5 is the off row, after the audio header, two audio tracks, the divider and the
        // subtitle header. It has to be the exact opposite of any subtitle being selected.
        EXPECT_EQ(rows.at(5).toMap().value(u"selected"_qs).toBool(), !anySelected);
        EXPECT_EQ(rows.at(5).toMap().value(u"label"_qs), u"Off"_qs);
        EXPECT_EQ(rows.at(6).toMap().value(u"label"_qs), u"de"_qs);
        // This track has neither a title nor a language, so its label is made from a number; the
        // one above it falls back on its language.
        EXPECT_EQ(rows.at(7).toMap().value(u"label"_qs), u"Track 2"_qs);
    }
}

// An audio choice goes to the engine and is not stored. A subtitle choice is stored as the track's
// language, not its id: s:2 is remembered as EN, which can still be matched in another item whose
// ids differ.
TEST(PlayerTracks, ChoosingARowSwitchesTheEngineRemembersSubtitlesOnlyAndClosesTheSheet) {
    struct Case {
        QString key;
        QStringList audioSets;
        QList<std::optional<QString>> subtitleSets;
        std::optional<QString> remembered;
    };
    const Case cases[] = {
        {u"a:2"_qs, {u"2"_qs}, {}, std::nullopt},
        {u"s:2"_qs, {}, {u"2"_qs}, u"EN"_qs},
        {u"s:3"_qs, {}, {u"3"_qs}, u"__on__"_qs}, // a track without a language
        {u"off"_qs, {}, {std::nullopt}, u"__off__"_qs},
    };
    for (const Case& c : cases) {
        TracksRig rig;
        rig.engine.showTracks(kAudio, kSubs + QList{subOf(u"3"_qs, u""_qs)}, u"1"_qs, u"1"_qs);
        rig.tracks.onEngineTick(); // the stored choice (none: off) is applied first
        // The tick above has already asked for "off". Clearing it leaves only what choose() causes
        // in the list compared below.
        rig.engine.subtitleSets.clear();
        rig.controls.showControls();
        rig.tracks.openSettings();
        ASSERT_TRUE(rig.tracks.sheetOpen());
        // The open sheet holds the controls as a modal: depth 1 and no running hide timer.
        // choose() has to undo both, so the depth returns to 0 and the timer is armed again.
        EXPECT_EQ(rig.controls.modalDepth(), 1);
        EXPECT_FALSE(rig.controls.hideArmed()) << "the controls may hide under the sheet";
        EXPECT_TRUE(rig.row(u"off"_qs).value(u"selected"_qs).toBool());

        rig.tracks.choose(c.key);
        EXPECT_FALSE(rig.tracks.sheetOpen()) << c.key.toStdString();
        EXPECT_EQ(rig.controls.modalDepth(), 0) << c.key.toStdString();
        EXPECT_TRUE(rig.controls.controlsVisible() && rig.controls.hideArmed()) << c.key.toStdString();
        EXPECT_EQ(rig.engine.audioSets, c.audioSets) << c.key.toStdString();
        EXPECT_EQ(rig.engine.subtitleSets, c.subtitleSets) << c.key.toStdString();
        // An empty order() means that nothing has been stored, so the stored choice is looked up
        // only when there is an entry.
        EXPECT_EQ(rig.prefs->order().isEmpty() ? std::nullopt : rig.prefs->choiceFor(u"x|7"_qs), c.remembered)
            << c.key.toStdString();
    }
}

// A choice made in the sheet has to use up the one-time application too, or the next tick would
// act on top of it.
TEST(PlayerTracks, AChoiceMadeBeforeTheFirstTrackListIsNotOverriddenByTheStoredOne) {
    TracksRig rig;
    rig.prefs->setFor(u"x|7"_qs, u"en"_qs);
    // A list with audio only does not count as the first subtitle list, so the stored choice is
    // still waiting after this.
    rig.engine.showTracks(kAudio, {});
    rig.tracks.openSettings();
    EXPECT_TRUE(rig.row(u"off"_qs).isEmpty()) << "an off row without subtitle tracks";
    rig.tracks.dismiss();
    EXPECT_EQ(rig.controls.modalDepth(), 0);
    EXPECT_EQ(rig.prefs->choiceFor(u"x|7"_qs), u"en"_qs) << "closing the sheet stored a choice";

    rig.engine.showTracks(kAudio, {subOf(u"1"_qs, u"de"_qs)});
    rig.tracks.openSettings();
    rig.tracks.choose(u"off"_qs);
    rig.engine.showTracks(kAudio, kSubs);
    // This is the test's first tick, and it sees a track that matches English. The one request
    // expected is the one choose() made, so the tick must add nothing.
    rig.tracks.onEngineTick();
    EXPECT_EQ(rig.engine.subtitleSets, (QList<std::optional<QString>>{std::nullopt}))
        << "the stored English overrode the choice made in the sheet";
}

TEST(PlayerTracks, TheScreenOpensTheSheetFromItsSettingsButtonAndAppliesTheChoiceAgainForTheNextEpisode) {
    PlayerFixture p(episodeOf(u"e1"_qs));
    prefsOf(p).setFor(u"x|9"_qs, u"de"_qs);
    ASSERT_TRUE(p.screen->controls()->hasAction(actions::Settings));
    // Unlike in the rig, no tick is sent by hand: the screen passes the engine's news on to its
    // tracks. The stored "de" matches DE, which is track 1.
    p.engine->showTracks(kAudio, kSubs);
    EXPECT_EQ(p.engine->subtitleSets, (QList<std::optional<QString>>{u"1"_qs}));

    p.screen->controls()->trigger(actions::Settings);
    ASSERT_TRUE(p.screen->tracks()->sheetOpen());
    EXPECT_TRUE(p.screen->controls()->modalOpen());
    p.screen->tracks()->choose(u"s:2"_qs);
    EXPECT_EQ(prefsOf(p).choiceFor(u"x|9"_qs), u"EN"_qs);

    // The next episode shares the series' choice.
    auto next = p.screen->switchToPlayable(episodeOf(u"e2"_qs));
    // Cleared after the switch, so that whatever is in the list below was asked for the second
    // episode. Track 2 shows two things: the switch lets the choice be applied again, and the EN
    // chosen in the first episode has replaced the older "de".
    p.engine->subtitleSets.clear();
    p.engine->showTracks(kAudio, kSubs, u"1"_qs, u"1"_qs);
    EXPECT_EQ(p.engine->subtitleSets, (QList<std::optional<QString>>{u"2"_qs}));
}

TEST(PlayerTracks, AnOpenSheetGoingWithItsOwnerLetsTheControlsGo) {
    ScopedFakeClock clock;
    auto store = Preferences::inMemory();
    EngineLog log;
    FakeEngine engine(log);
    PlayerControlsState controls{{}};
    auto tracks = std::make_unique<PlayerTracksState>(PlayerTracksState::Host{.engine = [&engine] { return &engine; },
                                                                              .live = [] { return false; },
                                                                              .showKey = [] { return u"x|7"_qs; },
                                                                              .active = [] { return false; }},
                                                      controls, std::make_shared<SubtitlePrefs>(*store));
    // The sheet opens and takes its hold on the controls even though no track was listed.
    tracks->openSettings();
    ASSERT_EQ(controls.modalDepth(), 1);
    // The destructor has to give back the hold of a sheet that is still open; otherwise the depth
    // would stay at 1 with nobody left to lower it. The controls must outlive the tracks for this.
    tracks.reset();
    EXPECT_EQ(controls.modalDepth(), 0) << "the controls stay held by a sheet that is gone";
}

} // namespace
