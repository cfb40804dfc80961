/*
 * Keeps one live card's guide lines and logo current. Channel edits, guide changes, ticks and a
 * new language lead to redraw() or redrawLogo(), which recompute from the present state and signal
 * only a real difference. Requests run the other way: askSoon() queues ask(), which tells the
 * shared guide what the card wants, and the result comes back through onTable(). The card's place
 * in the navigator sets whether it is active, and an active card holds one listen on the shared
 * tick that must be given back.
 */
#include "features/favourites/hub/HubLiveCardState.h"

#include <QQuickWindow>

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "data/domain/Schedules.h"
#include "data/repositories/ProviderHealth.h"
#include "data/sources/XmltvParser.h"
#include "state/app/UiContext.h"
#include "state/favourites/HubGuide.h"
#include "state/logos/ChannelLogoCache.h"
#include "state/prefs/PrefHolders.h"
#include "widgets/navigation/RootNavigator.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

// Whole minutes, rounded down: 8940 s is 149 minutes, so "2h 29m", and 3630 s is "1h". An absent
// value counts as 0 and, like 59 s, gives "1m".
QString hubTimeLeft(std::optional<qint64> seconds) {
    const qint64 s = seconds.value_or(0);
    const qint64 h = s / 3600;
    const qint64 m = s / 60;
    const qint64 r = m % 60;
    if (h < 1) return QString::number(std::max<qint64>(m, 1)) + u'm';
    if (r == 0) return QString::number(h) + u'h';
    return QString::number(h) + u"h "_s + QString::number(r) + u'm';
}

HubLiveLines hubLiveLines(const QList<EpgProgramme>* entry, qint64 nowMs) {
    HubLiveLines lines;
    if (!entry) return lines;
    const ChannelEpg epg = ChannelEpg::fromProgrammes(*entry, nowMs);
    // A title can exist only when epg.now is set, so past the check below epg.now may be
    // dereferenced.
    const std::optional<QString> title = epg.now ? realProgrammeTitle(epg.now->title()) : std::nullopt;
    if (!title) {
        lines.programme = i18n::trKey(u"no_guide_data"_s);
        return lines;
    }
    lines.programme = *title;
    const QString left = i18n::trKey(u"programme_time_left"_s).replace(u"%s"_s, hubTimeLeft(epg.secondsLeft(nowMs)));
    lines.time = state::formatClockTime(epg.now->start().toLocalTime().time()) + u" – "_s +
                 state::formatClockTime(epg.now->end().toLocalTime().time()) + u"  ·  "_s + left;
    // An unknown fraction becomes 0, an empty bar, because the default of -1 would hide the bar.
    lines.progress = epg.progress(nowMs).value_or(0.0);
    return lines;
}

// At most one of `own` and `resolved` is filled; with logos off both stay empty.
HubLogoChoice hubLogoChoice(bool showLogos, const QString& name, const QString& ownLogo) {
    HubLogoChoice choice;
    if (!showLogos) return choice;
    if (const auto logo = state::canonicalLogoFor(name)) {
        choice.resolved = logo->u;
        choice.lightPlate = logo->d;
    } else {
        choice.own = ownLogo;
    }
    return choice;
}

HubLiveCardState::HubLiveCardState(QObject* parent) : HubLiveCardState(ui::appContainer(), parent) {}

// A null container is accepted: the card then has no guide and no tick, and logos count as
// switched on.
HubLiveCardState::HubLiveCardState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    if (m_container) {
        auto& guide = m_container->read(state::hubEpgProvider);
        connect(&guide, &state::Notifier::stateChanged, this, &HubLiveCardState::onTable);
        connect(&m_container->cell(state::channelLogoRevisionProvider), &state::CellBase::changed, this,
                &HubLiveCardState::redrawLogo);
        auto& logos = m_container->read(state::showChannelLogosProvider);
        connect(&logos, &state::Notifier::stateChanged, this, &HubLiveCardState::redrawLogo);
    }
    connect(&state::channelLogoRevision(), &ChangeCounter::changed, this, &HubLiveCardState::redrawLogo);
    // "No guide data" and "35m left" are in the chosen language.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &HubLiveCardState::redraw);
    // With no card yet this counts as active, which starts the tick listening. It neither redraws
    // nor asks; that begins once a channel id is set.
    updateActive();
}

// QObject drops the signal connections itself, but not the listen on the tick. The container may
// already be gone, hence the check on the guarded pointer.
HubLiveCardState::~HubLiveCardState() {
    if (m_listening && m_container) m_container->read(state::hubTickProvider).unlisten();
}

// Must have the form of the guide table's keys, as entryFor() is asked with it: "p1|42", or "|42"
// without a playlist.
QString HubLiveCardState::key() const { return m_playlistId + u'|' + m_streamId; }

// Empty properties become absent optionals, not empty values.
LiveChannel HubLiveCardState::channel() const {
    LiveChannel::Data d;
    d.streamId = m_streamId;
    d.name = m_name;
    if (!m_icon.isEmpty()) d.icon = m_icon;
    if (!m_guideId.isEmpty()) d.epgChannelId = m_guideId;
    if (!m_playlistId.isEmpty()) d.playlistId = m_playlistId;
    return LiveChannel(d);
}

void HubLiveCardState::setPlaylistId(const QString& v) {
    if (v == m_playlistId) return;
    m_playlistId = v;
    channelEdited();
}
void HubLiveCardState::setStreamId(const QString& v) {
    if (v == m_streamId) return;
    m_streamId = v;
    channelEdited();
}
void HubLiveCardState::setName(const QString& v) {
    if (v == m_name) return;
    m_name = v;
    Q_EMIT channelChanged();
    redrawLogo();
}
void HubLiveCardState::setIcon(const QString& v) {
    if (v == m_icon) return;
    m_icon = v;
    Q_EMIT channelChanged();
    redrawLogo();
}
// A new guide id asks for nothing by itself; it travels with the next ask(), which builds the
// channel afresh.
void HubLiveCardState::setGuideId(const QString& v) {
    if (v == m_guideId) return;
    m_guideId = v;
    Q_EMIT channelChanged();
}

// Notes the new key's entry before drawing, so onTable() does not take it for a change later. The
// redraw comes before the request so that the former channel's lines do not linger while the guide
// loads.
void HubLiveCardState::channelEdited() {
    Q_EMIT channelChanged();
    const state::HubEpgEntry* entry = m_container ? m_container->read(state::hubEpgProvider).entryFor(key()) : nullptr;
    m_hasEntry = entry != nullptr;
    m_serial = entry ? entry->serial : 0;
    redraw();
    askSoon();
}

void HubLiveCardState::setCard(QQuickItem* card) {
    if (card == m_card) return;
    if (m_card) disconnect(m_card, nullptr, this, nullptr);
    m_card = card;
    if (m_card) {
        // The navigator is found from the card's place in the item tree, which can change after
        // the card is set.
        connect(m_card, &QQuickItem::parentChanged, this, &HubLiveCardState::watchNavigator);
        connect(m_card, &QQuickItem::windowChanged, this, &HubLiveCardState::watchNavigator);
    }
    watchNavigator();
    Q_EMIT cardChanged();
}

void HubLiveCardState::watchNavigator() {
    ui::RootNavigator* nav = m_card ? ui::RootNavigator::of(m_card) : nullptr;
    if (nav != m_navigator) {
        if (m_navigator) disconnect(m_navigator, nullptr, this, nullptr);
        m_navigator = nav;
        if (m_navigator) connect(m_navigator, &ui::RootNavigator::depthChanged, this, &HubLiveCardState::updateActive);
    }
    // Runs even for the same navigator, since the card may have moved to another page in it.
    updateActive();
}

void HubLiveCardState::updateActive() {
    // The card ticks while its page is the top one, or lies only under a dialog.
    bool active = true;
    if (m_navigator && m_card) {
        QQuickItem* top = m_navigator->currentPage();
        const ui::NavRoute* route = m_navigator->currentRoute();
        active = !top || top == m_card || top->isAncestorOf(m_card) || (route && route->isDialog());
    }
    setActive(active);
}

void HubLiveCardState::setActive(bool active) {
    // m_active starts out true without a listen behind it, so the first activation must get past
    // the equality check below.
    const bool first = !m_listening && active && m_container;
    if (active == m_active && !first) return;
    const bool woke = active && !m_active;
    m_active = active;
    if (m_container) {
        auto& tick = m_container->read(state::hubTickProvider);
        if (active && !m_listening) {
            m_listening = true;
            tick.listen();
            connect(&tick, &state::Notifier::stateChanged, this, &HubLiveCardState::onTick, Qt::UniqueConnection);
        } else if (!active && m_listening) {
            m_listening = false;
            tick.unlisten();
            disconnect(&tick, &state::Notifier::stateChanged, this, &HubLiveCardState::onTick);
        }
    }
    // A covered card misses ticks, so its time left and progress may be stale. m_active is already
    // set here, which ask() requires.
    if (woke) {
        redraw();
        askSoon();
    }
    Q_EMIT tickingChanged();
}

void HubLiveCardState::askSoon() {
    // After the current frame, so a list building its cards gathers their wants into one run.
    m_askLater.request();
}

void HubLiveCardState::ask() {
    // Checked when the queued call runs, not when it was requested: a card covered in the meantime
    // asks for nothing.
    if (!m_active || !m_container || m_streamId.isEmpty()) return;
    m_container->read(state::hubEpgProvider).want({channel()});
}

// The redraw is needed even when the entry stays the same, because the time left and the progress
// depend on the clock.
void HubLiveCardState::onTick() {
    ask();
    redraw();
}

void HubLiveCardState::onTable() {
    if (!m_container) return;
    const state::HubEpgEntry* entry = m_container->read(state::hubEpgProvider).entryFor(key());
    const bool has = entry != nullptr;
    const std::uint64_t serial = has ? entry->serial : 0;
    // The signal covers the whole table, so most of the filtering happens here: a card holding
    // serial 5 ignores the signal until its entry has another serial, appears or vanishes. The
    // separate flag tells a missing entry from one with serial 0.
    if (has == m_hasEntry && serial == m_serial) return;
    m_hasEntry = has;
    m_serial = serial;
    redraw();
}

void HubLiveCardState::redraw() {
    const state::HubEpgEntry* entry = m_container ? m_container->read(state::hubEpgProvider).entryFor(key()) : nullptr;
    HubLiveLines lines = hubLiveLines(entry ? &entry->programmes : nullptr, Clock::instance().nowMs());
    // Stops needless signals: a card showing the no-guide text stays quiet from tick to tick.
    if (lines == m_lines) return;
    m_lines = std::move(lines);
    Q_EMIT linesChanged();
}

void HubLiveCardState::redrawLogo() {
    const bool show = m_container ? m_container->read(state::showChannelLogosProvider).state() : true;
    HubLogoChoice logo = hubLogoChoice(show, m_name, m_icon);
    if (logo == m_logo) return;
    m_logo = std::move(logo);
    Q_EMIT logoChanged();
}

} // namespace tarvo::features::favourites
