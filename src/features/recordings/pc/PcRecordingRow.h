#pragma once

// One row of the recorder's schedule: a window of a stream to record.
//
// A provider's stream address carries the login (user and password in its path), and the
// schedule lives in the plain preferences file. So a row that names its playlist and the
// channel's stream id keeps no address on disk: its address is built again from the playlist's
// login when the recording starts (`PcStreamAddressBuilder`). Only a row without those ids keeps
// its address as given.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::recordings {

struct PcRecordingRow {
    qint64 id{0};         // epoch seconds at creation, or the next free id
    QString title;        // also the base of the file names
    QString url;          // the stream to record; "" in a row read back when its ids rebuild it
    qint64 startAtMs{0};  // window start, epoch ms
    qint64 durationMs{0}; // window length
    QString channelId;    // the channel's stream id, "" when none
    QString playlistId;   // the playlist whose line the recording uses, "" when none

    [[nodiscard]] qint64 endAtMs() const { return startAtMs + durationMs; }
    // Whether the address can be built again from the playlist and the stream id.
    [[nodiscard]] bool addressFromIds() const { return !playlistId.isEmpty() && !channelId.isEmpty(); }
    // The address as stored: "" when the ids rebuild it.
    [[nodiscard]] QString storedUrl() const { return addressFromIds() ? QString() : url; }

    // None unless `value` is an object whose "id", "startAtMs" and "durationMs" are numbers
    // (fractions dropped) and whose "url" is text; a missing or null "title" reads "Recording",
    // a missing or null "channelId" or "playlistId" reads "". A "title", "channelId" or
    // "playlistId" of another type makes the row unreadable.
    [[nodiscard]] static std::optional<PcRecordingRow> fromJson(const QJsonValue& value);
    // The stored form: the seven members in the stored order (texts escaped as JSON).
    [[nodiscard]] QString toJsonText() const;
    // The seven members for the app (with the address this run knows); never stored.
    [[nodiscard]] QJsonObject toMap() const;
    // Equal as stored: an address the ids rebuild is not part of what the row is.
    [[nodiscard]] bool sameAs(const PcRecordingRow& other) const;
};

// Builds a row's stream address from its playlist's login when the recording starts: (playlist
// id, stream id) in, the address out, none when the playlist or its login is gone.
using PcStreamAddressBuilder =
    std::function<QCoro::Task<std::optional<QString>>(QString playlistId, QString channelId)>;

// The address to record a row from: its own when it has one, else the builder's. None when
// neither gives one (or the builder fails).
QCoro::Task<std::optional<QString>> pcStreamAddressFor(PcRecordingRow row, PcStreamAddressBuilder builder);

} // namespace tarvo::recordings
