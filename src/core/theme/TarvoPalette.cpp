/*
 * Holds the table of built-in palettes and the one piece of state that says which is active, an
 * index into that table. Selection works by id: setActive looks the given palette's id up in the
 * table, stores its position and raises activeChanged, while active() turns the stored position
 * back into a table entry. The colour getters in TarvoColors go through active(), so moving the
 * index is enough to recolour the next read. Views that keep fetched colours have to listen to
 * changes() and read again. The index is a plain variable without a lock, so selecting and reading
 * belong on one thread.
 */
#include "core/theme/TarvoPalette.h"

#include <array>
#include <cstdint>

namespace tarvo::theme {

namespace {

// Builds one table entry from nine ARGB values, whose order is the order of the colour fields in
// TarvoPalette: three backgrounds, accent, accent hover, accent muted, two text colours, then the
// colour on the accent. For navy, c[3] is 0xFF0064D2, so its accent is red 0, green 100, blue 210
// at full alpha. A row with fewer than nine values still compiles, and the missing ones become 0,
// which is transparent black.
TarvoPalette P(QStringView id, QStringView name, const std::array<std::uint32_t, 9>& c, QString backdrop) {
    // The initialiser is positional, so reordering the leading fields of TarvoPalette means
    // reordering this list too. It stops at backdrop: the shared colours after it keep their
    // default values from the struct. fromRgba is used because building a QColor straight from a
    // QRgb ignores the alpha byte.
    return TarvoPalette{id.toString(),          name.toString(),        QColor::fromRgba(c[0]), QColor::fromRgba(c[1]),
                        QColor::fromRgba(c[2]), QColor::fromRgba(c[3]), QColor::fromRgba(c[4]), QColor::fromRgba(c[5]),
                        QColor::fromRgba(c[6]), QColor::fromRgba(c[7]), QColor::fromRgba(c[8]), std::move(backdrop)};
}

// Index into builtInPalettes(); a plain index keeps active() valid whatever the caller holds.
qsizetype g_active = 0;

} // namespace

// The list is built on the first call and is const afterwards, so references to its entries stay
// good while the program runs. Position matters: entry 0 is the initial palette and the fallback
// of both setActive and byId, so a new palette must not be put before navy. Ids have to stay
// unique, since the two lookups would settle a duplicate differently: byId takes the first match,
// setActive the last.
const QList<TarvoPalette>& builtInPalettes() {
    // Colours are ARGB. Palettes with a backdrop name a picture asset; the window draws a gradient
    // of the palette's own colours in its place (see PaletteBackdrop.qml).
    static const QList<TarvoPalette> list = {
        P(u"navy", u"Midnight Blue",
          {0xFF060F1A, 0xFF14293F, 0xFF23425F, 0xFF0064D2, 0xFF0078F0, 0xFF003B7A, 0xFFC5D1E0, 0xFF6B7C92, 0xFFFFFFFF},
          QString()),
        P(u"purple", u"Deep Purple",
          {0xFF0D0616, 0xFF241338, 0xFF3C2359, 0xFF8B4FD6, 0xFFA368E8, 0xFF4A2775, 0xFFD5C7E4, 0xFF8B7CA0, 0xFFFFFFFF},
          QString()),
        P(u"black", u"True Black",
          {0xFF000000, 0xFF181818, 0xFF303030, 0xFFFFFFFF, 0xFFE0E0E0, 0xFF6E6E6E, 0xFFCFCFCF, 0xFF8A8A8A, 0xFF000000},
          QString()),
        P(u"crimson", u"Crimson",
          {0xFF120608, 0xFF331419, 0xFF52222A, 0xFFD32F45, 0xFFE85062, 0xFF7A1B27, 0xFFE4CBCF, 0xFFA37F86, 0xFFFFFFFF},
          QString()),
        P(u"spacebg", u"Deep Space",
          {0xFF05060F, 0xFF141A33, 0xFF222A4D, 0xFF626FC9, 0xFF7C8CFF, 0xFF39406E, 0xFFC9CEE8, 0xFF858BA8, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_space.webp")),
        P(u"sportbg", u"Stadium",
          {0xFF05120A, 0xFF12301C, 0xFF1D4A2C, 0xFF3B844D, 0xFF5ED17B, 0xFF276B3D, 0xFFC8DCCE, 0xFF7E9687, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_stadium.webp")),
        P(u"cinema", u"Cinema",
          {0xFF120B04, 0xFF2E1C0C, 0xFF4A2F17, 0xFF9B6D29, 0xFFE8A33D, 0xFF7A5418, 0xFFE6D6C0, 0xFFA08D74, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_cinema.webp")),
        P(u"street", u"Street",
          {0xFF0D0512, 0xFF24102E, 0xFF3A1A4A, 0xFFAE49C7, 0xFFC452E0, 0xFF6B2680, 0xFFDCC6E4, 0xFF9682A0, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_street.webp")),
        P(u"nature", u"Nature",
          {0xFF070C12, 0xFF16222E, 0xFF24384A, 0xFF527C93, 0xFF6FA8C7, 0xFF2F5A73, 0xFFC8D6E0, 0xFF86949E, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_nature.webp")),
        P(u"aurora", u"Aurora",
          {0xFF0A0614, 0xFF1C1236, 0xFF2C1C52, 0xFF7C60E5, 0xFF8A6BFF, 0xFF42308A, 0xFFD2C9EC, 0xFF8F87A8, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_aurora.webp")),
        P(u"amber", u"Amber",
          {0xFF14100A, 0xFF2E2513, 0xFF4A3C1D, 0xFF947004, 0xFFFFC107, 0xFF6B4E00, 0xFFE6DCC4, 0xFF9A8C6E, 0xFFFFFFFF},
          QString()),
        P(u"forest", u"Forest",
          {0xFF06120B, 0xFF12301F, 0xFF1C4530, 0xFF21864B, 0xFF2FBF6B, 0xFF13623A, 0xFFC6DED0, 0xFF6F8C7C, 0xFFFFFFFF},
          QString()),
        P(u"teal", u"Teal",
          {0xFF041414, 0xFF0E3233, 0xFF144744, 0xFF0F8481, 0xFF16C5C0, 0xFF095856, 0xFFC2DDDD, 0xFF6B8C8C, 0xFFFFFFFF},
          QString()),
        P(u"sunset", u"Sunset",
          {0xFF150B05, 0xFF33190C, 0xFF522915, 0xFFB85D17, 0xFFF57C1F, 0xFF8A4408, 0xFFE8D2C2, 0xFFA3856F, 0xFFFFFFFF},
          QString()),
        P(u"magenta", u"Magenta",
          {0xFF140611, 0xFF34142C, 0xFF54234A, 0xFFCE3B91, 0xFFE0409E, 0xFF7D1F58, 0xFFE8C9DF, 0xFFA37F97, 0xFFFFFFFF},
          QString()),
        P(u"mono", u"Mono",
          {0xFF000000, 0xFF161616, 0xFF2E2E2E, 0xFFEDEDED, 0xFFFFFFFF, 0xFF4A4A4A, 0xFFCFCFCF, 0xFF8A8A8A, 0xFF000000},
          QString()),
        P(u"slate", u"Slate",
          {0xFF0E1114, 0xFF222A31, 0xFF353F48, 0xFF5E798D, 0xFF8FB7D6, 0xFF3E5A72, 0xFFC9D3DB, 0xFF7C8A96, 0xFFFFFFFF},
          QString()),
        P(u"espresso", u"Espresso",
          {0xFF120C08, 0xFF2E1F14, 0xFF4A3323, 0xFFA06A3B, 0xFFD08A4C, 0xFF7A4A1E, 0xFFE0D0C0, 0xFF9C8470, 0xFFFFFFFF},
          QString()),
        P(u"mint", u"Mint",
          {0xFF0D0F0E, 0xFF1F2422, 0xFF343B39, 0xFF25865C, 0xFF3DDC97, 0xFF145E41, 0xFFCFD6D3, 0xFF8A928F, 0xFFFFFFFF},
          QString()),
        P(u"rose", u"Rose",
          {0xFF150A0D, 0xFF341A21, 0xFF532B35, 0xFFAF5C6D, 0xFFEA7B92, 0xFF7D3546, 0xFFE8CDD3, 0xFFA6838C, 0xFFFFFFFF},
          QString()),
        P(u"savanna", u"Savanna",
          {0xFF100D07, 0xFF251D11, 0xFF3C311D, 0xFF8D6F3A, 0xFFC79643, 0xFF50442F, 0xFFDFD9CD, 0xFFAEA28F, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_savanna.webp")),
        P(u"pitch", u"Floodlights",
          {0xFF070E10, 0xFF112025, 0xFF1D343C, 0xFF3D7D94, 0xFF4AA7C9, 0xFF334D57, 0xFFCDDADF, 0xFF8FA5AE, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_pitch.webp")),
        P(u"court", u"Courtside",
          {0xFF0E0710, 0xFF211125, 0xFF361D3C, 0xFFB239D0, 0xFFCD64E8, 0xFF7C348D, 0xFFDCCDDF, 0xFFA78FAE, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_court.webp")),
        P(u"contact", u"Encounter",
          {0xFF070C10, 0xFF111B25, 0xFF1D2E3C, 0xFF3D79AE, 0xFF589BD5, 0xFF37536C, 0xFFCDD7DF, 0xFF8F9FAE, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_contact.webp")),
        P(u"ruck", u"Ruckside",
          {0xFF100707, 0xFF251111, 0xFF3C1D1E, 0xFFD0393E, 0xFFE86468, 0xFF8D3437, 0xFFDFCDCE, 0xFFAE8F90, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_ruck.webp")),
        P(u"ring", u"Ringside",
          {0xFF100B07, 0xFF251A11, 0xFF3C2C1D, 0xFF9F6838, 0xFFD18847, 0xFF5E4631, 0xFFDFD6CD, 0xFFAE9D8F, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_ring.webp")),
        P(u"nightrun", u"Night Drive",
          {0xFF070C10, 0xFF111C25, 0xFF1D2F3C, 0xFF557891, 0xFF6B9BBD, 0xFF41515D, 0xFFCDD8DF, 0xFF8FA1AE, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_nightrun.webp")),
        P(u"barrel", u"Barrel",
          {0xFF07100F, 0xFF112522, 0xFF1D3C38, 0xFF347F75, 0xFF38BCAB, 0xFF284340, 0xFFCDDFDD, 0xFF8FAEA9, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_barrel.webp")),
        P(u"dunes", u"Dune Crossing",
          {0xFF07100E, 0xFF10211E, 0xFF1A3531, 0xFFB55B2E, 0xFFD37D52, 0xFF794D37, 0xFFD7E0DE, 0xFFAFC0BE, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_dunes.webp")),
        P(u"culdesac", u"Cul-de-sac",
          {0xFF070B10, 0xFF0F1721, 0xFF1A2635, 0xFF9A6C1D, 0xFFD29328, 0xFF614A23, 0xFFD7DBE0, 0xFFAFB7C0, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_culdesac.webp")),
        P(u"badlands", u"Badlands",
          {0xFF100E07, 0xFF211D0F, 0xFF352E1A, 0xFF8B7125, 0xFFBF9C33, 0xFF554A28, 0xFFE0DDD7, 0xFFC0BCAF, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_badlands.webp")),
        P(u"spire", u"Spire Lake",
          {0xFF070B10, 0xFF0F1721, 0xFF1A2535, 0xFF905ACE, 0xFFB28DDD, 0xFF7853A2, 0xFFD7DBE0, 0xFFAFB6C0, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_spire.webp")),
        P(u"snowfall", u"Snowfall",
          {0xFF070E10, 0xFF0F1E21, 0xFF1A3035, 0xFF467A9B, 0xFF689BBB, 0xFF495A65, 0xFFD7DEE0, 0xFFAFBDC0, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_snowfall.webp")),
        P(u"shore", u"Shorebreak",
          {0xFF080F0C, 0xFF10201A, 0xFF1B342B, 0xFFBE532C, 0xFFD87855, 0xFF804A37, 0xFFD7E0DC, 0xFFAFC0BA, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_shore.webp")),
        P(u"redsky", u"Red Sky",
          {0xFF070B10, 0xFF0F1721, 0xFF1A2535, 0xFFCB4555, 0xFFD97984, 0xFF944951, 0xFFD7DBE0, 0xFFAFB6C0, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_redsky.webp")),
        P(u"cliffside", u"Cliffside",
          {0xFF080C0F, 0xFF101920, 0xFF1B2834, 0xFF4F76A4, 0xFF7898BE, 0xFF515F6F, 0xFFD7DCE0, 0xFFAFB8C0, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_cliffside.webp")),
        P(u"galleon", u"The Cove",
          {0xFF071010, 0xFF0F2121, 0xFF1A3535, 0xFF1E8080, 0xFF2BB6B6, 0xFF255656, 0xFFD7DFE0, 0xFFAFC0C0, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_galleon.webp")),
        P(u"overgrown", u"Overgrown",
          {0xFF07100A, 0xFF0F2115, 0xFF1A3524, 0xFF4C8228, 0xFF6AB538, 0xFF39502A, 0xFFD7E0DA, 0xFFAFC0B5, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_overgrown.webp")),
        P(u"neon", u"Neon Rain",
          {0xFF070810, 0xFF0F1221, 0xFF1A1E35, 0xFFDE1A75, 0xFFEA5098, 0xFF9B2A5F, 0xFFD7D8E0, 0xFFAFB2C0, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_neon.webp")),
        P(u"baydusk", u"Bay Dusk",
          {0xFF070B10, 0xFF0F1621, 0xFF1A2535, 0xFF986C15, 0xFFD2961D, 0xFF5E481C, 0xFFD7DAE0, 0xFFAFB6C0, 0xFFFFFFFF},
          QStringLiteral("assets/themes/bg_baydusk.webp")),
    };
    return list;
}

// The index is in range because setActive stores only 0 or a position it found in this same list.
// The reference names a fixed entry and does not follow later changes: one taken while navy is
// active still shows navy after a switch to teal.
const TarvoPalette& TarvoColors::active() { return builtInPalettes().at(g_active); }

// Only the id of the argument counts. A copy of a built-in palette with altered colours selects
// the built-in one, and the altered colours are dropped.
void TarvoColors::setActive(const TarvoPalette& palette) {
    const auto& all = builtInPalettes();
    // Starting at 0 makes navy the result when no id matches.
    qsizetype index = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i).id == palette.id) index = i;
    }
    // Selecting the palette that is already active raises no signal, so views are not redrawn for
    // nothing. The test compares resolved positions: an unknown id resolves to 0, which is silent
    // while navy is active but switches back to navy, with a signal, while teal (position 12) is
    // active.
    if (index == g_active) return;
    // The index moves before the signal goes out, so a directly connected slot that calls active()
    // or a colour getter already gets the new palette.
    g_active = index;
    // The id sent is the table's own, not the caller's, so after an unknown id the listeners are
    // told "navy", the palette really in use.
    Q_EMIT changes().activeChanged(all.at(index).id);
}

// Turns an id, such as one read from the preferences, into a table entry without making it active;
// passing the result to setActive does that. The comparison is exact, so "Navy" or an id with
// spaces around it counts as unknown and gives the first palette.
const TarvoPalette& TarvoColors::byId(QStringView id) {
    for (const auto& p : builtInPalettes()) {
        if (p.id == id) return p;
    }
    // first() needs a non-empty list, which the fixed table guarantees.
    return builtInPalettes().first();
}

// The single sender of activeChanged. It is created on first use, whether by a view connecting or
// by setActive emitting, so connections can be made before any palette has been chosen.
PaletteSignals& TarvoColors::changes() {
    static PaletteSignals instance;
    return instance;
}

} // namespace tarvo::theme
