/*
 * Computes what the settings rows show from plain arguments and the built-in palettes.
 * themeListEntries and themeScrollOffset describe the same list, one as rows and the other as
 * pixels, so a change to the order or grouping in one has to be made in the other. The scale
 * helpers share one tolerance, and the margin helpers turn minutes into translated texts.
 */
#include "SettingsRules.h"

#include "core/i18n/LocaleController.h"
#include "core/theme/TarvoPalette.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

namespace {

// The offered scales lie 0.1 apart, so this tolerance absorbs rounding in a stored value and still
// lets at most one of them match.
constexpr double kScaleMatch = 0.001;
// Theme list geometry: a row, a heading, and the list's top space with the first row.
constexpr double kThemeRowPx = 64;
// These heights enter the scroll arithmetic as fixed numbers, so they must equal what the view
// draws or the list starts at the wrong place.
constexpr double kThemeHeadingPx = 48;
constexpr double kThemeTopPx = 72;
// How far above the active row the list starts.
constexpr double kThemeLeadPx = 128;

const QString kFirstPalette = u"navy"_s;

bool hasPicture(const theme::TarvoPalette& p) { return !p.backdrop.isEmpty(); }

} // namespace

QString tileBadgeText(int count, bool hasAction) {
    if (!hasAction || count <= 0) return {};
    return count > 9 ? u"9+"_s : QString::number(count);
}

const QList<double>& displayScales() {
    static const QList<double> scales{0.8, 0.9, 1.0, 1.1, 1.2};
    return scales;
}

int selectedScaleIndex(double scale) {
    const auto& scales = displayScales();
    for (int i = 0; i < scales.size(); ++i)
        if (std::abs(scales[i] - scale) < kScaleMatch) return i;
    // A scale between the offered ones, such as 0.95, selects no chip.
    return -1;
}

// Rounds because the product can miss the whole number by a hair: 1.1 * 100 is slightly above 110
// in binary floating point.
QString scalePercent(double scale) { return QString::number(std::lround(scale * 100)) + u'%'; }

QString scaleChipLabel(double scale) {
    if (std::abs(scale - 1.0) < kScaleMatch) return u"Default"_s;
    return scalePercent(scale);
}

// Sorts the palettes into two groups in one pass, then joins them behind "navy", which both groups
// leave out.
std::vector<ThemeListEntry> themeListEntries(const QString& activeId) {
    std::vector<ThemeListEntry> pictures;
    std::vector<ThemeListEntry> colours;
    bool matched = false;
    const auto row = [&](const theme::TarvoPalette& p) {
        ThemeListEntry e;
        e.paletteId = p.id;
        e.selected = p.id == activeId;
        e.autofocus = e.selected;
        return e;
    };
    for (const auto& p : theme::builtInPalettes()) {
        // Tested before "navy" is skipped, so an active "navy" also counts as found.
        if (p.id == activeId) matched = true;
        if (p.id == kFirstPalette) continue;
        (hasPicture(p) ? pictures : colours).push_back(row(p));
    }
    std::vector<ThemeListEntry> out;
    ThemeListEntry first = row(theme::TarvoColors::byId(kFirstPalette));
    // An unknown id selects no row, yet the focus still needs a place to land, so "navy" gets it
    // without being marked as selected.
    first.autofocus = first.selected || !matched;
    out.push_back(first);
    const auto heading = [](const QString& key) {
        ThemeListEntry e;
        e.kind = ThemeListEntry::Kind::heading;
        e.headingKey = key;
        return e;
    };
    // A heading is added only with rows under it, so an empty group leaves no trace.
    if (!pictures.empty()) {
        out.push_back(heading(u"picture_themes"_s));
        out.insert(out.end(), pictures.begin(), pictures.end());
    }
    if (!colours.empty()) {
        out.push_back(heading(u"theme_colours"_s));
        out.insert(out.end(), colours.begin(), colours.end());
    }
    return out;
}

// Adds up the heights above the active row, then backs off by the lead. The picture at index 3
// lies at 3 * 64 + 48 + 72 = 312 and gives 184. With 2 pictures, the colour at index 1 lies at 128
// + 48 + 72 + 64 + 48 = 360 and gives 232.
double themeScrollOffset(const QString& activeId) {
    if (activeId == kFirstPalette) return 0;
    int pictureIndex = 0;
    int colourIndex = 0;
    int pictureCount = 0;
    std::optional<double> raw;
    // Counted in a pass of its own because a colour's position depends on all the pictures,
    // including those that come later in the built-in order.
    for (const auto& p : theme::builtInPalettes())
        if (p.id != kFirstPalette && hasPicture(p)) ++pictureCount;
    for (const auto& p : theme::builtInPalettes()) {
        if (p.id == kFirstPalette) continue;
        if (hasPicture(p)) {
            if (p.id == activeId) raw = pictureIndex * kThemeRowPx + kThemeHeadingPx + kThemeTopPx;
            ++pictureIndex;
        } else {
            if (p.id == activeId)
                raw = pictureCount * kThemeRowPx + kThemeHeadingPx + kThemeTopPx + colourIndex * kThemeRowPx +
                      kThemeHeadingPx;
            ++colourIndex;
        }
    }
    if (!raw) return 0;
    // The first picture lies at 120, less than the lead, so the result is clamped to 0 rather than
    // -8.
    return std::max(0.0, *raw - kThemeLeadPx);
}

QString paddingLabel(const state::RecordPadding& padding) {
    // Off only when both margins are 0; with 5 before and 0 after, the summary shows both numbers.
    if (padding.before == 0 && padding.after == 0) return i18n::trKey(u"padding_off_summary"_s);
    return i18n::trKey(u"padding_summary"_s).arg(QString::number(padding.before), QString::number(padding.after));
}

QString paddingMarginText(int minutes, bool before) {
    if (minutes == 0) return i18n::trKey(u"setting_off"_s);
    return i18n::trKey(before ? u"padding_margin_before"_s : u"padding_margin_after"_s).arg(minutes);
}

const QList<int>& paddingChoices() {
    static const QList<int> choices{0, 1, 2, 5, 10, 15, 30};
    return choices;
}

QString paddingChoiceLabel(int minutes) {
    if (minutes == 0) return i18n::trKey(u"setting_off"_s);
    if (minutes == 1) return i18n::trKey(u"padding_choice_one"_s);
    return i18n::trKey(u"padding_choice_many"_s).arg(minutes);
}

bool acceptableNewPin(const QString& pin) {
    static const QRegularExpression fourDigits(u"^[0-9]{4}$"_s);
    return fourDigits.match(pin).hasMatch();
}

} // namespace tarvo::features::settings
