/*
 * Checks the built-in palettes, the stored palette choice and the theme made from the active
 * palette. An id goes through byId to a palette, setActive makes that palette current for the
 * whole process, and TarvoTheme::dark reads it at the call. loadThemeChoice brings the id in from
 * the preferences at the start, and ThemeChoiceNotifier writes it back when the choice changes.
 */
#include "core/Preferences.h"
#include "core/theme/TarvoPalette.h"
#include "core/theme/TarvoTheme.h"
#include "core/theme/ThemeChoice.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace tarvo::theme;
using tarvo::Preferences;

namespace {

// The tests write and read this key directly, so it has to be the same text the program stores the
// palette id under.
const QString kThemeKey = QStringLiteral("tarvo_theme_id");

// Every test starts and ends on the default palette: the active palette is process-wide.
class Palettes : public ::testing::Test {
protected:
    void SetUp() override { TarvoColors::setActive(TarvoColors::byId(u"navy")); }
    void TearDown() override { TarvoColors::setActive(TarvoColors::byId(u"navy")); }
};

TEST_F(Palettes, FortyInSettingsOrderTwentySixWithPictures) {
    const auto& all = builtInPalettes();
    // Fatal on a mismatch, because first() and last() below need a list that is not empty.
    ASSERT_EQ(all.size(), 40);
    EXPECT_EQ(all.first().id, QStringLiteral("navy"));
    EXPECT_EQ(all.last().id, QStringLiteral("baydusk"));
    QSet<QString> ids;
    int pictures = 0;
    for (const auto& p : all) {
        ids.insert(p.id);
        if (p.hasBackdrop()) ++pictures;
        for (const QColor& c : {p.bgPrimary, p.bgSecondary, p.bgTertiary, p.accent, p.accentHover, p.accentMuted,
                                p.textSecondary, p.textTertiary, p.onAccent}) {
            // These nine colours have to be fully opaque; a palette that breaks this is named by
            // its id.
            EXPECT_EQ(c.alpha(), 255) << p.id.toStdString();
        }
    }
    // A repeated id would leave the set smaller than the list: 40 palettes with one id used twice
    // give 39.
    EXPECT_EQ(ids.size(), 40);
    EXPECT_EQ(pictures, 26);
}

TEST_F(Palettes, ColoursAsListed) {
    const struct {
        const char* id;
        const char* name;
        // QRgb is 0xAARRGGBB, so the leading FF in each row is full opacity.
        QRgb bgPrimary, accent, textTertiary, onAccent;
        const char* backdrop;
    } cases[] = {
        {"navy", "Midnight Blue", 0xFF060F1A, 0xFF0064D2, 0xFF6B7C92, 0xFFFFFFFF, ""},
        {"black", "True Black", 0xFF000000, 0xFFFFFFFF, 0xFF8A8A8A, 0xFF000000, ""},
        {"mono", "Mono", 0xFF000000, 0xFFEDEDED, 0xFF8A8A8A, 0xFF000000, ""},
        {"spacebg", "Deep Space", 0xFF05060F, 0xFF626FC9, 0xFF858BA8, 0xFFFFFFFF, "assets/themes/bg_space.webp"},
        {"galleon", "The Cove", 0xFF071010, 0xFF1E8080, 0xFFAFC0C0, 0xFFFFFFFF, "assets/themes/bg_galleon.webp"},
        {"baydusk", "Bay Dusk", 0xFF070B10, 0xFF986C15, 0xFFAFB6C0, 0xFFFFFFFF, "assets/themes/bg_baydusk.webp"},
    };
    for (const auto& c : cases) {
        const TarvoPalette& p = TarvoColors::byId(QString::fromLatin1(c.id));
        // Checked first because byId answers an unknown id with navy: a mistyped row shows up here
        // and not only as wrong colours.
        EXPECT_EQ(p.id, QString::fromLatin1(c.id));
        EXPECT_EQ(p.name, QString::fromLatin1(c.name)) << c.id;
        EXPECT_EQ(p.bgPrimary.rgba(), c.bgPrimary) << c.id;
        EXPECT_EQ(p.accent.rgba(), c.accent) << c.id;
        EXPECT_EQ(p.textTertiary.rgba(), c.textTertiary) << c.id;
        EXPECT_EQ(p.onAccent.rgba(), c.onAccent) << c.id;
        EXPECT_EQ(p.backdrop, QString::fromLatin1(c.backdrop)) << c.id;
    }
}

TEST_F(Palettes, UnknownOrEmptyIdFallsBackToNavy) {
    // The match is exact: "NAVY" fails on case and "crimson " on its trailing space, although
    // "crimson" itself is a palette.
    for (const char* id : {"", "nope", "NAVY", "crimson "}) {
        EXPECT_EQ(TarvoColors::byId(QString::fromLatin1(id)).id, QStringLiteral("navy")) << id;
    }
}

TEST_F(Palettes, LoadThemeChoiceActivatesTheStoredPalette) {
    const struct {
        const char* stored; // nullptr: nothing stored
        const char* active;
    } cases[] = {{nullptr, "navy"}, {"unknown", "navy"}, {"crimson", "crimson"}, {"", "navy"}};
    for (const auto& c : cases) {
        // Starting from teal shows that a navy result comes from the load and was not simply left
        // active.
        TarvoColors::setActive(TarvoColors::byId(u"teal"));
        auto prefs = Preferences::inMemory();
        // A null row leaves the key absent, while the "" row stores an empty string; both have to
        // end on navy.
        if (c.stored) prefs->setValue(kThemeKey, QString::fromLatin1(c.stored));
        EXPECT_EQ(loadThemeChoice(*prefs).id, QString::fromLatin1(c.active));
        EXPECT_EQ(TarvoColors::active().id, QString::fromLatin1(c.active));
    }
}

TEST_F(Palettes, NotifierStoresANewChoiceAndIgnoresTheCurrentOne) {
    auto prefs = Preferences::inMemory();
    ThemeChoiceNotifier notifier(*prefs);
    EXPECT_EQ(notifier.state().id, QStringLiteral("navy"));

    // Navy is already the state, so choosing it must not cost a write.
    notifier.set(TarvoColors::byId(u"navy"));
    EXPECT_EQ(prefs->writeRequests(), 0);

    notifier.set(TarvoColors::byId(u"forest"));
    EXPECT_EQ(TarvoColors::active().id, QStringLiteral("forest"));
    EXPECT_EQ(TarvoColors::bgPrimary().rgba(), 0xFF06120Bu);
    EXPECT_EQ(prefs->stringValue(kThemeKey), QStringLiteral("forest"));
    EXPECT_EQ(prefs->writeRequests(), 1);

    // Forest has become the current choice, so the same call that wrote a moment ago now writes
    // nothing and the count stays at 1.
    notifier.set(TarvoColors::byId(u"forest"));
    EXPECT_EQ(prefs->writeRequests(), 1);
}

TEST_F(Palettes, ThemeFollowsThePaletteActiveAtTheCall) {
    // The theme is a value holding its own colours: it keeps navy's accent 0xFF0064D2 as primary
    // after black becomes active.
    const TarvoTheme before = TarvoTheme::dark();
    TarvoColors::setActive(TarvoColors::byId(u"black"));
    const TarvoTheme after = TarvoTheme::dark();
    EXPECT_EQ(before.primary.rgba(), 0xFF0064D2u);
    EXPECT_EQ(after.primary.rgba(), 0xFFFFFFFFu);
    // The accent of the black palette is white, so what is drawn on it has to be black; both
    // values match that palette's row in the colour table above.
    EXPECT_EQ(after.onPrimary.rgba(), 0xFF000000u);
    EXPECT_EQ(after.scaffoldBackground.rgba(), 0xFF000000u);
    EXPECT_EQ(after.error.rgba(), 0xFFE53935u);
    EXPECT_EQ(after.background.rgba(), 0xFF121212u);
    // 0.3 has no exact 8-bit alpha, 77 of 255 being about 0.302, hence the tolerance.
    EXPECT_NEAR(after.focus.alphaF(), 0.3, 0.01);
}

TEST_F(Palettes, PicturePaletteAndPlainPaletteBuildTheSameKindOfTheme) {
    // "spacebg" has a picture, "purple" none: only the backdrop differs, never the theme's shape.
    TarvoColors::setActive(TarvoColors::byId(u"spacebg"));
    const TarvoTheme withPicture = TarvoTheme::dark();
    TarvoColors::setActive(TarvoColors::byId(u"purple"));
    const TarvoTheme plain = TarvoTheme::dark();
    EXPECT_EQ(withPicture.cardRadius, plain.cardRadius);
    EXPECT_EQ(withPicture.buttonRadius, plain.buttonRadius);
    EXPECT_EQ(withPicture.onSurface, plain.onSurface);
    // This is the accent of spacebg, which shows that the theme with a picture was really built
    // from that palette.
    EXPECT_EQ(withPicture.primary.rgba(), 0xFF626FC9u);
}

} // namespace
