#pragma once

// What the full-screen player reports while it plays: watch progress, the presence record, the
// trending report, per-stream health, provider placeholders and the line-busy check. Each service
// that is not built yet is a do-nothing default; the app runner overrides the cell with the real
// ones and tests with fakes.

#include "data/sources/StreamProbe.h"
#include "state/cells/Cell.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tarvo::state {

// One progress row of the watch history.
struct HistoryWrite {
    QString contentId;
    QString contentType; // "channel", "movie" or "episode"
    QString playlistId;
    qint64 positionSeconds{0};
    std::optional<qint64> durationSeconds;
    std::optional<QString> seriesId;
    bool isAdult{false};
    QString title;
    std::optional<QString> imageUrl;
    std::optional<QString> containerExt;
    std::optional<QString> year;
    std::optional<QString> categoryId;
    std::optional<QString> episodeLabel;
    friend bool operator==(const HistoryWrite&, const HistoryWrite&) = default;
};

// What this device is playing, for the other devices of the account.
struct NowWatching {
    QString title;
    qint64 sinceMs{0};
    std::optional<QString> playlistId;
    friend bool operator==(const NowWatching&, const NowWatching&) = default;
};

// What this device plays now, as the player last stamped it; none while nothing plays.
extern const StateProvider<std::optional<NowWatching>> nowWatchingProvider;

// Another device holds the provider line.
struct LineBusy {
    QString watcher;   // the other device's name, may be empty
    QString recording; // the recording text when a recording holds it, may be empty
};

class PlayerServices {
public:
    virtual ~PlayerServices() = default;
    // True when the row was written.
    virtual QCoro::Task<bool> recordProgress(HistoryWrite write);
    // Pushes the watch history to the account's other devices.
    virtual void pushHistory(bool force) { (void)force; }
    virtual void setNowWatching(std::optional<NowWatching> presence) { (void)presence; }
    virtual void reportTrendingPlay(QString title) { (void)title; }
    // `key` is "kind|playlist|content" (streamHealthKey); `kind` is "unsupported", "timeout", "froze" or "dead".
    virtual void recordHealthFailure(QString key, QString kind) {
        (void)key;
        (void)kind;
    }
    virtual void recordHealthSuccess(QString key) { (void)key; }
    // The provider served a placeholder clip instead of the title.
    virtual void recordProviderStub(QString contentId, QString playlistId) {
        (void)contentId;
        (void)playlistId;
    }
    // Another device took the line, or none; failures answer none.
    virtual QCoro::Task<std::optional<LineBusy>> lineBusy(QString playlistId, bool recovering);
    // Asks the device holding the line to free it; failures are the caller's to ignore.
    virtual QCoro::Task<> switchRequest();
    // Asks the account's other devices to stop their recordings; how many were ordered (0 on error).
    virtual QCoro::Task<int> stopOtherRecordings();
    // True once no recording holds the playlist's line any more; false on time-out or error.
    virtual QCoro::Task<bool> waitForRecordersToStop(QString playlistId);
    // Whether this device reaches the stream's server at all; unknown until the app's probe is in.
    virtual QCoro::Task<DeliveryVerdict> probeDelivery(QString address);
};

[[nodiscard]] PlayerServices* noPlayerServices();

extern const Provider<PlayerServices*> playerServicesProvider;

} // namespace tarvo::state
