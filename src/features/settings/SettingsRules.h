#pragma once

// The rules the settings pages lay out: the count badge of a row, the display-size choices, the
// order and starting scroll of the theme list, the recording-margin texts and the new-PIN check.
// Pure functions, so each is a table in its test.

#include "state/prefs/PrefHolders.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace tarvo::features::settings {

// ---- rows ----

// The text of a row's count badge: none for 0 or less, the number up to 9, else "9+". A row
// without an action shows no badge at all.
[[nodiscard]] QString tileBadgeText(int count, bool hasAction);

// ---- display size ----

// The five scales offered, smallest first.
[[nodiscard]] const QList<double>& displayScales();
// The index of the first offered scale within 0.001 of `scale`, or -1.
[[nodiscard]] int selectedScaleIndex(double scale);
// The scale as a whole percentage: "90%".
[[nodiscard]] QString scalePercent(double scale);
// A chip's label: "Default" for 1.0, else its percentage.
[[nodiscard]] QString scaleChipLabel(double scale);

// ---- theme list ----

struct ThemeListEntry {
    enum class Kind { palette, heading };
    Kind kind{Kind::palette};
    QString paletteId;  // palettes only
    QString headingKey; // headings only: a text key
    bool selected{false};
    bool autofocus{false};
    bool operator==(const ThemeListEntry&) const = default;
};

// The theme page top to bottom: "navy" first, then the picture palettes under their heading,
// then the plain colour palettes under theirs, each part in the built-in order. The active row
// takes the first focus; "navy" takes it when no palette has the active id.
[[nodiscard]] std::vector<ThemeListEntry> themeListEntries(const QString& activeId);
// Where the theme list starts, in pixels, so that the active row sits near the top.
[[nodiscard]] double themeScrollOffset(const QString& activeId);

// ---- recording margins ----

// The margins row's subtitle (fixed English).
[[nodiscard]] QString paddingLabel(const state::RecordPadding& padding);
// A margin option's subtitle in the first dialog: "5 min before" / "5 min after", or "Off".
[[nodiscard]] QString paddingMarginText(int minutes, bool before);
// The minutes offered for one margin, in order.
[[nodiscard]] const QList<int>& paddingChoices();
// An option's label in the minutes dialog: "Off", "1 minute", "5 minutes".
[[nodiscard]] QString paddingChoiceLabel(int minutes);

// ---- PIN ----

// A new PIN is taken only as exactly four digits.
[[nodiscard]] bool acceptableNewPin(const QString& pin);

} // namespace tarvo::features::settings
