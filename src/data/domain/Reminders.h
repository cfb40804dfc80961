#pragma once

// What marks a reminded programme: the reminder's id (scoped to a playlist, or the legacy form
// without one), the slot key a guide compares programmes with, and which stored reminders count
// for the active playlist. Pure functions.

#include "data/database/Tables.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvo {

// The profile reminders are read and written under when none is current.
inline constexpr auto kDefaultReminderProfile = "default";

// The programme start as the id writes it: epoch milliseconds, floored.
[[nodiscard]] qint64 reminderStartMs(const QDateTime& start);
// "remp:" + playlist + ":" + channel + ":" + start in epoch milliseconds.
[[nodiscard]] QString scopedReminderId(const QString& playlistId, const QDateTime& start, const QString& channelId);
// "rem:" + channel + ":" + start in epoch milliseconds; written only while no playlist is active.
[[nodiscard]] QString legacyReminderId(const QString& channelId, const QDateTime& start);
// The id a new reminder gets: scoped for the active playlist, legacy without one.
[[nodiscard]] QString reminderIdFor(const std::optional<QString>& playlistId, const QDateTime& start,
                                    const QString& channelId);
// Channel + ":" + start in epoch seconds (the milliseconds divided by 1,000, truncated).
[[nodiscard]] QString reminderSlotKey(const QString& channelId, const QDateTime& start);
// The start a stored row keeps: epoch seconds, truncated like the slot key.
[[nodiscard]] qint64 reminderStartSeconds(const QDateTime& start);

// A reminder counts for the playlist when it is that playlist's own, a scoped one written without
// a playlist, or a legacy one (as reminderPlaylistOf lists them); none counts without a playlist.
[[nodiscard]] bool reminderCountsFor(const QString& reminderId, const std::optional<QString>& playlistId);

// Whether a programme's reminder is set, the one test every screen asks: the ids of the profile's
// stored reminders for the channel and start (in seconds, as stored) that count for the playlist
// (the channel's own, else the active one). Empty when it is not set.
[[nodiscard]] QStringList reminderIdsFor(const std::vector<db::Reminder>& rows, const QString& profileId,
                                         const QString& channelId, const QDateTime& start,
                                         const std::optional<QString>& playlistId);

// The playlist a stored reminder is listed, fired and consumed under: the one its scoped id names
// (whichever playlist is active) while that playlist exists, else the active one; none for a
// reminder of a playlist that is gone, and for a legacy one while no playlist is active.
[[nodiscard]] std::optional<QString> reminderPlaylistOf(const db::Reminder& row,
                                                        const std::optional<QString>& activePlaylistId,
                                                        const QSet<QString>& knownPlaylistIds);

// The slot keys of the profile's reminders that count for the playlist, due ones included.
[[nodiscard]] QSet<QString> reminderSlotKeys(const std::vector<db::Reminder>& rows,
                                             const std::optional<QString>& playlistId, const QString& profileId);

// The current profile id, or "default" when it is missing or empty.
[[nodiscard]] QString reminderProfile(const std::optional<QString>& currentProfileId);

} // namespace tarvo
