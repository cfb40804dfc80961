#pragma once

// What the maker's service answers, as plain records. Each is read from one answer with the
// readers of TarvonetReaders.h; the defaults are those a missing or blank field takes.

#include "data/repositories/ServiceSeams.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace tarvo::tarvonet {

// This device towards the service: the id and the key the service issued (empty: not registered).
struct LinkInfo {
    QString deviceId;
    QString deviceKey;
    [[nodiscard]] bool registered() const { return !deviceKey.isEmpty(); }
    friend bool operator==(const LinkInfo&, const LinkInfo&) = default;
};

struct RegisterResponse {
    QString deviceKey;
    friend bool operator==(const RegisterResponse&, const RegisterResponse&) = default;
};

struct Playlist {
    QString id;
    QString name{QStringLiteral("Playlist")};
    QString type{QStringLiteral("xtream")};
    std::optional<QString> serverUrl;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> m3uUrl;
    std::optional<QString> epgUrl;
    std::optional<QString> deviceLocalId;
    [[nodiscard]] static Playlist fromJson(const QJsonObject& o);
    friend bool operator==(const Playlist&, const Playlist&) = default;
};

struct LibraryEntry {
    QString id;
    QString name;
    QString type;
    bool enabled{true};
    // None for an element that is not an object or whose "id" is empty.
    [[nodiscard]] static std::optional<LibraryEntry> tryFrom(const QJsonValue& element);
    friend bool operator==(const LibraryEntry&, const LibraryEntry&) = default;
};

struct SyncResponse {
    bool linked{false};
    // How many devices the account may link, when the service says.
    std::optional<qint64> deviceLimit;
    QList<Playlist> playlists;
    QList<LibraryEntry> accountPlaylists;
};

struct PinCheck {
    bool ok{true};
    bool isProtected{false};
    friend bool operator==(const PinCheck&, const PinCheck&) = default;
};

struct LinkedDevice {
    QString deviceId;
    QString name{QStringLiteral("Device")};
    std::optional<QString> nowWatching;
    std::optional<QString> watchingSince;
    std::optional<QString> nowRecording;
    std::optional<QString> recordingSince;
    std::optional<QString> lineKey;
    std::optional<QString> lineScope;
    std::optional<QString> recordingLineKey;
    bool live{false};
    bool direct{true};
    [[nodiscard]] static LinkedDevice fromJson(const QJsonObject& o);
    friend bool operator==(const LinkedDevice&, const LinkedDevice&) = default;
};

struct AccountDevice {
    QString deviceId;
    QString name{QStringLiteral("Device")};
    bool isSelf{false};
    std::optional<QString> platform;
    std::optional<QString> lastSeen;
    std::optional<QString> nowWatching;
    std::optional<QString> nowPlaylist;
    [[nodiscard]] static AccountDevice fromJson(const QJsonObject& o);
    friend bool operator==(const AccountDevice&, const AccountDevice&) = default;
};

struct LinkCode {
    QString code;
    QString pin;
    friend bool operator==(const LinkCode&, const LinkCode&) = default;
};

// The reasons a device-link claim is refused, in this order.
enum class LinkError { invalidCode, tooManyAttempts, sameDevice, tooManyLinks, network };
[[nodiscard]] QString linkErrorName(LinkError error); // "LinkError.invalidCode"…

class LinkFailure : public std::runtime_error {
public:
    explicit LinkFailure(LinkError error);
    [[nodiscard]] LinkError error() const { return m_error; }

private:
    LinkError m_error;
};

// The reason of a refused claim, from the failed answer's status and its "error" text.
[[nodiscard]] LinkError linkErrorOf(int status, const QString& errorText);

struct PlaylistStyle {
    std::optional<qint64> colour;
    std::optional<qint64> icon;
    std::optional<QString> name;
    friend bool operator==(const PlaylistStyle&, const PlaylistStyle&) = default;
};

struct RemoteSyncState {
    QHash<QString, QString> canonicalPlaylistIds;
    QHash<QString, PlaylistStyle> playlistStyles;
    QList<QJsonObject> favourites;
    QList<QJsonObject> groups;
    QList<QJsonObject> groupMembers;
    QList<QJsonObject> hidden;
    QList<QJsonObject> orders;
};

struct DeletionPage {
    qint64 cursor{0};
    QList<QJsonObject> deletions;
};

struct RemoteHistoryRow {
    QString deviceName{QStringLiteral("Another device")};
    QString contentType;
    QString contentId;
    std::optional<QString> seriesId;
    std::optional<QString> categoryId;
    QString playlistId;
    qint64 positionSecs{0};
    std::optional<qint64> durationSecs;
    qint64 watchedAt{0};
    bool isAdult{false};
    std::optional<QString> title;
    std::optional<QString> imageUrl;
    std::optional<QString> containerExt;
    std::optional<QString> year;
    std::optional<QString> episodeLabel;
    // Throws TypeFailure when a number field holds something else.
    [[nodiscard]] static RemoteHistoryRow fromJson(const QJsonObject& o);
    friend bool operator==(const RemoteHistoryRow&, const RemoteHistoryRow&) = default;
};

// One local history row as the push sends it.
struct HistoryPushRow {
    QString profileId;
    QString contentType;
    QString contentId;
    std::optional<QString> seriesId;
    QString playlistId;
    std::optional<QString> categoryId;
    qint64 positionSecs{0};
    std::optional<qint64> durationSecs;
    qint64 watchedAtMs{0};
    bool completed{false};
    bool isAdult{false};
    std::optional<QString> title;
    std::optional<QString> imageUrl;
    std::optional<QString> containerExt;
    std::optional<QString> year;
    std::optional<QString> episodeLabel;
    [[nodiscard]] QJsonObject toJson() const;
};

struct LineBusy {
    bool busy{false};
    std::optional<QString> recording;
    std::optional<QString> watcher;
    friend bool operator==(const LineBusy&, const LineBusy&) = default;
};

struct SwitchRequest {
    bool free{true};
    qint64 requestId{0};
    QString targetName;
    friend bool operator==(const SwitchRequest&, const SwitchRequest&) = default;
};

struct RecordingOrders {
    QStringList lines;
    bool stop{false};
    friend bool operator==(const RecordingOrders&, const RecordingOrders&) = default;
};
// "lines" as a list (null elements as empty text) or a comma-separated text, trimmed, empty
// pieces dropped; "stop" only for the value true.
[[nodiscard]] RecordingOrders parseRecordingStopOrder(const QJsonObject& answer);

// One presence report as it goes on the wire; what the client adds of its own (the identity, the
// device facts) is filled in by its caller too, so the report is the whole request.
struct HeartbeatReport {
    int appBuild{0};
    // Given (even empty) while something is watched: the stall figures go only with it.
    std::optional<QString> watching;
    QString recording;
    QString playlist;
    QString lineKey;
    QString lineScope;
    QString recordingLineKey;
    QStringList recordingLineKeys;
    qint64 playlistExpires{0};
    QString screen;
    QString connection;
    std::optional<qint64> downKbps;
    std::optional<qint64> rttMs;
    QString playlistHealth;
    QString probeError;
    QString lastDeliveryError;
    std::optional<qint64> stalls;
    std::optional<qint64> stalledMs;
    QString make;
    QString model;
    QString android;
    int sdk{0};
    int ramMb{0};
    std::optional<qint64> freeMb;
};

// The heartbeat's answer, and whether it came over TLS from the service's own address: only
// then may its instructions (close the app, a new name, beta features, a speed test) be obeyed.
struct HeartbeatAnswer {
    QJsonObject answer;
    bool trusted{false};
};

// One channel of a logo request.
struct ChannelLogoRequest {
    std::optional<QString> epgId;
    QString key;
    QString name;
};

// One channel of a pooled-guide request.
struct PooledChannel {
    QString sid;
    QString epgId; // empty when none
    QString name;
};

} // namespace tarvo::tarvonet
