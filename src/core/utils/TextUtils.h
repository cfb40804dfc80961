#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace tarvo {

// Plain text with paragraph breaks from the HTML fragments of feed and audiobook descriptions.
[[nodiscard]] QString htmlToText(const QString& html);

// Durations and time slots in the fixed forms the screens use.
class DurationFormatter {
public:
    // "45s", "1m", "1h", "1h 1m"; absent or not positive gives "0m".
    [[nodiscard]] static QString compact(const std::optional<qint64>& seconds);
    // compact + " left"; absent or negative counts as 0.
    [[nodiscard]] static QString remaining(const std::optional<qint64>& seconds);
    // "4:05", "1:02:03"; negative counts as 0.
    [[nodiscard]] static QString clock(qint64 seconds);
    // Both times in the app's clock format, joined by " - ". `formatClock` is the app-wide
    // clock formatter (24-hour or 12-hour per the user's setting).
    [[nodiscard]] static QString slot(const QDateTime& start, const QDateTime& end,
                                      const std::function<QString(const QDateTime&)>& formatClock);
};

} // namespace tarvo
