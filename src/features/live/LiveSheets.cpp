/*
 * Carries out the actions of the live channel and category sheets: hiding, favouriting, stopping a
 * recording and opening further pages. Once setChannel or openFor has given the sheet a channel,
 * watch() follows its favourite cell, and changes there or in the recording cells are relayed as
 * one changed signal. Actions such as stop and toggleFavourite start a coroutine without waiting
 * for it. Those coroutines copy what they need into locals, since closeRequested can end the sheet
 * while they still run.
 */
#include "features/live/LiveSheets.h"

#include "core/Preferences.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/database/SyncSignal.h"
#include "data/domain/Schedules.h"
#include "features/live/LiveChannelColumn.h"
#include "features/live/LiveColumnRules.h"
#include "features/live/LivePreviewActions.h"
#include "features/live/LiveTexts.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "state/groups/GroupDialogSeam.h"
#include "state/guide/ChannelPageSeams.h"
#include "state/hidden/HiddenContent.h"
#include "state/live/LiveCells.h"
#include "state/live/ScheduleCells.h"
#include "state/playback/ContentActions.h"
#include "state/playback/Favourites.h"
#include "state/recordings/RecordingCells.h"
#include "state/recordings/RecordingPages.h"
#include "state/shares/ShareSheet.h"

#include <QHash>
#include <QJsonArray>

namespace tarvo::ui {

namespace {

// Nullopt means no array is stored under the key, while a stored empty array gives an empty list.
// hideOnOwnLine relies on that difference to choose its starting set.
std::optional<QStringList> storedStrings(const Preferences& prefs, const QString& key) {
    const auto v = prefs.value(key);
    if (!v || !v->isArray()) return std::nullopt;
    QStringList out;
    for (const auto& item : v->toArray()) out << item.toString();
    return out;
}

} // namespace

// watch() and favourite() both build their key here, so the cell that is watched is the one that
// is read.
state::FavouriteRef channelFavouriteRef(const LiveChannel& channel) {
    return {QStringLiteral("channel"), channel.streamId(), channel.playlistId()};
}

state::FavouriteToggle channelFavouriteToggle(const LiveChannel& channel) {
    state::FavouriteToggle item;
    item.contentType = QStringLiteral("channel");
    item.contentId = channel.streamId();
    item.playlistId = channel.playlistId();
    item.title = channel.name();
    item.imageUrl = channel.icon();
    item.categoryId = channel.categoryId();
    // Either sign is enough: an unflagged channel whose name matches the title check still counts
    // as adult.
    item.isAdult = channel.isAdult() || state::isAdultItemTitle(channel.name());
    return item;
}

// Adds the channel to the hidden set of one playlist, whichever playlist is active. The body never
// suspends, so the set is already written when the call returns.
QCoro::Task<> hideOnOwnLine(state::Container& container, QString playlistId, QString streamId) {
    if (playlistId.isEmpty() || streamId.isEmpty()) co_return;
    auto* prefs = container.read(state::preferencesProvider);
    const QString key = state::kHiddenChannels + state::kHiddenScopeSeparator + playlistId;
    // A playlist without a set of its own starts from the general one. With "5" and "7" stored
    // there, hiding "9" writes 5, 7 and 9 under the playlist's key and leaves the general set
    // alone. An own set that is stored but empty is used as it is.
    QStringList set =
        storedStrings(*prefs, key).value_or(storedStrings(*prefs, state::kHiddenChannels).value_or(QStringList{}));
    // A channel hidden before ends here, without a new stamp, write or revision.
    if (set.contains(streamId)) co_return;
    set.append(streamId);
    // The sync object may be null; the set is still saved locally then.
    if (auto* sync = container.read(state::hiddenSyncProvider)) sync->stamp(key, {streamId}, std::nullopt);
    prefs->setValue(key, QJsonArray::fromStringList(set));
    // The bump follows the write, so whoever reads the set again because of it finds the new
    // channel.
    container.read(state::hiddenRevisionProvider).bump();
    SyncSignal::markUser();
}

QCoro::Task<> hideChannelOnItsLine(state::Container& container, LiveChannel channel) {
    const QString active = state::activePlaylistStamp(container.read(state::activePlaylistProvider));
    // When no own playlist is named, the hidden-channels provider does the work; otherwise the id
    // goes into that playlist's stored set.
    const auto own = liveHideOwnLine(channel.playlistId(), active);
    if (!own) {
        container.read(state::hiddenChannelsProvider).hide(channel.streamId());
        co_return;
    }
    auto hiding = hideOnOwnLine(container, *own, channel.streamId());
    co_await std::move(hiding);
}

LiveChannelSheet::LiveChannelSheet(QObject* parent) : LiveChannelSheet(appContainer(), parent) {}

LiveChannelSheet::LiveChannelSheet(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    // The channel's guide is the guide feature's page; the other pages are announced until wired.
    m_route = [container = QPointer<state::Container>(container)](QString route, std::optional<LiveChannel> channel,
                                                                  QVariantMap) -> QCoro::Task<> {
        // Captures live in m_route and not in the coroutine's frame, so `container` is read only
        // before the wait. The parameters are copied into the frame and stay valid after it.
        if (route != u"channel_epg" || !channel || !container) co_return;
        auto open = container->read(state::openChannelGuideProvider);
        auto opening = open(std::move(*channel));
        co_await std::move(opening);
    };
    if (!m_container) return;
    // These two cells do not depend on the channel, so they are connected once; the favourite cell
    // is connected again by watch() for each channel.
    connect(&m_container->cell(state::activeRecordingsProvider), &state::CellBase::changed, this,
            &LiveChannelSheet::changed);
    connect(&m_container->cell(state::canRecordProvider), &state::CellBase::changed, this, &LiveChannelSheet::changed);
}

// The channel must be stored before watch(), which derives the favourite key from it.
void LiveChannelSheet::setChannel(LiveChannel channel) {
    m_channel = std::move(channel);
    watch();
    Q_EMIT changed();
}

void LiveChannelSheet::openFor(QObject* column, int row) {
    // The preview pane's more-options button opens the sheet for the pane's channel.
    if (auto* pane = qobject_cast<LivePreviewActions*>(column)) {
        // The row is ignored for the pane, and a pane without a channel leaves the sheet as it
        // was.
        if (const auto channel = pane->moreOptionsChannel()) setChannel(*channel);
        return;
    }
    auto* col = qobject_cast<LiveChannelColumn*>(column);
    // Rows count in the column's list as shown, so a list of 10 accepts 0 to 9.
    if (!col || row < 0 || row >= col->shownChannels().size()) return;
    setChannel(col->shownChannels().at(row));
}

// Drops the previous channel's connection first, so its favourite changes no longer refresh this
// sheet. A channel without a playlist id ends up with nothing watched.
void LiveChannelSheet::watch() {
    for (const auto& c : m_watches) disconnect(c);
    m_watches.clear();
    if (!alive() || !m_channel || !favouriteEnabled()) return;
    m_watches << connect(&m_container->cell(state::isFavouriteProvider, channelFavouriteRef(*m_channel)),
                         &state::CellBase::changed, this, &LiveChannelSheet::changed);
}

// The titles keep the order of the active recordings, because runStop takes a position in that
// same list.
QStringList LiveChannelSheet::stopRows() const {
    QStringList out;
    if (!alive()) return out;
    for (const auto& rec : m_container->read(state::activeRecordingsProvider)) out << rec.title;
    return out;
}

// A favourite is keyed by playlist as well as stream id, so a missing or empty playlist id turns
// the action off.
bool LiveChannelSheet::favouriteEnabled() const {
    return m_channel && m_channel->playlistId() && !m_channel->playlistId()->isEmpty();
}

bool LiveChannelSheet::favourite() const {
    if (!alive() || !favouriteEnabled()) return false;
    const auto* v = m_container->read(state::isFavouriteProvider, channelFavouriteRef(*m_channel)).value();
    // The value is null while the cell has none to give, and that reads as not a favourite.
    return v && *v;
}

bool LiveChannelSheet::canSchedule() const { return alive() && m_container->read(state::canRecordProvider); }

void LiveChannelSheet::stop(int index) { runStop(index); }

QCoro::Task<> LiveChannelSheet::runStop(int index) {
    QPointer<state::Container> c(m_container);
    if (!c) co_return;
    const auto running = c->read(state::activeRecordingsProvider);
    // The list is read afresh: with two recordings running, 0 and 1 stop one and 2 does nothing.
    if (index < 0 || index >= running.size()) co_return;
    // Closing comes before the stop, so a slow or failing stop does not hold the sheet open.
    Q_EMIT closeRequested();
    try {
        auto stopping = c->read(state::recorderProvider)->stopRecordNow(running.at(index));
        co_await std::move(stopping);
    } catch (...) {
        log::caught(u"liveSheetStopRecording");
    }
}

void LiveChannelSheet::toggleFavourite() { runToggle(); }

// Unlike runStop, this closes the sheet only after the toggle has ended, whether it succeeded or
// threw. The guarded pointer is needed because the sheet may be deleted during the wait.
QCoro::Task<> LiveChannelSheet::runToggle() {
    QPointer<LiveChannelSheet> self(this);
    if (!alive() || !m_channel || !favouriteEnabled()) co_return;
    const LiveChannel ch = *m_channel;
    const state::FavouriteToggle item = channelFavouriteToggle(ch);
    try {
        auto toggling = state::toggleFavourite(*m_container, item);
        co_await std::move(toggling);
    } catch (...) {
        log::caught(u"liveSheetFavourite");
    }
    if (self) Q_EMIT closeRequested();
}

void LiveChannelSheet::open(const QString& route) { runRoute(route); }

// Opens the page behind a row. Adding to a group is tried first, even with a route set; schedule
// and share have their own seams unless m_routeSet is true, and what remains goes to m_route or
// ends in a notice.
QCoro::Task<> LiveChannelSheet::runRoute(QString route) {
    if (!alive()) co_return;
    if (route == u"add_to_group" && m_channel && m_channel->playlistId()) {
        const LiveChannel& ch = *m_channel;
        // The item is filled before closeRequested because `ch` refers into the sheet's own
        // channel.
        state::GroupItemRef item{.contentType = QStringLiteral("channel"),
                                 .contentId = ch.streamId(),
                                 .playlistId = ch.playlistId(),
                                 .name = ch.name(),
                                 .poster = ch.icon(),
                                 .year = std::nullopt,
                                 .containerExtension = std::nullopt,
                                 .categoryId = ch.categoryId(),
                                 .isAdult = ch.isAdult()};
        auto open = m_container->read(state::mediaGroupDialogsProvider).addToGroup;
        Q_EMIT closeRequested();
        auto opening = open(std::move(item));
        co_await std::move(opening);
        co_return;
    }
    if (route == u"schedule" && m_channel && !m_routeSet) {
        auto open = m_container->read(state::openScheduleSheetProvider);
        const LiveChannel channel = *m_channel;
        Q_EMIT closeRequested();
        auto opening = open(channel);
        co_await std::move(opening);
        co_return;
    }
    if (route == u"share" && m_channel && !m_routeSet) {
        // The programme on air goes with the share, so the friend sees what was on.
        const auto* programmes =
            m_container->read(state::channelFullScheduleProvider, state::scheduleKeyOf(*m_channel)).value();
        const ChannelEpg epg = ChannelEpg::fromProgrammes(programmes ? *programmes : QList<EpgProgramme>{},
                                                          Clock::instance().nowMs());
        const LiveChannel channel = *m_channel;
        Q_EMIT closeRequested();
        QPointer<LiveChannelSheet> self(this);
        // The share sheet can report after this one is gone; its text is dropped then.
        state::showShareToFriendSheet(*m_container, state::shareableFromChannel(channel, epg.now),
                                      [self](const QString& text) {
                                          if (self) Q_EMIT self->notice(text);
                                      });
        co_return;
    }
    // Without a set route only channel_epg passes on to m_route. The named rows get here when the
    // channel, or for add_to_group its playlist id, is missing.
    if (!m_routeSet && route != u"channel_epg") {
        static const QHash<QString, QString> labels{{QStringLiteral("schedule"), QStringLiteral("schedule_recording")},
                                                    {QStringLiteral("add_to_group"), QStringLiteral("add_to_group")},
                                                    {QStringLiteral("share"), QStringLiteral("share_to_friend")}};
        // The notice precedes closeRequested, so a listener waiting for the page to go already has
        // the text. A route outside the table closes the sheet silently.
        if (const auto label = labels.constFind(route); label != labels.constEnd())
            Q_EMIT notice(livesel::laterNotice(*label));
        Q_EMIT closeRequested();
        co_return;
    }
    // Only share fills this: the title and the start in epoch milliseconds of the programme on
    // air. Both keys are absent when nothing is on or no schedule is loaded.
    QVariantMap extra;
    if (route == u"share" && m_channel) {
        const auto* programmes =
            m_container->read(state::channelFullScheduleProvider, state::scheduleKeyOf(*m_channel)).value();
        const ChannelEpg epg = ChannelEpg::fromProgrammes(programmes ? *programmes : QList<EpgProgramme>{},
                                                          Clock::instance().nowMs());
        if (epg.now) {
            extra.insert(QStringLiteral("nowTitle"), epg.now->title());
            extra.insert(QStringLiteral("nowStart"), epg.now->start().toMSecsSinceEpoch());
        }
    }
    Q_EMIT closeRequested();
    auto opening = m_route(route, m_channel, extra);
    co_await std::move(opening);
}

void LiveChannelSheet::hide() {
    if (!alive() || !m_channel) return;
    // The task is not awaited; it starts at once and has no real wait inside, so the hide is done
    // before the sheet closes.
    hideChannelOnItsLine(*m_container, *m_channel);
    Q_EMIT closeRequested();
}

LiveCategorySheet::LiveCategorySheet(QObject* parent) : LiveCategorySheet(appContainer(), parent) {}

LiveCategorySheet::LiveCategorySheet(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {}

// Returns the text to show, or an empty one when nothing was hidden. For the name "Sports" it is
// the group_hidden text followed by " · Sports".
QString LiveCategorySheet::hideCategory(const QString& categoryId, const QString& name) {
    if (!m_container || categoryId.isEmpty()) return {};
    m_container->read(state::hiddenLiveCategoriesProvider).hide(categoryId);
    return livesel::tr(QStringLiteral("group_hidden")) + QStringLiteral(" · ") + name;
}

} // namespace tarvo::ui
