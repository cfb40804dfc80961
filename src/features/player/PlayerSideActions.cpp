/*
 * Runs the player's actions that reach past the picture: choosing a channel from a list, handing
 * over to Multi-View, casting to a receiver and sharing a channel. The sheet actions are
 * coroutines: each publishes a sheet, waits for its answer as a modal of the controls, then checks
 * that the screen still exists and is shown before acting on it. Multi-View and casting stop the
 * screen's engine first and bring local playback back through the screen's `openCurrent`. Casting
 * keeps two separate states, the hold on the stopped engine and the casting flag, and the flag
 * drives a repeating presence stamp.
 */
#include "features/player/PlayerSideActions.h"

#include "features/player/CastServiceCell.h"
#include "features/player/PlayerScreenState.h"

#include "core/DeviceFacts.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "state/playback/ContentActions.h"
#include "state/playback/MultiViewSeam.h"
#include "state/shares/ShareSheet.h"

#include <QPointer>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

namespace {

QString sideTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

// A sheet's answer as a task, so the screen can count the sheet as a modal while it waits.
template <typename T>
QCoro::Task<T> answerOf(Completion<T> completion) {
    auto waiting = completion.wait();
    T answer = co_await std::move(waiting);
    co_return answer;
}

// Runs detached from its caller, so the cell comes as a guarded pointer and the item by value. A
// live item starts at 0, anything else at its own start position. When no receiver takes it, the
// result is one log line and the casting state stays as it is.
QCoro::Task<> sendToReceiver(QPointer<CastServiceCell> cell, playback::Playable item, bool live) {
    if (!cell) co_return;
    auto sending = cell->castMedia(item.url(), state::shownTitle(item), state::shownSubtitle(item), live,
                                   live ? 0 : item.startAtMs());
    const bool sent = co_await std::move(sending);
    if (!sent) log::line(u"TRCAST"_s, {{u"switch"_s, u"not sent: no receiver connected"_s}});
}

} // namespace

// ---- the channel list sheet ---------------------------------------------------------------------

int ChannelPickerState::initialOffsetFor(qsizetype index) {
    // Leaves `kOffsetLead` of the list visible above the current row. For the first rows the
    // difference would be negative, so it stops at 0, the top of the list.
    return int(std::max<qsizetype>(0, index * kRowHeight - kOffsetLead));
}

// Row i is channel i of the zap context, with nothing filtered or sorted. The picker's answer
// depends on this: the chosen row number goes to `zapTo` unchanged.
ChannelPickerState::ChannelPickerState(const QList<playback::Playable>& channels, qsizetype current, QObject* parent)
    : QObject(parent), m_current(int(current)) {
    m_rows.reserve(channels.size());
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const auto& channel = channels.at(i);
        m_rows.append(QVariantMap{{u"title"_s, channel.title()},
                                  {u"subtitle"_s, channel.subtitle().value_or(QString())},
                                  {u"current"_s, i == current}});
    }
}

void ChannelPickerState::choose(int index) {
    // An index outside the rows gives no answer, so the sheet stays open and its waiter keeps
    // waiting.
    if (index < 0 || index >= m_rows.size()) return;
    m_result.resolve(index);
}

// An empty answer is not the same as row 0: the waiter closes the sheet and keeps the current
// channel.
void ChannelPickerState::dismiss() { m_result.resolve(std::nullopt); }

// ---- the side actions ---------------------------------------------------------------------------

PlayerSideActions::PlayerSideActions(PlayerScreenState& screen) : m_screen(screen) {
    // Taken once, when the player is made; Multi-View is offered this list. Without a zap context
    // it stays empty, and `onMultiView` then shows its live-only notice.
    if (screen.m_zap) m_openedChannels = screen.m_zap->items();
}

PlayerSideActions::~PlayerSideActions() {
    if (m_castPresenceTimer != 0) Clock::instance().cancel(std::exchange(m_castPresenceTimer, 0));
    // Waits still open end with no answer; they find the screen gone.
    if (m_picker) m_picker->dismiss();
    if (m_castSheet) m_castSheet->resolve(CastSheetState::NoResult);
}

bool PlayerSideActions::shown() const { return m_screen.shown(); }

QCoro::Task<> PlayerSideActions::openChannelPicker() {
    const auto& zap = m_screen.m_zap;
    // A list of one channel offers no choice, so nothing opens; the `m_picker` test keeps a second
    // sheet from replacing one that is still waiting.
    if (!zap || zap->items().size() <= 1 || m_picker || !shown()) co_return;
    // The screen owns this object, so once this pointer is null `this` is gone too and no member
    // may be touched. Every wait below is followed by that test first.
    QPointer<PlayerScreenState> screen(&m_screen);
    m_screen.keepControls();
    m_picker = std::make_unique<ChannelPickerState>(zap->items(), zap->index());
    Q_EMIT pickerChanged();
    auto waiting = answerOf(m_picker->result());
    auto modal = m_screen.m_controls->withModal(std::move(waiting));
    const std::optional<int> chosen = co_await std::move(modal);
    if (!screen) co_return;
    // The sheet goes once it has answered.
    std::unique_ptr<ChannelPickerState> gone = std::move(m_picker);
    // The member is already empty here, so bindings let go of the picker before it is deleted. The
    // deletion waits for the event loop because the answer comes from a call on the picker itself,
    // which may not have returned yet.
    Q_EMIT pickerChanged();
    gone.release()->deleteLater();
    if (!shown()) co_return;
    // The context is read again because it may have changed while the sheet was open. Choosing the
    // channel that is already playing does not reopen it.
    if (chosen && m_screen.m_zap && *chosen != m_screen.m_zap->index()) {
        auto zapping = m_screen.zapTo(*chosen, true);
        co_await std::move(zapping);
        if (!screen) co_return;
    }
    m_screen.keepControls();
}

// ---- Multi-View ---------------------------------------------------------------------------------

QCoro::Task<> PlayerSideActions::onMultiView() {
    if (!shown() || m_multiViewOpen) co_return;
    if (DeviceTier::isLowRam()) {
        m_screen.snack(sideTr(u"multiview_unavailable"_s));
        co_return;
    }
    if (!m_screen.isLive() || !m_openedChannels || m_openedChannels->size() < 2) {
        m_screen.snack(sideTr(u"multiview_live_only"_s));
        co_return;
    }
    QPointer<PlayerScreenState> screen(&m_screen);
    state::MultiViewSeam* multiView = m_screen.m_container.read(state::multiViewSeamProvider);
    auto asking = multiView->confirmConnections();
    const bool goOn = co_await std::move(asking);
    if (!screen || !goOn || !shown()) co_return;

    m_screen.keepControls();
    // Set before the engine is stopped, so a second request during the stop or while Multi-View is
    // up returns at once.
    m_multiViewOpen = true;
    log::line(u"PLAYER_SCREEN"_s, u"SUPERVISION SUSPENDED — no reload permitted"_s);
    // A handler cannot contain `co_await`, and the flag must be cleared on failure as well. The
    // exception is therefore kept, the state put back, and only then thrown on to the caller.
    std::exception_ptr failure;
    try {
        auto stopping = m_screen.m_engine->stop();
        co_await std::move(stopping);
        // The screen may have closed while the engine was stopping; Multi-View is then not opened.
        if (screen && shown()) {
            auto showing = multiView->show(m_screen.m_playable, *m_openedChannels);
            co_await std::move(showing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen) co_return;
    m_multiViewOpen = false;
    log::line(u"PLAYER_SCREEN"_s, u"SUPERVISION RESUMED"_s);
    if (failure) std::rethrow_exception(failure);
    if (!shown()) co_return;
    // A fresh open: the stall bookkeeping, the first picture and the begun playback start over.
    auto reopening = m_screen.openCurrent();
    co_await std::move(reopening);
}

// ---- casting ------------------------------------------------------------------------------------

QCoro::Task<> PlayerSideActions::onCast() {
    if (!shown() || m_castHold || m_castSheet) co_return;
    QPointer<PlayerScreenState> screen(&m_screen);
    m_screen.keepControls();
    const playback::Playable playable = m_screen.m_playable;
    const qint64 engineMs = m_screen.m_engine->positionMs();
    // The engine reports whole milliseconds: below one counts as not started.
    qint64 localMs = 0;
    // The point to come back to. With the engine at 125,000 ms it is 125,000; with the engine at 0
    // and a start position of 90,000 it is 90,000, so an item cast before its first picture keeps
    // its resume point. Live stays at 0.
    if (!m_screen.isLive()) localMs = engineMs >= 1 ? engineMs : playable.startAtMs();
    // A catch-up stream is handed over from its own beginning, while `localMs` is kept for the
    // local reopening further down.
    const qint64 castStartMs = playable.catchup() ? 0 : localMs;
    // Comes before the release below, while the engine has not yet been stopped. Less than one
    // second played is not recorded: 999 ms is skipped, 1,000 ms counts.
    if (engineMs >= 1000) m_screen.m_reporting->maybeRecordHistory(true);

    // A live channel goes on playing behind the sheet, which starts at its live edge anyway: it
    // stops only once a receiver is chosen (the line is wanted there), so a sheet closed without
    // casting leaves the picture as it was. Anything else stops here and reopens where it was.
    if (!m_screen.isLive()) {
        auto releasing = releaseLine();
        co_await std::move(releasing);
        if (!screen || !shown()) co_return;
    }

    m_castRequest = {{u"isLive"_s, m_screen.isLive()},
                     {u"url"_s, playable.url()},
                     {u"contentId"_s, playable.contentId().value_or(QString())},
                     {u"startMs"_s, double(castStartMs)},
                     {u"title"_s, state::shownTitle(playable)},
                     {u"subtitle"_s, state::shownSubtitle(playable).value_or(QString())}};
    // A fresh completion for each sheet. Its presence also marks the sheet as open for
    // `castSheetClosed`, `releaseLineOf` and the destructor, so it is cleared as soon as the
    // answer is in.
    m_castSheet.emplace();
    Q_EMIT castChanged();
    auto waiting = answerOf(*m_castSheet);
    auto modal = m_screen.m_controls->withModal(std::move(waiting));
    const int result = co_await std::move(modal);
    if (!screen) co_return;
    m_castSheet.reset();
    Q_EMIT castChanged();
    if (!shown()) co_return;

    if (result == CastSheetState::Started) {
        // A receiver is playing: nothing plays here any more.
        auto releasing = releaseLine();
        co_await std::move(releasing);
        if (!screen || !shown()) co_return;
        m_screen.snack(sideTr(u"casting_to"_s) + u' ' + connectedDeviceName());
        setCasting(true);
        co_return;
    }
    setCasting(false);
    // The hold tells whether playback was stopped on the way. A live channel whose sheet was
    // closed before anything was loaded never set it, so its picture is still running and must not
    // be reopened.
    const bool stopped = std::exchange(m_castHold, false);
    if (stopped) {
        // Back to local playback where it was: a catch-up slice is cut again at that point.
        auto reopening = m_screen.openCurrent(false, localMs);
        co_await std::move(reopening);
        if (!screen) co_return;
    }
    if (result == CastSheetState::Stopped && shown()) m_screen.snack(sideTr(u"stopped_casting"_s));
}

QCoro::Task<> PlayerSideActions::releaseLine() {
    if (m_castHold) co_return;
    // Set before the wait, so a further call while the engine is stopping does not stop it twice.
    m_castHold = true;
    auto stopping = m_screen.m_engine->stop();
    co_await std::move(stopping);
}

void PlayerSideActions::attachCastSheet(CastSheetState* sheet) {
    if (!sheet) return;
    // The sheet may outlive this object, so the hook holds a guarded pointer and passes it to a
    // static function, which tests it before use.
    sheet->setBeforeLoad([self = QPointer<PlayerSideActions>(this)] { return releaseLineOf(self); });
}

QCoro::Task<> PlayerSideActions::releaseLineOf(QPointer<PlayerSideActions> actions) {
    if (!actions || !actions->m_castSheet) co_return;
    auto releasing = actions->releaseLine();
    co_await std::move(releasing);
}

void PlayerSideActions::castSheetClosed(int result) {
    if (m_castSheet) m_castSheet->resolve(result);
}

void PlayerSideActions::setCasting(bool on) {
    if (!shown()) return;
    m_casting = on;
    // Cancelled on every change, so switching casting on twice still leaves a single timer chain.
    if (m_castPresenceTimer != 0) Clock::instance().cancel(std::exchange(m_castPresenceTimer, 0));
    Q_EMIT castChanged();
    Q_EMIT m_screen.changed();
    if (!on) return;
    // The heartbeat counts a stamp older than 100 s as nothing watched.
    m_screen.m_reporting->stampPresence();
    m_castPresenceTimer = Clock::instance().callLater(kCastPresenceMs, this, [this] { restampWhileCasting(); });
}

// For a change of item while casting: sends the screen's current playable to the receiver without
// waiting for the result, and stamps presence at once instead of at the next timer turn.
void PlayerSideActions::castCurrent() {
    if (!m_casting || !shown()) return;
    QPointer<CastServiceCell> cell(&m_screen.m_container.read(castServiceProvider));
    runDetached(sendToReceiver(cell, m_screen.m_playable, m_screen.isLive()), u"player cast switch"_s);
    m_screen.m_reporting->stampPresence();
    Q_EMIT castChanged();
}

void PlayerSideActions::restampWhileCasting() {
    // The timer has fired, so its id is spent and must not be cancelled later. Each turn arms the
    // next; the chain ends when casting stops or the screen is leaving.
    m_castPresenceTimer = 0;
    if (!m_casting || m_screen.m_exiting || !shown()) return;
    m_screen.m_reporting->stampPresence();
    m_castPresenceTimer = Clock::instance().callLater(kCastPresenceMs, this, [this] { restampWhileCasting(); });
}

QCoro::Task<> PlayerSideActions::stopCastingAndExit() {
    QPointer<PlayerScreenState> screen(&m_screen);
    // Comes first so that the presence timer is stopped before the wait for the disconnect.
    setCasting(false);
    auto disconnecting = disconnectCast();
    co_await std::move(disconnecting);
    if (!screen) co_return;
    if (shown()) m_screen.snack(sideTr(u"stopped_casting"_s));
    m_screen.exit();
}

void PlayerSideActions::stopCasting() {
    // The lambda is a temporary that is gone while its coroutine still waits, so the object is
    // passed as a parameter, which the coroutine keeps, and not captured. Nobody awaits this task,
    // so exceptions are caught and logged here.
    [](PlayerSideActions* actions) -> QCoro::Task<> {
        try {
            auto stopping = actions->stopCastingAndExit();
            co_await std::move(stopping);
        } catch (...) {
            log::caught(u"player stop casting");
        }
    }(this);
}

QString PlayerSideActions::connectedDeviceName() const {
    auto& cell = m_screen.m_container.read(castServiceProvider);
    const auto& device = cell.service().connectedDevice();
    // A name of blanks only counts as missing, so the headline does not end in nothing.
    if (!device || device->displayName.trimmed().isEmpty()) return sideTr(u"your_tv"_s);
    return device->displayName;
}

QCoro::Task<> PlayerSideActions::disconnectCast() {
    QPointer<CastServiceCell> cell(&m_screen.m_container.read(castServiceProvider));
    auto disconnecting = cell->service().disconnect();
    co_await std::move(disconnecting);
}

QString PlayerSideActions::castingHeadline() const { return sideTr(u"casting_to"_s) + u' ' + connectedDeviceName(); }

QString PlayerSideActions::castingTitle() const { return state::shownTitle(m_screen.m_playable).trimmed(); }

QString PlayerSideActions::castingSubtitle() const {
    return state::shownSubtitle(m_screen.m_playable).value_or(QString()).trimmed();
}

// ---- sharing ------------------------------------------------------------------------------------

state::ShareableContent PlayerSideActions::shareableChannel(const playback::Playable& playable) {
    state::ShareableContent content{.kind = u"channel"_s,
                                    .referenceId = playable.contentId().value_or(QString()),
                                    .title = playable.title(),
                                    .logoUrl = playable.imageUrl(),
                                    .extra = {{u"isAdult"_s, playable.isAdult()}}};
    // The key is left out when there is no category, whereas `isAdult` is present in each share.
    if (playable.categoryId()) content.extra.insert(u"categoryId"_s, *playable.categoryId());
    return content;
}

void PlayerSideActions::shareCurrentChannel() {
    m_screen.keepControls();
    // Without a content id there is nothing for the share to refer to, so no sheet opens, though
    // the controls have been kept up.
    if (!m_screen.m_playable.contentId()) return;
    QPointer<PlayerScreenState> screen(&m_screen);
    state::showShareToFriendSheet(m_screen.m_container, shareableChannel(m_screen.m_playable),
                                  [screen](const QString& text) {
                                      // The sheet can report back after the player has closed; the
                                      // text is then dropped.
                                      if (screen) screen->snack(text);
                                  });
}

} // namespace tarvo::features::player
