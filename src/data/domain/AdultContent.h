#pragma once

// What counts as adult in a catalogue, and the list filters every reader applies while adult
// content is not visible for the current profile. Pure functions without state; the patterns are
// compiled once.

#include "data/models/Category.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo {

enum class AdultVisibility { hidden, visible };

// The twenty lower-case adult markers, in the order they are tried.
[[nodiscard]] const QStringList& adultMarkers();
// A marker of the letters a to z only must stand as a whole word in the strict title test.
[[nodiscard]] bool isWholeWordMarker(const QString& marker);

// Marked adult by its own label: "[x]" or "(x)" at the start (after blanks, any case), or an
// upper-case XXX filing tag such as "XXX - ", "DE-XXX | ", "XXX-HD - " or "| XXX |".
[[nodiscard]] bool isAdultItemTitle(const QString& title);
// isAdultItemTitle, or any marker in the title (markers of letters only as whole words).
[[nodiscard]] bool isAdultTitleStrict(const QString& title);
// Any marker as a substring of the lower-cased name ("Sussex News" counts); false when empty.
[[nodiscard]] bool isAdultCategoryName(const QString& name);
[[nodiscard]] bool isAdultRow(const QSet<QString>& adultCategoryIds, const std::optional<QString>& categoryId,
                              bool adultFlag, const std::optional<QString>& title);

// One channel while adult content is hidden: flagged, titled or filed as adult, in an adult
// category, or (strict) with any marker in its name.
[[nodiscard]] bool isAdultChannel(const LiveChannel& channel, const QSet<QString>& adultCategoryIds, bool strict);

// The ids of the categories whose names carry a marker, added to `into`.
void collectAdultCategoryIds(const QList<Category>& categories, QSet<QString>& into);

// Every filter returns its input unchanged while adult content is visible, else a new list in
// input order.
[[nodiscard]] QList<Category> filterAdultCategories(const QList<Category>& categories, AdultVisibility visibility);

// Removes channels flagged adult, titled adult, in an adult category, and (strict: a kid profile)
// with a marker anywhere in the name. When a list of more than 500 channels would keep fewer than
// a fifth, the filter is taken to misjudge the list and keeps all but the flagged channels;
// never for a strict filter, so a kid profile never sees a list fall open.
[[nodiscard]] QList<LiveChannel> filterAdultChannels(const QList<LiveChannel>& channels, AdultVisibility visibility,
                                                     const QSet<QString>& adultCategoryIds, bool strict);
// Films and series in an adult category or titled adult; they fall open (the input unchanged)
// under the same count rule when `allowFallOpen` is true.
[[nodiscard]] QList<Movie> filterAdultMovies(const QList<Movie>& movies, AdultVisibility visibility,
                                             const QSet<QString>& adultCategoryIds, bool allowFallOpen = true);
[[nodiscard]] QList<Series> filterAdultSeries(const QList<Series>& series, AdultVisibility visibility,
                                              const QSet<QString>& adultCategoryIds, bool allowFallOpen = true);

// The fall-open count rule: more than 500 items, and fewer than a fifth (integer division) kept.
[[nodiscard]] bool adultFilterFallsOpen(qsizetype inputCount, qsizetype keptCount);

// The heal's wait before retry `attempt` (0-based): 30 s doubled per attempt up to 480 s; none
// once eight retries were made.
[[nodiscard]] std::optional<qint64> adultHealDelayMs(int attempt);

} // namespace tarvo
