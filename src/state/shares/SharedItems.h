#pragma once

// Shares received from friends as the inbox and the bell read them, and what the inbox does with
// one: open it, find it in the user's playlists, delete it. The friends subsystem, which talks to
// the web service, installs its actions over `shareActionsProvider`; until it does, nothing is
// opened, found or deleted.

#include "data/api/TarvonetFriendRecords.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

namespace tarvo::state {

// The programme a channel share was sent for.
using SharedProgramme = tarvonet::SharedProgramme;

struct SharedItem {
    qint64 id{0};
    bool seen{false};
    QString kind; // "channel", "movie", "series"
    QString referenceId;
    QString title;
    QString logo;
    // As sent: "isAdult", "categoryId", "epgId", "tmdb", "year", and for a channel shared at a
    // programme "progTitle", "progStart", "progEnd" (epoch seconds).
    QVariantMap extras;
    QString note;
    QDateTime time;
    QString fromName;
    QString fromCode;
    bool operator==(const SharedItem&) const = default;

    // The programme carried in the extras; none without one, or without a title or a valid span.
    [[nodiscard]] std::optional<SharedProgramme> programme() const {
        if (extras.isEmpty()) return std::nullopt;
        return SharedProgramme::fromExtra(QJsonObject::fromVariantMap(extras));
    }
};

struct ShareInbox {
    std::vector<SharedItem> items;
    int unseen{0};
    bool operator==(const ShareInbox&) const = default;
};

// A share found among the user's playlists.
using LocalShareMatch = std::variant<Movie, Series, LiveChannel>;

class ShareActions {
public:
    virtual ~ShareActions() = default;
    // Reports the share as opened, finds it in the user's playlists and opens it (the player or a
    // detail page), with its own messages when nothing matches.
    virtual QCoro::Task<> open(SharedItem item) = 0;
    // The film, series or channel of the user's playlists that matches the share, or none.
    virtual QCoro::Task<std::optional<LocalShareMatch>> resolveLocally(SharedItem item) = 0;
    // Deletes a received share; failures are swallowed.
    virtual QCoro::Task<> deleteShare(qint64 id) = 0;
};

extern const Provider<ShareActions*> shareActionsProvider;

} // namespace tarvo::state
