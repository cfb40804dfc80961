#pragma once

// The rows a guide host hands to the guide overlay: one channel with the programme on now, and
// one programme of the focused channel's day with its timing, marks and chips.

#include "data/models/EpgProgramme.h"
#include "data/playback/Playable.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tarvo::ui {

// {title, contentId, logo, nowTitle, progress (-1 none), recording}; the programme on now is
// taken from `schedule` when given.
[[nodiscard]] QVariantMap guideChannelRow(const playback::Playable& channel,
                                          const std::optional<QList<EpgProgramme>>& schedule, const QDateTime& now,
                                          bool recording);

struct GuideProgrammeRowFacts {
    QString channelId;           // the stream id the reminder slots are keyed by
    QSet<QString> reminderSlots; // booked reminders (reminderSlotKey)
    bool booked{false};          // a recording of the programme is booked
    bool recordingNow{false};    // the channel is being recorded
    bool recordingOffered{false};
    // A reminded programme's first chip cancels the reminder (else it still reads "Remind").
    bool reminderCancel{false};
};

// {time, title, description, timing, booked, reminded, chips}; only a future programme counts as
// reminded.
[[nodiscard]] QVariantMap guideProgrammeRow(const EpgProgramme& programme, const QDateTime& now,
                                            const GuideProgrammeRowFacts& facts);

} // namespace tarvo::ui
