#pragma once

// The small rules of the friends pages that hold no state: how a typed friend code becomes a
// share code, the ages and time stamps of shares, the time left of a shared programme, the kind
// chips and the texts with two placeholders.

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarvo::features::friends {

inline const QString kShareCodePrefix = QStringLiteral("tarvo-tv-");
// The characters of a code after its prefix that the code field takes.
inline constexpr int kFriendCodeMaxLength = 12;

// The share code a typed text names: trimmed, lower case, one leading "tarvo-tv-" taken off and
// then put in front. Empty when nothing but blanks was typed.
[[nodiscard]] QString friendShareCode(const QString& typed);
// The most characters the code field holds for `typed`: 12, plus the prefix when the text
// starts with it (any case, after leading blanks), so a whole pasted code still fits.
[[nodiscard]] int friendCodeLimit(const QString& typed);

// The age of a share sent `seconds` ago: "just now" under 90 s, then minutes ("5m"), hours
// ("2h") and days ("3d"), each whole.
[[nodiscard]] QString shareAgeText(qint64 seconds);

// The time left of a programme: minutes under an hour (at least 1), else "2h" or "2h 5m".
[[nodiscard]] QString programmeLeftText(qint64 seconds);

// A send or seen time: the clock alone on the same local day as `now`, else "5 Mar 14:30" (the
// English month abbreviation, never the year).
[[nodiscard]] QString shareStamp(const QDateTime& at, const QDateTime& now);
// The read receipt of a sent share, in fixed English words.
[[nodiscard]] QString shareReceiptLine(const QDateTime& sent, bool seen, const std::optional<QDateTime>& seenAt,
                                       const QDateTime& now);

// "kind_channel", "kind_series", or "kind_movie" for every other kind.
[[nodiscard]] QString shareKindChipKey(const QString& kind);
// A channel's title as sent, a film's or series' with its leading brand tag spelt out.
[[nodiscard]] QString shownShareTitleOf(const QString& kind, const QString& title);

// Fills two placeholders in one pass over the template, so a value that itself contains the
// other marker is shown as written.
[[nodiscard]] QString fillTwo(const QString& text, QStringView first, const QString& firstValue, QStringView second,
                              const QString& secondValue);

// The heading of the new-shares popup for `count` shares.
[[nodiscard]] QString newSharesHeading(int count);

} // namespace tarvo::features::friends
