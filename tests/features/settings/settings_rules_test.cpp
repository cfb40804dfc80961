// The rules the settings pages lay out: the count badge, the display-size chips, the theme list
// and where it starts, the recording-margin texts, the new-PIN check, the discover cards, the
// language rows and the hidden diagnostics switch with its five-tap reveal on the fake clock.
#include "features/settings/AppearanceStates.h"
#include "features/settings/DiagReveal.h"
#include "features/settings/SettingsRules.h"
#include "features/settings/ThemeLanguageStates.h"

#include "core/theme/TarvoPalette.h"
#include "state/StateTestUtil.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::settings;
using namespace Qt::StringLiterals;

// A count of 0 or below gives an empty text, 1 to 9 give the digit and 10 or more give "9+". A row
// without an action gives an empty text whatever its count, so 12 with no action shows nothing
// rather than "9+".
TEST(SettingsRules, TheBadgeShowsTheCountUpToNineThenNinePlusAndNeverOnARowWithoutAction) {
    const struct {
        int count;
        bool action;
        const char* text;
    } cases[] = {{0, true, ""},    {-3, true, ""},    {1, true, "1"}, {9, true, "9"},
                 {10, true, "9+"}, {250, true, "9+"}, {5, false, ""}, {12, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Qt compares a null and an empty QString as equal, so the empty cases hold for either
        // form of an empty badge.
        EXPECT_EQ(tileBadgeText(c.count, c.action), QString::fromLatin1(c.text));
    }
}

// A scale matches a chip when it lies within 0.001 of it: 1.0009 is 0.0009 from 1.0 and marks
// index 2, while 0.95 lies halfway between two chips and gives -1. The percent text is rounded on
// its own, so an unmatched scale still has one.
TEST(SettingsRules, DisplaySizeChipsMarkTheScaleWithinATenthOfAPercentAndCallOnlyOneHundredDefault) {
    const struct {
        double scale;
        int selected;
        const char* percent;
    } cases[] = {{0.9, 1, "90%"},     {0.8, 0, "80%"},   {1.2, 4, "120%"},   {1.0, 2, "100%"},
                 {1.0009, 2, "100%"}, {0.95, -1, "95%"}, {1.15, -1, "115%"}, {0.5, -1, "50%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(selectedScaleIndex(c.scale), c.selected);
        EXPECT_EQ(scalePercent(c.scale), QString::fromLatin1(c.percent));
    }
    // The labels are built in the order of displayScales(), which also fixes what the indexes
    // above mean: 0 is 80% and 2 is "Default". The chip has the word where scalePercent gives
    // "100%" for the same scale.
    QStringList labels;
    for (const double s : displayScales()) labels << scaleChipLabel(s);
    EXPECT_EQ(labels, (QStringList{u"80%"_s, u"90%"_s, u"Default"_s, u"110%"_s, u"120%"_s}));
}

TEST(SettingsRules, TheThemeListPutsNavyFirstThenPicturesThenColoursWithTheActiveRowFocused) {
    const auto rows = themeListEntries(u"neon"_s);
    // The count is 1 navy row, a heading, 26 pictures, a heading and 13 colours, which makes 42.
    // It is asserted rather than expected because the checks below index up to row 41 and would
    // read past the end of a shorter list.
    ASSERT_EQ(rows.size(), 42u) << "40 palettes and two headings";
    EXPECT_EQ(rows[0].paletteId, u"navy"_s);
    EXPECT_FALSE(rows[0].autofocus) << "another palette is active";
    EXPECT_EQ(rows[1].kind, ThemeListEntry::Kind::heading);
    EXPECT_EQ(rows[1].headingKey, u"picture_themes"_s);
    EXPECT_EQ(rows[2].paletteId, u"spacebg"_s);
    EXPECT_EQ(rows[27].paletteId, u"baydusk"_s) << "26 picture palettes";
    EXPECT_EQ(rows[28].headingKey, u"theme_colours"_s);
    EXPECT_EQ(rows[29].paletteId, u"purple"_s);
    EXPECT_EQ(rows[41].paletteId, u"rose"_s);
    // Counts the marked rows, because checking the id of a marked row alone would also pass if no
    // row were marked.
    int selected = 0;
    for (const auto& r : rows) {
        if (r.kind == ThemeListEntry::Kind::palette && r.paletteId != u"navy"_s) {
            // The address comparison asks whether the row stands before the second heading at
            // index 28. It works because r refers to the element inside rows; a loop over copies
            // would compare unrelated addresses. A palette with a backdrop must stand in the
            // picture group and one without in the colour group. Navy is left out because it
            // stands ahead of both.
            EXPECT_EQ(!theme::TarvoColors::byId(r.paletteId).backdrop.isEmpty(), &r < &rows[28])
                << r.paletteId.toStdString();
        }
        if (r.selected) {
            ++selected;
            EXPECT_EQ(r.paletteId, u"neon"_s);
            EXPECT_TRUE(r.autofocus);
        }
    }
    EXPECT_EQ(selected, 1);

    // An id no palette has marks nothing and leaves the focus to the first row.
    const auto unknown = themeListEntries(u"retired"_s);
    // Focus and selection part ways here: the first row takes the focus so that the page has a
    // starting point, yet no row is marked as selected.
    EXPECT_TRUE(unknown[0].autofocus);
    EXPECT_TRUE(std::none_of(unknown.begin(), unknown.end(), [](const ThemeListEntry& e) { return e.selected; }));
}

// The offset of a picture palette is its index × 64 + 48 + 72 − 128, held at 0 from below. For
// index 1 that is 56 and for index 24 it is 1528. Colour palettes lie behind a second heading,
// which adds another 48: purple, with 26 pictures before it, gives 26 × 64 + 40 = 1704, and rose,
// 12 rows further, gives 2472.
TEST(SettingsRules, TheThemeListStartsWithTheActiveRowNearTheTop) {
    const struct {
        const char* id;
        double offset;
    } cases[] = {
        {"navy", 0},       {"spacebg", 0}, // 0 × 64 + 48 + 72 − 128 is below 0
        {"sportbg", 56},   {"neon", 1528}, // the 25th picture palette
        {"baydusk", 1592},                 // the last one
        {"purple", 1704},                  // the first colour palette
        {"rose", 2472},                    // the 13th
        {"retired", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_DOUBLE_EQ(themeScrollOffset(QString::fromLatin1(c.id)), c.offset);
    }
}

TEST(SettingsRules, RecordingMarginTextsNameBothMarginsOrSayOff) {
    // The pair is given as after first and before second, the reverse of the order in the text.
    // "Off" needs both margins at 0; with one of them set, the text names both, the zero included.
    EXPECT_EQ(paddingLabel({0, 0}), u"Off — recordings use the exact guide times"_s);
    EXPECT_EQ(paddingLabel({0, 5}), u"Starts 5 min early, ends 0 min late"_s) << "after 0, before 5";
    EXPECT_EQ(paddingLabel({45, 0}), u"Starts 0 min early, ends 45 min late"_s) << "a value off the list shows too";
    // The flag picks the side: true words the margin as before the start, false as after the end.
    EXPECT_EQ(paddingMarginText(0, true), u"Off"_s);
    EXPECT_EQ(paddingMarginText(10, true), u"10 min before"_s);
    EXPECT_EQ(paddingMarginText(2, false), u"2 min after"_s);
    // Fixes both the order of the choices and their wording, including the singular "1 minute"
    // beside the plural of the others.
    QStringList labels;
    for (const int m : paddingChoices()) labels << paddingChoiceLabel(m);
    EXPECT_EQ(labels, (QStringList{u"Off"_s, u"1 minute"_s, u"2 minutes"_s, u"5 minutes"_s, u"10 minutes"_s,
                                   u"15 minutes"_s, u"30 minutes"_s}));
}

// The input is judged as it stands: " 1234" has five characters and is refused rather than
// trimmed. The last case has four Arabic-Indic digits, which Unicode counts as digits, so the
// check has to accept 0 to 9 alone and not rely on a general digit test.
TEST(SettingsRules, ANewPinIsExactlyFourDigits) {
    const struct {
        QString pin;
        bool ok;
    } cases[] = {{u"1234"_s, true},  {u"0000"_s, true}, {u"123"_s, false},   {u"12345"_s, false},
                 {u"12a4"_s, false}, {u""_s, false},    {u" 1234"_s, false}, {u"١٢٣٤"_s, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pin.toStdString());
        EXPECT_EQ(acceptableNewPin(c.pin), c.ok);
    }
}

TEST(SettingsRules, TheDiscoverPageNeverListsMyFilesAndShowsHiddenCardsOff) {
    // The argument lists the hidden cards. Hiding radio keeps its row and turns it off, so that it
    // can be switched on again, while files has no row at all, even though it is named here.
    const auto rows = discoverCardRows({u"radio"_s, u"files"_s});
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_TRUE(
        std::none_of(rows.begin(), rows.end(), [](const DiscoverCardRow& r) { return r.cardId == u"files"_s; }));
    EXPECT_EQ(rows.front().cardId, u"hub"_s);
    EXPECT_EQ(rows.front().label, u"Free Hub"_s) << "a fixed English label";
    EXPECT_EQ(rows.back().cardId, u"trivia"_s);
    for (const auto& r : rows) EXPECT_EQ(r.on, r.cardId != u"radio"_s) << r.cardId.toStdString();
}

TEST(SettingsRules, LanguageRowsMarkTheChoiceEnglishWithoutOneAndNothingForAnUnknownCode) {
    // Returns the codes of the marked rows as a list, so one comparison checks both which row is
    // marked and that no second one is.
    const auto marked = [](const std::vector<LanguageRow>& rows) {
        QStringList codes;
        for (const auto& r : rows)
            if (r.selected) codes << r.code;
        return codes;
    };
    // An empty code means that no language was chosen and falls back to English. A code with a
    // region is matched by its language part, so pt_BR marks pt. An unknown code gets no fallback,
    // so the list shows no mark.
    EXPECT_EQ(marked(languageRows(u""_s)), QStringList{u"en"_s});
    EXPECT_EQ(marked(languageRows(u"ar"_s)), QStringList{u"ar"_s});
    EXPECT_EQ(marked(languageRows(u"pt_BR"_s)), QStringList{u"pt"_s});
    EXPECT_TRUE(marked(languageRows(u"xx"_s)).isEmpty());
    const auto rows = languageRows(u""_s);
    ASSERT_EQ(rows.size(), 26u);
    QStringList rtl;
    for (const auto& r : rows)
        if (r.rtl) rtl << r.code;
    // The right-to-left codes are compared in row order, so this also fails if these four
    // languages change places.
    EXPECT_EQ(rtl, (QStringList{u"ar"_s, u"fa"_s, u"he"_s, u"ur"_s}));
}

// The switch is visible if it was revealed, is on, is forced by the environment or has a last
// report. Its value is on when the preference or the environment says so. Forcing also disables
// it, since a change by the user could not win over the environment during the session.
TEST(SettingsRules, TheDiagnosticsSwitchTextsFollowTheEnvironmentThePreferenceAndTheLastReport) {
    const struct {
        bool revealed, pref, forced;
        const char* report;
        bool visible, value, enabled;
        const char* subtitleStart;
    } cases[] = {
        {false, false, false, "", false, false, true, "Off"},
        {true, false, false, "", true, false, true, "Off"},
        {false, false, false, "R-17", true, false, true, "Off — report R-17 was sent."},
        {false, true, false, "", true, true, true, "On. Play the film"},
        {false, false, true, "", true, true, false, "On for this session (set by TARVOTV_PLAYBACK_DIAG)"},
        {true, true, true, "R-2", true, true, false, "On for this session"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.revealed << c.pref << c.forced << c.report);
        const auto look = diagTileLook(c.revealed, c.pref, c.forced, QString::fromLatin1(c.report));
        EXPECT_EQ(look.visible, c.visible);
        EXPECT_EQ(look.value, c.value);
        EXPECT_EQ(look.enabled, c.enabled);
        // The expected starts are read as UTF-8 because one of them holds a dash outside Latin-1.
        // Comparing the start alone leaves the rest of the wording free.
        EXPECT_TRUE(look.subtitle.startsWith(QString::fromUtf8(c.subtitleStart))) << look.subtitle.toStdString();
    }
}

// The window runs from the first to the fifth of the latest five taps and includes its end: 4 ×
// 750 ms is exactly 3000 ms and reveals. In the last case the taps fall at 0, 1000, 2000, 3000,
// 4000, 4200 and 4400 ms. At 4200 the last five span 3200 ms, at 4400 they span 2400 ms, so the
// seventh tap reveals.
TEST(SettingsRules, FiveTapsWithinThreeSecondsOnTheFakeClockRevealTheDiagnosticsSwitch) {
    test::ScopedFakeClock clock;
    // Each case: the gaps before each tap (ms) and whether the last tap revealed the switch.
    const struct {
        const char* name;
        std::vector<qint64> gaps;
        bool revealed;
    } cases[] = {
        {"four quick taps", {0, 100, 100, 100}, false},
        {"five within three seconds", {0, 700, 700, 700, 700}, true},
        {"the fifth exactly three seconds after the first", {0, 750, 750, 750, 750}, true},
        {"five over four seconds", {0, 1000, 1000, 1000, 1000}, false},
        {"taps go on until five fall within three seconds", {0, 1000, 1000, 1000, 1000, 200, 200}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new container for each case, because a reveal is kept in the container and would carry
        // over. The clock is shared and runs on, which does no harm since the gaps are what
        // counts.
        test::StateFixture fx;
        PlaybackDiagTileState tile(&fx.container);
        bool last = false;
        for (const qint64 gap : c.gaps) {
            clock->advance(gap);
            // Here last still holds the answer of the previous tap, so this fails if the tile
            // became visible without noteTap having returned true.
            EXPECT_FALSE(tile.visible() && !last) << "revealed before the last tap";
            last = tile.noteTap();
        }
        EXPECT_EQ(last, c.revealed);
        EXPECT_EQ(fx.container.read(diagRevealProvider).revealed(), c.revealed);
    }
    // Once revealed it stays for the run: more taps change nothing, the page's next visit sees it.
    test::StateFixture fx;
    PlaybackDiagTileState first(&fx.container);
    // The clock stands still during these taps, so all five fall on the same moment, well inside
    // the window.
    for (int i = 0; i < 5; ++i) (void)first.noteTap();
    clock->advance(60'000);
    // A second tile over the same container stands for the next visit to the page. It is visible a
    // minute later without a tap of its own, so the reveal lives in the container and not in the
    // tile.
    PlaybackDiagTileState later(&fx.container);
    EXPECT_TRUE(later.visible());
}
