#pragma once

// Booking a programme with the recorder. Every screen that books one (the guides, the live
// preview, the player) sends the same request: the recording marked adult as its channel is,
// the user's padding around it and a fresh booking id.

#include "state/cells/Cell.h"

#include <QDateTime>
#include <QString>

#include <qcorotask.h>

namespace tarvo::state {

struct RecordingOrder {
    QString title; // `bookingTitle` of channel and programme
    QString url;
    QString playlistId;
    QString channelId; // "" when the caller has none
    bool adult{false};
    QDateTime start; // local time, not earlier than now
    QDateTime end;
};

// Marks the recording adult (or not), then books it. True when the recorder took the booking;
// false when it refused or the container went meanwhile. Throws what the recorder throws.
[[nodiscard]] QCoro::Task<bool> bookRecording(Container& container, RecordingOrder order);

// "Recording scheduled: <programme> · <start> — <keep the PC on>", in the user's language.
[[nodiscard]] QString bookedNote(const QString& programmeTitle, const QDateTime& start);

} // namespace tarvo::state
