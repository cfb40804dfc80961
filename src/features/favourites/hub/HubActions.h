#pragma once

// What a hub card does: playing a favourite channel with its neighbouring favourites as the zap
// list, opening a film's or series' page, playing a recording, and the options sheet's rows and
// actions for each kind of item.

#include "data/database/Tables.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"
#include "state/recordings/FinishedRecordings.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo::features::favourites {

// The positions whose play requests are built around `index`: at most 25 on either side. None
// when the index is outside the list.
inline constexpr int kZapSide = 25;
[[nodiscard]] std::optional<std::pair<int, int>> zapWindow(int count, int index);

// One start of favourite playback at a time: a start while another is still being prepared is
// dropped, unless that one began 20 s ago or more.
class ZapClaim {
public:
    static constexpr qint64 kClaimMs = 20'000;
    // A token for this start, or 0 when another start holds the claim.
    [[nodiscard]] std::uint64_t claim();
    // Lets go when `token` still holds the claim.
    void release(std::uint64_t token);

private:
    std::uint64_t m_token{0};
    std::uint64_t m_next{1};
    qint64 m_claimedAtMs{0};
};
// The claim every caller shares, one per container.
extern const state::Provider<std::shared_ptr<ZapClaim>> zapClaimProvider;

// Plays `channels[index]` with the favourites around it as the zap list ("My Favourites").
// `unplayable` is told when the chosen channel has no play request.
QCoro::Task<> playFavouriteChannels(QPointer<QObject> context, QPointer<state::Container> container,
                                    QList<LiveChannel> channels, int index, std::function<void()> unplayable);
// The recording's file as a film from the start, without history.
QCoro::Task<> playRecording(QPointer<QObject> context, QPointer<state::Container> container,
                            state::Recording recording);

// The item an options sheet is about: exactly one is set.
struct HubItem {
    std::optional<LiveChannel> channel;
    std::optional<Movie> movie;
    std::optional<Series> series;
    std::optional<state::Recording> recording;
    std::optional<db::MediaGroup> group;

    [[nodiscard]] QString kind() const; // "channel", "movie", "series", "recording", "group", ""
    [[nodiscard]] QString contentId() const;
    [[nodiscard]] std::optional<QString> playlistId() const;
    [[nodiscard]] std::optional<QString> categoryId() const;
    [[nodiscard]] std::optional<QString> name() const;
    [[nodiscard]] std::optional<QString> image() const;
    [[nodiscard]] QString shownTitle() const;
    [[nodiscard]] QString icon() const; // an icon-font name
};

// What OK on a card does: a channel plays with `channels` as its zap list (`context` gets its
// "snack" when it cannot play), a film or series opens its page, a recording plays. None for a
// group.
[[nodiscard]] std::function<QCoro::Task<>()> primaryActionOf(QPointer<QObject> context,
                                                             QPointer<state::Container> container, const HubItem& item,
                                                             QList<LiveChannel> channels, int source);

enum class HubAct : std::uint8_t {
    primary,
    addFav,
    removeFav,
    groups,
    removeFromGroup,
    moreChannel,
    keep,
    unkeep,
    deleteRecording,
    allRecordings,
    editItems,
    rename,
    deleteGroup,
};
enum class HubOptionOutcome : std::uint8_t { none, removed, changed };

struct HubOptionRow {
    QString icon;
    QString labelKey;
    HubAct act{HubAct::primary};
    bool destructive{false};
    bool operator==(const HubOptionRow&) const = default;
};
// The sheet's rows for the item: `favourite` is none while the favourite state loads, `kept`
// whether a recording carries the keep mark, `inGroup` whether the sheet opened on a group's page.
[[nodiscard]] std::vector<HubOptionRow> hubOptionRows(const HubItem& item, std::optional<bool> favourite, bool kept,
                                                      bool inGroup);

// What the sheet's actions need of the screen that opened it.
struct HubActionContext {
    QPointer<QObject> context; // the screen; gone means stop
    QPointer<state::Container> container;
    std::optional<QString> inGroupId;
    std::function<QCoro::Task<>()> onPrimary;
};
// Carries out the chosen action.
QCoro::Task<HubOptionOutcome> runHubAct(HubActionContext ctx, HubItem item, HubAct act);

} // namespace tarvo::features::favourites
