/*
 * Builds the records for playlists, library entries, devices, watch history, friends and shares
 * from JSON objects, and writes some of them back to JSON. Each fromJson picks a reader per field,
 * and that choice decides whether a blank or mistyped value becomes a default, none, or stays as
 * it came. Most bad input is absorbed this way, but LibraryEntry::tryFrom rejects an element
 * without an id and RemoteHistoryRow::fromJson can throw TypeFailure. Friend lists and the share
 * inbox hand each object of their lists to the element type's own fromJson.
 */
#include "data/api/TarvonetRecords.h"
#include "data/api/TarvonetFriendRecords.h"
#include "data/api/TarvonetReaders.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::tarvonet {

namespace {

// The test is made without trimming, so "" gives none but " " is kept as text.
std::optional<QString> nonEmptyText(const QJsonValue& value) {
    std::optional<QString> text = optionalText(value);
    if (text && text->isEmpty()) return std::nullopt;
    return text;
}

// The share records read optional texts without trimming: an empty text is no text.
std::optional<QString> shareText(const QJsonValue& value) { return nonEmptyText(value); }

// Applied when a friend's mine or nick is asked for, not when it is read, so the record keeps the
// text as received and equality compares that.
std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    QString t = text->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// Epoch seconds of a programme edge: a number, or text holding one; none for anything else and
// for 0 or less.
std::optional<QDateTime> programmeEdge(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    // Text that does not parse and numbers with a fraction come back as 0, so the check below
    // turns them into none too: 1700000000 is accepted, 1700000000.5 is not.
    const qint64 seconds = intOrParsed(value);
    if (seconds <= 0) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Text holding a JSON object is not unpacked here, unlike in asMap.
std::optional<QJsonObject> objectOrNone(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    return value.toObject();
}

} // namespace

// No playlist is refused: a missing id becomes an empty text. The fields read with str are trimmed
// and blank ones become none or the default, so a name of spaces gives "Playlist". The type is
// lower-cased, so "M3U" and "m3u" compare equal later.
Playlist Playlist::fromJson(const QJsonObject& o) {
    Playlist p;
    p.id = textOr(o.value(u"id"));
    p.name = str(o.value(u"name")).value_or(u"Playlist"_s);
    p.type = str(o.value(u"type")).value_or(u"xtream"_s).toLower();
    p.serverUrl = str(o.value(u"server_url"));
    p.username = str(o.value(u"username"));
    p.password = str(o.value(u"password"));
    p.m3uUrl = str(o.value(u"m3u_url"));
    p.epgUrl = str(o.value(u"epg_url"));
    p.deviceLocalId = str(o.value(u"device_local_id"));
    return p;
}

std::optional<LibraryEntry> LibraryEntry::tryFrom(const QJsonValue& element) {
    if (!element.isObject()) return std::nullopt;
    const QJsonObject o = element.toObject();
    LibraryEntry e;
    // textOf gives an empty text for a missing or null id, so the one check below covers those and
    // "". A numeric id 7 becomes "7".
    e.id = textOf(o.value(u"id"));
    if (e.id.isEmpty()) return std::nullopt;
    e.name = textOr(o.value(u"name"));
    e.type = textOr(o.value(u"type"));
    const QJsonValue enabled = o.value(u"enabled");
    // An entry without the flag counts as enabled, but a flag that is present must say so. The
    // number 1 passes as the text "1". The match is exact, without trimming or lower-casing, so
    // "yes" and "TRUE" disable the entry although asBool would accept them.
    if (enabled.isUndefined() || enabled.isNull()) {
        e.enabled = true;
    } else if (enabled.isBool()) {
        e.enabled = enabled.toBool();
    } else {
        const QString text = textOf(enabled);
        e.enabled = text == QLatin1String("1") || text == QLatin1String("true");
    }
    return e;
}

LinkedDevice LinkedDevice::fromJson(const QJsonObject& o) {
    LinkedDevice d;
    d.deviceId = textOr(o.value(u"device_id"));
    // The default replaces a missing or null name; an empty name stays empty.
    d.name = textOr(o.value(u"name"), u"Device"_s);
    d.nowWatching = optionalText(o.value(u"now_watching"));
    d.watchingSince = optionalText(o.value(u"watching_since"));
    d.nowRecording = optionalText(o.value(u"now_recording"));
    d.recordingSince = optionalText(o.value(u"recording_since"));
    d.lineKey = optionalText(o.value(u"line_key"));
    d.lineScope = optionalText(o.value(u"line_scope"));
    d.recordingLineKey = optionalText(o.value(u"recording_line_key"));
    const QJsonValue live = o.value(u"live");
    // Off unless clearly on: true and the number 1 count, the texts "1" and "true" do not.
    d.live = exactlyTrue(live) || (live.isDouble() && live.toDouble() == 1);
    const QJsonValue direct = o.value(u"direct");
    // The reverse of live: on unless the value is JSON false. Missing, null, 0 and "false" all
    // leave it on.
    d.direct = !(direct.isBool() && !direct.toBool());
    return d;
}

AccountDevice AccountDevice::fromJson(const QJsonObject& o) {
    AccountDevice d;
    d.deviceId = textOr(o.value(u"device_id"));
    d.name = textOr(o.value(u"name"), u"Device"_s);
    // Narrower than live in LinkedDevice: the number 1 does not count here.
    d.isSelf = exactlyTrue(o.value(u"is_self"));
    d.platform = optionalText(o.value(u"platform"));
    d.lastSeen = optionalText(o.value(u"last_seen_at"));
    d.nowWatching = optionalText(o.value(u"now_watching"));
    d.nowPlaylist = optionalText(o.value(u"now_playlist"));
    return d;
}

// The switch has no default, so a compiler that checks enum switches can point out a new error
// without a name. The return after it covers values outside the named ones.
QString linkErrorName(LinkError error) {
    switch (error) {
    case LinkError::invalidCode: return u"LinkError.invalidCode"_s;
    case LinkError::tooManyAttempts: return u"LinkError.tooManyAttempts"_s;
    case LinkError::sameDevice: return u"LinkError.sameDevice"_s;
    case LinkError::tooManyLinks: return u"LinkError.tooManyLinks"_s;
    case LinkError::network: return u"LinkError.network"_s;
    }
    return {};
}

// The message is for reading, as in "LinkFailure(LinkError.network)"; the error itself is kept
// beside it, so nothing has to parse the text.
LinkFailure::LinkFailure(LinkError error)
    : std::runtime_error(("LinkFailure(" + linkErrorName(error) + ")").toStdString()), m_error(error) {}

// The order of the tests settles conflicts. Status 429 wins over any text, and the named texts
// come before the 404 test, so a 404 with "same_device" gives sameDevice and a bare 404 gives
// invalidCode. Whatever is not recognised, such as a 500 with no text, ends as network.
LinkError linkErrorOf(int status, const QString& errorText) {
    if (status == 429 || errorText == QLatin1String("too_many_attempts")) return LinkError::tooManyAttempts;
    if (errorText == QLatin1String("same_device")) return LinkError::sameDevice;
    if (errorText == QLatin1String("too_many_links")) return LinkError::tooManyLinks;
    if (status == 404 || errorText == QLatin1String("invalid_code")) return LinkError::invalidCode;
    return LinkError::network;
}

RemoteHistoryRow RemoteHistoryRow::fromJson(const QJsonObject& o) {
    RemoteHistoryRow r;
    r.deviceName = str(o.value(u"device_name")).value_or(u"Another device"_s);
    r.contentType = textOr(o.value(u"content_type"));
    r.contentId = textOr(o.value(u"content_id"));
    r.seriesId = str(o.value(u"series_id"));
    r.categoryId = str(o.value(u"category_id"));
    r.playlistId = textOr(o.value(u"playlist_id"));
    // The three numbers are strict: a position of "30" as text throws TypeFailure and no row is
    // returned. Missing or null is accepted, giving 0 for the position and the watch time, while
    // the duration stays none so that unknown differs from zero.
    r.positionSecs = strictNumber(o, u"position_secs"_s).value_or(0);
    r.durationSecs = strictNumber(o, u"duration_secs"_s);
    r.watchedAt = strictNumber(o, u"watched_at"_s).value_or(0);
    r.isAdult = exactlyTrue(o.value(u"is_adult"));
    r.title = str(o.value(u"title"));
    r.imageUrl = str(o.value(u"image_url"));
    r.containerExt = str(o.value(u"container_ext"));
    r.year = str(o.value(u"year"));
    r.episodeLabel = str(o.value(u"episode_label"));
    return r;
}

// Optional fields without a value are left out of the object instead of being written as null.
QJsonObject HistoryPushRow::toJson() const {
    QJsonObject o;
    o.insert(u"profile_id"_s, profileId);
    o.insert(u"content_type"_s, contentType);
    o.insert(u"content_id"_s, contentId);
    if (seriesId) o.insert(u"series_id"_s, *seriesId);
    o.insert(u"playlist_id"_s, playlistId);
    if (categoryId) o.insert(u"category_id"_s, *categoryId);
    o.insert(u"position_secs"_s, positionSecs);
    if (durationSecs) o.insert(u"duration_secs"_s, *durationSecs);
    // Held in milliseconds but sent in seconds: 1700000000000 goes out as 1700000000.
    o.insert(u"watched_at"_s, watchedAtMs / 1000);
    o.insert(u"completed"_s, completed);
    o.insert(u"is_adult"_s, isAdult);
    if (title) o.insert(u"title"_s, *title);
    if (imageUrl) o.insert(u"image_url"_s, *imageUrl);
    if (containerExt) o.insert(u"container_ext"_s, *containerExt);
    if (year) o.insert(u"year"_s, *year);
    if (episodeLabel) o.insert(u"episode_label"_s, *episodeLabel);
    return o;
}

// The lines may come as a list or as one comma-separated text, and both end in the same trimming
// loop: "a, ,b" gives "a" and "b". List elements are not split at commas. Order and duplicates are
// kept. The stop flag is read separately, so it can be set with no lines at all.
RecordingOrders parseRecordingStopOrder(const QJsonObject& answer) {
    RecordingOrders orders;
    const QJsonValue lines = answer.value(u"lines");
    QStringList pieces;
    if (lines.isArray()) {
        for (const QJsonValue& element : lines.toArray()) pieces.append(textOf(element));
    } else if (lines.isString()) {
        pieces = lines.toString().split(QLatin1Char(','));
    }
    for (const QString& piece : pieces) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) orders.lines.append(trimmed);
    }
    orders.stop = exactlyTrue(answer.value(u"stop"));
    return orders;
}

QString Friend::displayName() const {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? u"TarvoTV user"_s : trimmed;
}

std::optional<QString> Friend::myAlias() const { return trimmedOrNone(mine); }

std::optional<QString> Friend::myNickname() const { return trimmedOrNone(nick); }

Friend Friend::fromJson(const QJsonObject& o) {
    // The values are matched to the fields by position, so this order must follow the declaration
    // of Friend. Name and code are both QString, and swapping them would still compile.
    return Friend{textOr(o.value(u"name")), textOr(o.value(u"code")), nonEmptyText(o.value(u"mine")),
                  nonEmptyText(o.value(u"nick"))};
}

// The three lists are read independently: a missing one is empty, and a friend named in two of
// them appears in both.
FriendList FriendList::fromJson(const QJsonObject& answer) {
    FriendList list;
    for (const QJsonObject& o : listOfObjects(answer.value(u"friends"))) list.friends.append(Friend::fromJson(o));
    for (const QJsonObject& o : listOfObjects(answer.value(u"incoming"))) list.incoming.append(Friend::fromJson(o));
    for (const QJsonObject& o : listOfObjects(answer.value(u"outgoing"))) list.outgoing.append(Friend::fromJson(o));
    return list;
}

FriendLookup FriendLookup::fromJson(const QJsonObject& answer) {
    FriendLookup lookup;
    lookup.found = exactlyTrue(answer.value(u"found"));
    lookup.name = textOr(answer.value(u"name"));
    const QString status = textOr(answer.value(u"status"));
    // The assignment overwrites the member's default, and textOr would let an empty status
    // through, so "none" is put back here for missing and empty alike.
    lookup.status = status.isEmpty() ? u"none"_s : status;
    return lookup;
}

FriendProfile FriendProfile::fromJson(const QJsonObject& answer) {
    return FriendProfile{textOr(answer.value(u"name")), textOr(answer.value(u"code"))};
}

SharedItem SharedItem::fromJson(const QJsonObject& o) {
    SharedItem s;
    s.id = intOrParsed(o.value(u"id"));
    s.kind = textOr(o.value(u"kind"));
    s.refId = nonEmptyText(o.value(u"ref_id"));
    s.title = textOr(o.value(u"title"));
    s.logo = shareText(o.value(u"logo"));
    // An extra that is not a JSON object becomes none, and programme() then gives none as well.
    s.extra = objectOrNone(o.value(u"extra"));
    s.note = shareText(o.value(u"note"));
    s.seen = exactlyTrue(o.value(u"seen"));
    s.ts = intOrParsed(o.value(u"ts"));
    const QString from = textOr(o.value(u"from_name"));
    // Replaces an empty name too, which a fallback passed to textOr would not. A name of spaces is
    // kept.
    s.fromName = from.isEmpty() ? u"A friend"_s : from;
    s.fromCode = textOr(o.value(u"from_code"));
    return s;
}

// The keys must stay those fromJson reads. Absent optionals are omitted and read back as none. An
// optional holding an empty text would also come back as none, but fromJson never produces one for
// refId, logo or note.
QJsonObject SharedItem::toJson() const {
    QJsonObject o;
    o.insert(u"id"_s, id);
    o.insert(u"kind"_s, kind);
    if (refId) o.insert(u"ref_id"_s, *refId);
    o.insert(u"title"_s, title);
    if (logo) o.insert(u"logo"_s, *logo);
    if (extra) o.insert(u"extra"_s, *extra);
    if (note) o.insert(u"note"_s, *note);
    o.insert(u"seen"_s, seen);
    o.insert(u"ts"_s, ts);
    o.insert(u"from_name"_s, fromName);
    o.insert(u"from_code"_s, fromCode);
    return o;
}

// The unseen count is stored as it is, not recounted from the shares, so it survives the cache
// even when it differs from the items' seen flags.
QJsonObject ShareInbox::toJson() const {
    QJsonArray list;
    for (const SharedItem& share : shares) list.append(share.toJson());
    return QJsonObject{{u"shares"_s, list}, {u"unseen"_s, unseen}};
}

std::optional<SharedProgramme> SharedProgramme::fromExtra(const std::optional<QJsonObject>& extra) {
    if (!extra) return std::nullopt;
    const QString title = textOr(extra->value(u"progTitle")).trimmed();
    const std::optional<QDateTime> start = programmeEdge(extra->value(u"progStart"));
    const std::optional<QDateTime> end = programmeEdge(extra->value(u"progEnd"));
    // Equal times are refused as well, so a programme built here has a length above zero, which
    // progress divides by.
    if (title.isEmpty() || !start || !end || *end <= *start) return std::nullopt;
    return SharedProgramme{title, *start, *end};
}

// The end itself still counts as running. With start 1000 and end 4600, now 400 gives the full
// 3600, now 2800 gives 1800, now 4600 gives 0 and now 4601 gives none.
std::optional<qint64> SharedProgramme::timeLeft(const QDateTime& now) const {
    if (hasEnded(now)) return std::nullopt;
    return std::max(now, start).secsTo(end);
}

// With start 1000 and end 4600, now 2800 gives 1800 / 3600 = 0.5. After the end the clamp holds
// the result at 1.0, where timeLeft gives none.
std::optional<double> SharedProgramme::progress(const QDateTime& now) const {
    if (!hasStarted(now)) return std::nullopt;
    const qint64 total = start.secsTo(end);
    // The fields are public, so a record not built by fromExtra may have no length; this keeps the
    // division from a zero or negative total.
    if (total <= 0) return std::nullopt;
    return std::clamp(static_cast<double>(start.secsTo(now)) / static_cast<double>(total), 0.0, 1.0);
}

ShareInbox ShareInbox::fromJson(const QJsonObject& answer) {
    ShareInbox inbox;
    for (const QJsonObject& o : listOfObjects(answer.value(u"shares"))) inbox.shares.append(SharedItem::fromJson(o));
    inbox.unseen = intOrParsed(answer.value(u"unseen"));
    return inbox;
}

SentShare SentShare::fromJson(const QJsonObject& o) {
    SentShare s;
    s.id = intOrParsed(o.value(u"id"));
    s.kind = textOr(o.value(u"kind"));
    s.refId = nonEmptyText(o.value(u"ref_id"));
    s.title = textOr(o.value(u"title"));
    s.logo = shareText(o.value(u"logo"));
    s.extra = objectOrNone(o.value(u"extra"));
    s.ts = intOrParsed(o.value(u"ts"));
    const QString to = textOr(o.value(u"to_name"));
    s.toName = to.isEmpty() ? u"A friend"_s : to;
    const QJsonValue seen = o.value(u"seen");
    // Wider than SharedItem, which takes true alone: the number 1 counts here too, though the text
    // "1" does not.
    s.seen = exactlyTrue(seen) || (seen.isDouble() && seen.toDouble() == 1);
    const QJsonValue seenTs = o.value(u"seen_ts");
    // Presence is tested first because intOrParsed gives 0 for a missing value, which would hide
    // the difference between no time and a time of 0. A value that is present but unreadable is
    // stored as 0.
    if (!seenTs.isUndefined() && !seenTs.isNull()) s.seenTs = intOrParsed(seenTs);
    return s;
}

} // namespace tarvo::tarvonet
