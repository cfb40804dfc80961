#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

namespace tarvo::theme {

// One of the built-in looks: nine colours by role, an optional background picture and the
// colours every look shares.
// Headings and titles are pure white in every palette and take no palette colour.
struct TarvoPalette {
    QString id;           // short lower-case key, stored under "tarvo_theme_id"
    QString name;         // English display name
    QColor bgPrimary;     // page and scaffold background
    QColor bgSecondary;   // raised surfaces: cards, chips, navigation bar, text-field fill
    QColor bgTertiary;    // dividers and text-field borders
    QColor accent;        // focus, selection, filled buttons, progress
    QColor accentHover;   // hover, and the theme's secondary colour
    QColor accentMuted;   // navigation bar's selection indicator
    QColor textSecondary; // body text
    QColor textTertiary;  // hints, unselected icons, faint labels
    QColor onAccent;      // text and icons drawn on the accent
    QString backdrop;     // asset path of the background picture; empty for none

    // Colours that every palette shares: drawn over artwork, standing in for it, or fixed by the
    // look of one element. ARGB; a translucent one keeps its alpha here.
    QColor ratingStar{QColor::fromRgba(0xFFFFB020)};           // the star of a rating
    QColor expirySoon{QColor::fromRgba(0xFFFFB020)};           // a playlist with 30 days or fewer left
    QColor fillOnArt{QColor::fromRgba(0x66000000)};            // chips and buttons laid over a picture
    QColor shadow{QColor::fromRgba(0x66000000)};               // soft shadows of cards and text
    QColor shadowStrong{QColor::fromRgba(0x99000000)};         // text shadows over bright pictures
    QColor scrim{QColor::fromRgba(0x99000000)};                // dims the screen behind a dialog
    QColor backdropVeil{QColor::fromRgba(0xC4000000)};         // over the palette's backdrop picture
    QColor slideVeil{QColor::fromRgba(0x80000000)};            // over a hero slide that is not current
    QColor heroScrim{QColor::fromRgba(0xFF0A1929)};            // hero slide scrims, at their own alphas
    QColor progressTrack{QColor::fromRgba(0xCC000000)};        // under a progress bar on a poster
    QColor posterBadge{QColor::fromRgba(0xE60E141F)};          // badges and check boxes on a poster
    QColor adultPlaceholder{QColor::fromRgba(0xFF1A0F14)};     // in place of hidden adult artwork
    QColor playlistMarkFill{QColor::fromRgba(0xCC0B0F14)};     // inside a playlist's colour mark
    QColor menuDivider{QColor::fromRgba(0x22FFFFFF)};          // between groups of a pop-up menu
    QColor tickerStandIn{QColor::fromRgba(0xFF10141C)};        // a ticker bar without its artwork
    QColor tickerSportsBand{QColor::fromRgba(0xFF0F7A3D)};     // the label band of the sports ticker
    QColor tickerNewsBand{QColor::fromRgba(0xFFC62828)};       // the label band of the news ticker
    QColor sideSky{QColor::fromRgba(0xFF38BDF8)};              // the side features' accent (weather, city cameras)
    QColor sideTileFill{QColor::fromRgba(0xFF0D1724)};         // their tiles' fill
    QColor bannerBase{QColor::fromRgba(0xFF06122B)};           // live banner: start of the stand-in, wash
    QColor bannerFade{QColor::fromRgba(0xFF061229)};           // live banner: fade from the left edge
    QColor bannerFloor{QColor::fromRgba(0xFF040B1C)};          // live banner: fade from the bottom edge
    QColor logoPanel{QColor::fromRgba(0xCC0A1730)};            // the panel of a channel-logo tile
    QColor logoBacking{QColor::fromRgba(0xF2F4F6FA)};          // light backing of a dark channel logo
    QColor channelFallbackStart{QColor::fromRgba(0xFF1D4ED8)}; // channel without a logo: top left
    QColor channelFallbackEnd{QColor::fromRgba(0xFF0B1E3F)};   // channel without a logo: bottom right
    QColor initialsGlow{QColor::fromRgba(0xFF3B82F6)};         // glow of a channel's initials
    QColor liveDot{QColor::fromRgba(0xFFFF3B30)};              // the breathing dot of "LIVE"
    QColor liveBadgeFill{QColor::fromRgba(0x55000000)};        // the pill holding that dot
    QColor tvFrame{QColor::fromRgba(0xFF15181C)};              // the set of a live-TV tile
    QColor tvFrameBorder{QColor::fromRgba(0xFF2A2F36)};        // its border
    QColor tvFrameShadow{QColor::fromRgba(0x33000000)};        // its glow while not focused
    QColor tvStand{QColor::fromRgba(0xFF262B31)};              // its stand while not focused
    QColor watchPillInk{QColor::fromRgba(0xFF0A1017)};         // icon and label of the white Watch pill
    QColor recordingChip{QColor::fromRgba(0xFF3A171B)};        // a running recording's chip
    QColor guideVeil{QColor::fromRgba(0x8C070B12)};            // the guide overlay over the picture
    QColor guideCatchup{QColor::fromRgba(0xFF1DB954)};         // a channel's catch-up mark in the guide
    QColor kidSafe{QColor::fromRgba(0xFF1DB954)};              // the mark of a kid profile's blocked notice
    QColor guideChipInk{QColor::fromRgba(0xFF111111)};         // the label of a lit guide chip
    QColor prerollBlue{QColor::fromRgba(0xFF2E8BFF)};          // pre-roll: progress fill, poster glow
    QColor prerollInk{QColor::fromRgba(0xFF4DA3FF)};           // pre-roll: the percent, "DID YOU KNOW"
    QColor prerollHalo{QColor::fromRgba(0xFF1D6FE0)};          // pre-roll: centre of the poster's halo
    QColor prerollUltraHd{QColor::fromRgba(0xFF38BDF8)};       // pre-roll: the 4K note
    QColor dangerPill{QColor::fromRgba(0xFFE53935)};           // a destructive action's filled pill
    QColor keptMark{QColor::fromRgba(0xFF1DB954)};             // a recording kept out of the clean-up
    QColor warningIcon{QColor::fromRgba(0xFFE0A93B)};          // the icon of a warning banner
    QColor warningFill{QColor::fromRgba(0xFF3A2A12)};          // a warning banner's box
    QColor warningBorder{QColor::fromRgba(0xFF7A5A22)};        // its border

    [[nodiscard]] bool hasBackdrop() const { return !backdrop.isEmpty(); }
};

// The 40 palettes in the order the settings list them; the first ("navy") is the fallback.
[[nodiscard]] const QList<TarvoPalette>& builtInPalettes();

// Raised whenever TarvoColors' active palette changes, for views that follow it live.
class PaletteSignals : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void activeChanged(const QString& id);
};

// Static holder of the active palette (initially "navy"). The getters read the palette active at
// the time of the call, so a value fetched before a change keeps the old colour.
class TarvoColors {
public:
    [[nodiscard]] static const TarvoPalette& active();
    static void setActive(const TarvoPalette& palette);
    // The palette with that id; "navy" for an unknown or empty id.
    [[nodiscard]] static const TarvoPalette& byId(QStringView id);
    [[nodiscard]] static PaletteSignals& changes();

    [[nodiscard]] static QColor bgPrimary() { return active().bgPrimary; }
    [[nodiscard]] static QColor bgSecondary() { return active().bgSecondary; }
    [[nodiscard]] static QColor bgTertiary() { return active().bgTertiary; }
    [[nodiscard]] static QColor accent() { return active().accent; }
    [[nodiscard]] static QColor accentHover() { return active().accentHover; }
    [[nodiscard]] static QColor accentMuted() { return active().accentMuted; }
    [[nodiscard]] static QColor textSecondary() { return active().textSecondary; }
    [[nodiscard]] static QColor textTertiary() { return active().textTertiary; }
    [[nodiscard]] static QColor onAccent() { return active().onAccent; }
};

} // namespace tarvo::theme
