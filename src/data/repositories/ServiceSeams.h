#pragma once

// What the per-profile repositories need from the maker's service side. The account service
// implements these; until it is wired in, a repository given none simply skips the step.

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tarvo {

// The queue of deletions that the next cross-device sync pass sends.
class PendingDeletionQueue {
public:
    virtual ~PendingDeletionQueue() = default;
    // Never fails (the queue logs and swallows its own errors).
    virtual void add(const QString& contentId, const QString& contentType, const QString& kind,
                     const QString& playlistId, const std::optional<QString>& groupKey = std::nullopt) = 0;
};

// Removal of items from the household's synchronised data.
class HouseholdSyncRemover {
public:
    virtual ~HouseholdSyncRemover() = default;
    // Number the service removed, or none when nothing could be sent. Never throws.
    virtual QCoro::Task<std::optional<int>> syncRemove(QString kind, QJsonArray items) = 0;
};

// A canonical channel logo from the maker's service.
struct ChannelLogo {
    QString u;     // the logo address, never empty
    bool d{false}; // drawn on a light plate (the service's "d" equal to 1)
    friend bool operator==(const ChannelLogo&, const ChannelLogo&) = default;
};

// One channel asked about: its guide id (or none), its name key and the name as the caller gave it.
struct ChannelLogoQuery {
    std::optional<QString> guideId;
    QString nameKey;
    QString name;
};

// The service's logo lookup.
class ChannelLogoService {
public:
    static constexpr int kMaxPerRequest = 400;
    virtual ~ChannelLogoService() = default;
    // The logos found, by name key (names without a logo are simply absent); none when the
    // request failed, so the caller can tell "no logo" from "not answered". Never throws.
    virtual QCoro::Task<std::optional<QHash<QString, ChannelLogo>>> channelLogos(QList<ChannelLogoQuery> channels) = 0;
};

// The service's view of this device's playlist subscription.
struct ServicePlaylistStatus {
    std::optional<QDateTime> expires;
    QString status{QStringLiteral("unknown")};
    friend bool operator==(const ServicePlaylistStatus&, const ServicePlaylistStatus&) = default;
};

class PlaylistStatusService {
public:
    virtual ~PlaylistStatusService() = default;
    // The neutral status (no date, "unknown") without a device key or on any failure. Never throws.
    virtual QCoro::Task<ServicePlaylistStatus> playlistStatus(bool force = false) = 0;
};

} // namespace tarvo
