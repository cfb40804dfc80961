#pragma once

// The small shared state of the home hero's live slides: which channel of its pool each slot
// shows, whether the inline preview stands down while the full player opens, its muting, the
// now-and-next guide of a slide's channel and the test that keeps hidden channels out. Which
// slot's preview plays is the scaffold's `heroPreviewSlotProvider` (cleared when another tab is
// selected).

#include "data/domain/Schedules.h"
#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenContent.h"

#include <QString>

#include <QCoroTask>

#include <optional>
#include <tuple>

namespace tarvo::state {

// Slot keys of the live slides: "live-1", "live-2" and "live-3".

// How many channels a slot has stepped forward in its pool; the slide takes it modulo the pool.
extern const Family<QString, StateProvider<int>> liveHeroPickProvider;
// True while the full player opens from a slide: the preview shows its placeholder.
extern const StateProvider<bool> liveHeroSuspendedProvider;
// The live preview plays muted until the slide's mute control says otherwise.
extern const StateProvider<bool> homeHeroMutedProvider;
// True while Home is the visible tab with no player or page over it and the app in the
// foreground (the scaffold keeps it): the hero's live preview plays only then.
extern const StateProvider<bool> homeTabActiveProvider;

// Steps a slot to its next channel when its pool holds at least 2; the counter only grows.
void nextLiveHeroChannel(Container& container, const QString& slot, int poolSize);

// True when the channel must stay out of the slides: its stream id is hidden for its own
// playlist (else the active one), or its category is.
[[nodiscard]] bool liveHiddenOnOwnLineOrActive(const LiveChannel& channel, const QString& activePlaylistId,
                                               const HiddenByPlaylist& hiddenCategories,
                                               const HiddenByPlaylist& hiddenChannels);

// The channel a slide's guide is read for.
struct HeroEpgKey {
    std::optional<QString> epgId;
    QString name;
    std::optional<QString> playlistId;
    QString streamId;
    bool operator==(const HeroEpgKey&) const = default;
    bool operator<(const HeroEpgKey& o) const {
        return std::tie(epgId, name, playlistId, streamId) < std::tie(o.epgId, o.name, o.playlistId, o.streamId);
    }
};

inline constexpr qint64 kHeroEpgLifetimeMs = 900'000;

// Never fails: the channel's own playlist's catalogue (else the active one's); its full guide,
// else its short guide. Without a current programme, or with a filler title on air, the pooled
// guide is primed for this channel and the guide read again.
QCoro::Task<ChannelEpg> buildHeroEpg(std::shared_ptr<Ref> ref, HeroEpgKey key);

extern const Family<HeroEpgKey, FutureProvider<ChannelEpg>> heroEpgProvider;

} // namespace tarvo::state
