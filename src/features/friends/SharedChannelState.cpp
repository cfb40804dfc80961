/*
 * Keeps a shared channel's page current and carries out its two actions. A tick turns the
 * programme and the present time into one line of texts, signals the view and books the next tick,
 * until the programme has ended. The favourite state is not stored here: it is read from its cell
 * on demand, and that cell's change signal is passed on. Watching and toggling run as detached
 * tasks over a container that may be gone, so they check it before use.
 */
#include "features/friends/SharedChannelState.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "features/friends/FriendsRules.h"
#include "state/app/AppCells.h"
#include "state/playback/ContentActions.h"
#include "state/playback/Favourites.h"
#include "state/playback/OpenPlayer.h"
#include "state/prefs/PrefHolders.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::friends {

namespace {
// The time-left text moves on while the page is open.
constexpr qint64 kLineTickMs = 30'000;
QDateTime channelNow() { return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs(), Qt::UTC); }
} // namespace

// An ended programme returns early, so its progress stays at -1 and no bar is shown. Otherwise the
// time left is appended when there is one: a span "20:00 – 21:00" gets " · " and the filled-in
// text after it.
ProgrammeLine programmeLineOf(const state::SharedProgramme& programme, const QDateTime& now) {
    ProgrammeLine line;
    line.title = programme.title;
    line.ended = programme.hasEnded(now);
    const auto clock = [](const QDateTime& t) { return state::formatClockTime(t.toLocalTime().time()); };
    line.times = clock(programme.start) + u" – "_s + clock(programme.end);
    if (line.ended) {
        line.times += u"  ·  "_s + i18n::trKey(u"programme_ended"_s);
        return line;
    }
    if (const auto left = programme.timeLeft(now))
        line.times += u"  ·  "_s +
                      i18n::fillPlaceholder(i18n::trKey(u"programme_time_left"_s), u"%s", programmeLeftText(*left));
    // Progress counts only once the programme has started; before that the line keeps -1 rather
    // than an empty bar at 0.
    if (const auto progress = programme.progress(now); progress && programme.hasStarted(now)) line.progress = *progress;
    return line;
}

SharedChannelState::SharedChannelState(state::Container* container, LiveChannel channel,
                                       std::optional<QString> senderName,
                                       std::optional<state::SharedProgramme> programme, QObject* parent)
    : QObject(parent), m_container(container), m_channel(std::move(channel)), m_sender(std::move(senderName)),
      m_programme(std::move(programme)) {
    // Texts made here follow a change of language.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &SharedChannelState::tick);
    if (m_sender && m_sender->isEmpty()) m_sender.reset();
    // Queued, so the view re-reads the favourite from the event loop and not in the middle of the
    // cell's own notification.
    if (m_container)
        connect(&m_container->cell(state::isFavouriteProvider,
                                   state::FavouriteRef{u"channel"_s, m_channel.streamId(), playlistId()}),
                &state::CellBase::changed, this, &SharedChannelState::changed, Qt::QueuedConnection);
    // Fills the line before the view first reads it and starts the timer chain.
    tick();
}

SharedChannelState::~SharedChannelState() {
    if (m_tick) Clock::instance().cancel(m_tick);
}

// Also runs on a language change, between two timed ticks. Cancelling the pending one first keeps
// a single chain; otherwise each change of language would add another.
void SharedChannelState::tick() {
    if (m_tick) Clock::instance().cancel(m_tick);
    m_tick = 0;
    if (!m_programme) return;
    m_line = programmeLineOf(*m_programme, channelNow());
    Q_EMIT changed();
    if (!m_line.ended) m_tick = Clock::instance().callLater(kLineTickMs, this, [this] { tick(); });
}

// Holds a value even without an active playlist, so the favourite key has the same form when read
// and when toggled.
std::optional<QString> SharedChannelState::playlistId() const {
    if (!m_container) return QString();
    return state::activePlaylistId(m_container->read(state::activePlaylistProvider)).value_or(QString());
}

// A value not yet known counts as not a favourite.
bool SharedChannelState::favourite() const {
    if (!m_container) return false;
    const auto& value = m_container->read(state::isFavouriteProvider,
                                          state::FavouriteRef{u"channel"_s, m_channel.streamId(), playlistId()});
    return value.value() && *value.value();
}

void SharedChannelState::watch() { runDetached(watchTask(), u"shared channel watch"_s); }

void SharedChannelState::toggleFavourite() { runDetached(toggleFavouriteTask(), u"shared channel favourite"_s); }

QCoro::Task<> SharedChannelState::watchTask() {
    if (!m_container) co_return;
    QPointer<SharedChannelState> self(this);
    QPointer<state::Container> container = m_container;
    auto building = state::buildLivePlayable(*m_container, m_channel);
    std::optional<playback::Playable> playable = co_await std::move(building);
    // The page or the container may have gone while the playable was built; without a playable no
    // player opens.
    if (!self || !container || !playable) co_return;
    auto opening = state::openPlayer(this, *container, std::move(*playable));
    co_await std::move(opening);
}

QCoro::Task<> SharedChannelState::toggleFavouriteTask() {
    if (!m_container) co_return;
    // Content type, id and playlist must match the key that favourite() reads, or the toggle would
    // not show on this page.
    state::FavouriteToggle item;
    item.contentType = u"channel"_s;
    item.contentId = m_channel.streamId();
    item.playlistId = playlistId();
    item.title = m_channel.name();
    item.imageUrl = m_channel.icon();
    item.categoryId = m_channel.categoryId();
    item.isAdult = m_channel.isAdult();
    auto toggling = state::toggleFavourite(*m_container, std::move(item));
    (void)co_await std::move(toggling);
}

} // namespace tarvo::features::friends
