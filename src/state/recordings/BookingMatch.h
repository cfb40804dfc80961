#pragma once

// Which scheduled booking belongs to a programme. The guide screens and the live tab's preview
// pane both book and cancel programmes, so they share this one rule.

#include <QDateTime>
#include <QString>

namespace tarvo::state {

// The title a booking of the programme carries: channel name, " — ", programme title.
[[nodiscard]] QString bookingTitle(const QString& channelName, const QString& programmeTitle);
// A booking belongs to a programme when its title is the channel's (or starts with it and
// " — "), the playlists agree when both are given, and its start lies within the lead-in before
// the programme start (plus one minute) and 60 s after it.
struct BookingFacts {
    QString title;
    QDateTime start; // already moved earlier by the lead-in
    QString playlistId;
};
[[nodiscard]] bool isBookingFor(const BookingFacts& booking, const QDateTime& programmeStart,
                                const QString& channelName, const QString& playlistId, int padBeforeMinutes = 0);

} // namespace tarvo::state
