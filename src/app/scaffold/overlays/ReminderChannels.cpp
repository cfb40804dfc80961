/*
 * Answers the reminder pass's questions about channels from the app container: whether one is
 * hidden, what its data is, and whether the adult filter drops it. A channel is looked up in the
 * search index first, which needs one database read, and only then in the catalogue, whose source
 * may take a while to be built. Lookup failures are swallowed here and become "no channel" or an
 * empty set. The helpers take a guarded pointer to the container, because it can go away during a
 * wait.
 */
#include "app/scaffold/overlays/ReminderChannels.h"

#include "core/utils/Clock.h"
#include "data/repositories/ContentRepository.h"
#include "data/sources/XtreamTypes.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/cells/SettledValue.h"
#include "state/guide/ReminderCells.h"
#include "state/hidden/HiddenContent.h"
#include "state/notifications/NotificationBadge.h"

#include <QPointer>

namespace tarvo::app {

namespace {
// The search index's kind of live channels.
constexpr qint64 kLiveKind = 0;
} // namespace

namespace {

using ContainerGuard = QPointer<state::Container>;

// The channel as the search index of the playlist keeps it; none when it is not indexed.
QCoro::Task<std::optional<LiveChannel>> indexedChannel(ContainerGuard container, QString playlistId,
                                                       QString channelId) {
    if (!container) co_return std::nullopt;
    // Taken into a local before the first wait; the container is not touched after it.
    auto database = container->read(state::appDatabaseProvider);
    if (!database) co_return std::nullopt;
    try {
        auto reading = database->searchIndexSummary(playlistId, kLiveKind, channelId);
        const std::optional<QString> summary = co_await reading;
        if (!summary) co_return std::nullopt;
        const JsonDocument doc = JsonDocument::parse(summary->toUtf8());
        if (!doc.isObject()) co_return std::nullopt;
        LiveChannel channel = LiveChannel::fromJson(json::JsonValue(doc.root()));
        // A summary without a stream id counts as not indexed, as does one that fails to parse, so
        // findChannel() goes on to the catalogue.
        if (channel.streamId().isEmpty()) co_return std::nullopt;
        co_return channel;
    } catch (...) {
        co_return std::nullopt;
    }
}

// The active playlist's catalogue source once built; null without one, after the wait, or once
// the container is gone.
QCoro::Task<std::shared_ptr<ContentRepository>> contentSource(ContainerGuard container) {
    auto settling = state::settledValue(std::move(container), {ReminderChannels::kSourceWaitMs},
                                        state::contentRepoForActivePlaylistProvider);
    const auto source = co_await std::move(settling);
    co_return source.value_or(std::shared_ptr<ContentRepository>{});
}

// Gives an empty set when the container is gone or the read throws, so a failure here hides
// nothing.
QSet<QString> hiddenIn(const ContainerGuard& container, const QString& kind, const QString& playlistId) {
    if (!container) return {};
    try {
        return container->read(state::hiddenByPlaylistProvider, kind).forPlaylist(playlistId);
    } catch (...) {
        return {};
    }
}

} // namespace

// Past their first wait these run on locals only: the container may be torn down meanwhile.

QCoro::Task<bool> ReminderChannels::channelHidden(QString playlistId, QString channelId, QSet<QString> hiddenChannels,
                                                  QSet<QString> hiddenCategories) {
    // The shared test takes hidden ids grouped by playlist, so each plain set is wrapped as a
    // single entry under this playlist. Both entries must be filled before playlistId is moved
    // into the call below.
    state::HiddenByPlaylist channels;
    channels.byPlaylist[playlistId] = std::move(hiddenChannels);
    state::HiddenByPlaylist categories;
    categories.byPlaylist[playlistId] = std::move(hiddenCategories);
    auto test = state::reminderChannelHidden(m_container.read(state::appDatabaseProvider), std::move(playlistId),
                                             std::move(channelId), std::move(channels), std::move(categories));
    co_return co_await test;
}

QCoro::Task<std::optional<LiveChannel>> ReminderChannels::findChannel(QString playlistId, QString channelId) {
    // The guard is made before any wait and is what the rest of the method uses, since m_container
    // is a plain reference that cannot tell when its target is gone.
    const ContainerGuard container(&m_container);
    auto lookup = indexedChannel(container, playlistId, channelId);
    // An indexed channel is returned without a look at the hidden sets; only the catalogue path
    // below applies them.
    if (auto channel = co_await lookup) co_return channel;
    // Not indexed: the playlist's own channel list, without the hidden ones.
    try {
        auto sourcing = contentSource(container);
        const std::shared_ptr<ContentRepository> source = co_await sourcing;
        if (!source) co_return std::nullopt;
        auto listing = source->liveStreams();
        const QList<LiveChannel> channels = co_await listing;
        // Read after the listing has arrived, so a channel hidden during that wait is already left
        // out.
        const QSet<QString> hiddenChannels = hiddenIn(container, state::kHiddenChannels, playlistId);
        const QSet<QString> hiddenCategories = hiddenIn(container, state::kHiddenLiveCategories, playlistId);
        for (const LiveChannel& channel : channels) {
            if (channel.streamId() != channelId) continue;
            // The category is optional: a channel without one can be hidden by its own id only.
            const auto category = channel.categoryId();
            if (hiddenChannels.contains(channelId) || (category && hiddenCategories.contains(*category)))
                co_return std::nullopt;
            co_return channel;
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ReminderChannels::adultFilteredOut(LiveChannel channel) {
    // Visibility and strictness are both read before the first wait, while the container is known
    // to be there. With adult content visible the catalogue is not needed at all.
    if (m_container.read(state::adultVisibilityProvider) == AdultVisibility::visible) co_return false;
    const bool strict = m_container.read(state::adultStrictProvider);
    QSet<QString> adultCategories;
    try {
        auto sourcing = contentSource(ContainerGuard(&m_container));
        // Without a source the set stays empty, and the channel is then judged with no known adult
        // categories.
        if (const std::shared_ptr<ContentRepository> source = co_await sourcing) {
            auto listing = source->liveCategories();
            const QList<Category> categories = co_await listing;
            collectAdultCategoryIds(categories, adultCategories);
        }
    } catch (...) {
        // Drops whatever was collected before the failure, so the test below gets no half-filled
        // set.
        adultCategories.clear();
    }
    co_return isAdultChannel(channel, adultCategories, strict);
}

void ReminderChannels::remindersChanged() { m_container.invalidate(state::upcomingRemindersProvider); }

} // namespace tarvo::app
