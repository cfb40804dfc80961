/*
 * Builds booking titles and recognises them again, so both functions must use the same separator.
 */
#include "state/recordings/BookingMatch.h"

#include <algorithm>

namespace tarvo::state {

QString bookingTitle(const QString& channelName, const QString& programmeTitle) {
    return channelName + QStringLiteral(" \u2014 ") + programmeTitle;
}

bool isBookingFor(const BookingFacts& booking, const QDateTime& programmeStart, const QString& channelName,
                  const QString& playlistId, int padBeforeMinutes) {
    const bool titled = booking.title == channelName ||
                        booking.title.startsWith(channelName + QStringLiteral(" \u2014 "));
    if (!titled) return false;
    const QString mine = booking.playlistId.trimmed();
    const QString theirs = playlistId.trimmed();
    if (!mine.isEmpty() && !theirs.isEmpty() && mine != theirs) return false;
    const int pad = std::clamp(padBeforeMinutes, 0, 60);
    // Both ends are exclusive. With a programme at 20:00 and 5 minutes of padding, the booking
    // must start after 19:54 and before 20:01.
    return booking.start > programmeStart.addSecs(-qint64(pad + 1) * 60) && booking.start < programmeStart.addSecs(60);
}

} // namespace tarvo::state
