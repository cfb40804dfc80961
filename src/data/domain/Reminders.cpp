/*
 * Builds reminder ids and slot keys from a channel and a start time, and reads the playlist back
 * out of a stored id. Ids carry the start in milliseconds while rows and slot keys hold seconds,
 * so the two must not be compared directly. The two prefixes decide how an id is read, in the
 * filters as well as in the playlist lookup.
 */
#include "data/domain/Reminders.h"

namespace tarvo {

namespace {
// The prefixes differ at the fourth character, so a scoped id never passes the legacy test.
const QString kScopedPrefix = QStringLiteral("remp:");
const QString kLegacyPrefix = QStringLiteral("rem:");
} // namespace

qint64 reminderStartMs(const QDateTime& start) { return start.toMSecsSinceEpoch(); }

qint64 reminderStartSeconds(const QDateTime& start) { return reminderStartMs(start) / 1000; }

QString scopedReminderId(const QString& playlistId, const QDateTime& start, const QString& channelId) {
    return kScopedPrefix + playlistId + u':' + channelId + u':' + QString::number(reminderStartMs(start));
}

QString legacyReminderId(const QString& channelId, const QDateTime& start) {
    return kLegacyPrefix + channelId + u':' + QString::number(reminderStartMs(start));
}

// A playlist id that is present but empty still gives a scoped id, "remp::" and the rest, which
// reminderCountsFor accepts for whichever playlist is asked about.
QString reminderIdFor(const std::optional<QString>& playlistId, const QDateTime& start, const QString& channelId) {
    return playlistId ? scopedReminderId(*playlistId, start, channelId) : legacyReminderId(channelId, start);
}

QString reminderSlotKey(const QString& channelId, const QDateTime& start) {
    return channelId + u':' + QString::number(reminderStartSeconds(start));
}

bool reminderCountsFor(const QString& reminderId, const std::optional<QString>& playlistId) {
    if (!playlistId) return false;
    // The closing colon keeps playlist "p1" from claiming the ids of "p12".
    return reminderId.startsWith(kScopedPrefix + *playlistId + u':') || reminderId.startsWith(kScopedPrefix + u':') ||
           reminderId.startsWith(kLegacyPrefix);
}

QStringList reminderIdsFor(const std::vector<db::Reminder>& rows, const QString& profileId, const QString& channelId,
                           const QDateTime& start, const std::optional<QString>& playlistId) {
    const qint64 seconds = reminderStartSeconds(start);
    QStringList ids;
    for (const db::Reminder& row : rows)
        if (row.profileId == profileId && row.channelId == channelId && row.startTime == seconds &&
            reminderCountsFor(row.id, playlistId))
            ids << row.id;
    return ids;
}

std::optional<QString> reminderPlaylistOf(const db::Reminder& row, const std::optional<QString>& activePlaylistId,
                                          const QSet<QString>& knownPlaylistIds) {
    if (!row.id.startsWith(kScopedPrefix)) return activePlaylistId;
    // Searching from the end for the row's own channel lets a playlist id contain colons:
    // "remp:p:1:c7:1000" with channel "c7" leaves "p:1:c7:1000", cut at index 3 to "p:1".
    const QString rest = row.id.mid(kScopedPrefix.size());
    // The channel and the start follow the playlist; the channel is known from the row.
    qsizetype end = rest.lastIndexOf(u':' + row.channelId + u':');
    // When the id does not hold the row's channel, the playlist is taken to end at the first
    // colon.
    if (end < 0) end = rest.indexOf(u':');
    const QString playlistId = rest.left(end);
    if (playlistId.isEmpty()) return activePlaylistId;
    if (!knownPlaylistIds.contains(playlistId)) return std::nullopt;
    return playlistId;
}

QSet<QString> reminderSlotKeys(const std::vector<db::Reminder>& rows, const std::optional<QString>& playlistId,
                               const QString& profileId) {
    QSet<QString> keys;
    for (const db::Reminder& row : rows) {
        if (row.profileId != profileId || !reminderCountsFor(row.id, playlistId)) continue;
        // Must give the same text as reminderSlotKey; startTime is already in seconds, so it is
        // not divided again.
        keys.insert(row.channelId + u':' + QString::number(row.startTime));
    }
    return keys;
}

QString reminderProfile(const std::optional<QString>& currentProfileId) {
    if (!currentProfileId || currentProfileId->isEmpty()) return QString::fromLatin1(kDefaultReminderProfile);
    return *currentProfileId;
}

} // namespace tarvo
