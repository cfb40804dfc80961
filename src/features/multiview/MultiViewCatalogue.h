#pragma once

// What the second pane's picker offers: another playlist's live catalogue (fetched straight from
// its Xtream panel and kept for the run), the adult and hidden filters over it, and the groups of
// the channel list.

#include "data/domain/AdultContent.h"
#include "data/models/Category.h"
#include "data/models/LiveChannel.h"
#include "data/sources/XtreamAccount.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenContent.h"

#include <QList>
#include <QString>

namespace tarvo::features::multiview {

struct OtherCatalogue {
    QList<Category> categories;
    QList<LiveChannel> channels;
};

// Empty without such a playlist or an Xtream client, or when the stream list fails; a failed
// category list leaves the streams. Fetched once per playlist; again only after an invalidation.
QCoro::Task<OtherCatalogue> buildOtherCatalogue(std::shared_ptr<state::Ref> ref, QString playlistId);

extern const state::Family<QString, state::FutureProvider<OtherCatalogue>> otherPlaylistCatalogueProvider;

struct FilteredCatalogue {
    OtherCatalogue catalogue;
    // The cached catalogue cannot be judged and must be fetched again next time.
    bool invalidate{false};
};

// While adult content is hidden a catalogue without categories cannot be told apart, so it
// offers nothing rather than falling open.
[[nodiscard]] FilteredCatalogue adultSafeOtherCatalogue(const OtherCatalogue& catalogue, AdultVisibility visibility,
                                                        bool strict);

// Drops channels whose stream id or category id, and categories whose id, the playlist hides.
[[nodiscard]] OtherCatalogue hiddenSafeOtherCatalogue(const OtherCatalogue& catalogue, const QString& playlistId,
                                                      const state::HiddenByPlaylist& hiddenChannels,
                                                      const state::HiddenByPlaylist& hiddenCategories);

// The same rules for the active playlist's channels, each judged by its own playlist id (the
// active one when it has none).
[[nodiscard]] QList<LiveChannel> dropHiddenOnOwnLine(const QList<LiveChannel>& channels,
                                                     const QString& activePlaylistId,
                                                     const state::HiddenByPlaylist& hiddenChannels,
                                                     const state::HiddenByPlaylist& hiddenCategories);

struct ChannelGroup {
    QString label; // a text key for the fixed groups, else the category's name
    QString icon;
    QList<LiveChannel> channels;
};

// "all_channels" first, then one group per category that holds at least one channel.
[[nodiscard]] QList<ChannelGroup> groupsFromCategories(const OtherCatalogue& catalogue);

// The rows of the channel list: the group's channels (all when there is no group) whose
// lower-case name contains `search`, already trimmed and lower-cased.
[[nodiscard]] QList<LiveChannel> shownChannels(const QList<LiveChannel>& all, const ChannelGroup* group,
                                               const QString& search);

// The account's "max_connections", 1 without an account or a number: below 2 Multi-View warns
// that the provider may refuse the second stream.
[[nodiscard]] inline qint64 reportedConnections(const std::optional<XtreamAccount>& account) {
    return account && account->maxConnections() ? *account->maxConnections() : 1;
}

} // namespace tarvo::features::multiview
