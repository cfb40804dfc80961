/*
 * Backs the home layout, network and advanced settings pages with objects that read and write
 * cells of a shared container and signal QML when something moves. The home page rebuilds its rows
 * whenever the belt order or the hidden set changes. The network page publishes a measurement in a
 * cell and derives its texts from that cell. The advanced page runs its clearing actions as
 * coroutines that first empty stored content and then invalidate the active playlist's content
 * repository, with one progress text serving as both display and lock. Without a container the
 * pages stay inert and show defaults.
 */
#include "MaintenanceStates.h"

#include "SettingsCells.h"
#include "core/Preferences.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/database/AppDatabase.h"
#include "data/repositories/TarvonetRepository.h"
#include "data/sources/SpeedTest.h"
#include "player/cast/CastService.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/ServiceCells.h"
#include "state/app/UiContext.h"
#include "state/health/StreamHealth.h"
#include "state/hidden/HiddenContent.h"
#include "state/home/HomeBeltOrder.h"
#include "state/logos/ChannelLogoCache.h"
#include "state/prefs/CatalogRefresh.h"
#include "state/presence/PresenceCells.h"
#include "state/settings/SettingsPages.h"
#include "widgets/artwork/ArtworkCache.h"
#include "widgets/artwork/ArtworkLoader.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

// ---- home layout ----

std::vector<state::RowRole<HomeBeltRow>> HomeBeltRow::roles() {
    return {{"beltId", &HomeBeltRow::id}, {"labelKey", &HomeBeltRow::labelKey}, {"shown", &HomeBeltRow::visible}};
}

HomeLayoutState::HomeLayoutState(QObject* parent) : HomeLayoutState(ui::appContainer(), parent) {}

HomeLayoutState::HomeLayoutState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    if (!m_container) return;
    auto again = [this] { refresh(); };
    // The order and the hidden set are separate notifiers and a row depends on both, so either one
    // rebuilds the list.
    followNotifier(this, *m_container, state::homeBeltOrderProvider, again);
    followNotifier(this, *m_container, state::hiddenHomeBeltsProvider, again);
    refresh();
}

// Hidden belts stay in the list with their flag off, because the page must still offer them to be
// switched on again.
void HomeLayoutState::refresh() {
    if (!m_container) return;
    const auto& hidden = m_container->read(state::hiddenHomeBeltsProvider);
    std::vector<HomeBeltRow> rows;
    for (state::HomeBelt belt : m_container->read(state::homeBeltOrderProvider).state()) {
        const QString id = state::homeBeltKey(belt);
        rows.push_back({id, state::homeBeltLabelKey(belt), !hidden.contains(id)});
    }
    m_rows.setRows(std::move(rows));
}

// The rows are not touched here; they follow from the order notifier. An unknown key ends without
// a signal, while a known one sends moved() even if the belt had no place left to go.
void HomeLayoutState::moveUp(const QString& beltId) {
    const auto belt = state::homeBeltOfKey(beltId);
    if (!m_container || !belt) return;
    m_container->read(state::homeBeltOrderProvider).moveUp(*belt);
    Q_EMIT moved(beltId, true);
}

void HomeLayoutState::moveDown(const QString& beltId) {
    const auto belt = state::homeBeltOfKey(beltId);
    if (!m_container || !belt) return;
    m_container->read(state::homeBeltOrderProvider).moveDown(*belt);
    Q_EMIT moved(beltId, false);
}

void HomeLayoutState::toggle(const QString& beltId) {
    // The key is checked against the known belts first, so a stray id does not get into the hidden
    // set.
    if (!m_container || !state::homeBeltOfKey(beltId)) return;
    auto& hidden = m_container->read(state::hiddenHomeBeltsProvider);
    hidden.setHidden(beltId, !hidden.contains(beltId));
}

void HomeLayoutState::reset() {
    if (!m_container) return;
    m_container->read(state::homeBeltOrderProvider).reset();
    m_container->read(state::hiddenHomeBeltsProvider).clear();
}

// ---- network ----

QString speedVerdictKey(double mbps) {
    // The bounds are inclusive and tested from the top: 25 is excellent, 10 is good, 9.9 is fair,
    // and anything under 5, zero included, is poor.
    if (mbps >= 25) return u"speed_excellent"_s;
    if (mbps >= 10) return u"speed_good"_s;
    if (mbps >= 5) return u"speed_fair"_s;
    return u"speed_poor"_s;
}

// 20 Mbps fills 0.4 of the bar; 80 would give 1.6 and is held at 1.
double speedBarFill(double mbps) { return std::clamp(mbps / 50.0, 0.0, 1.0); }

NetworkState::NetworkState(QObject* parent) : NetworkState(ui::appContainer(), parent) {}

NetworkState::NetworkState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    if (!m_container) return;
    // A result the heartbeat measured for the service shows here too.
    followCells(
        this, *m_container, [this] { Q_EMIT changed(); }, state::connStatsProvider);
}

// The page keeps no copy of the result: the getters below come through here, so they agree with
// each other and with whoever last wrote the cell.
std::optional<SpeedResult> NetworkState::result() const {
    return m_container ? m_container->read(state::connStatsProvider) : std::nullopt;
}

bool NetworkState::hasResult() const { return result().has_value(); }

QString NetworkState::speedText() const {
    const auto r = result();
    // One decimal, always with a point whatever the language: 23.46 becomes "23.5".
    return r ? QString::number(r->downMbps, 'f', 1) : u"—"_s;
}

QString NetworkState::verdictKey() const {
    const auto r = result();
    return r ? speedVerdictKey(r->downMbps) : QString();
}

double NetworkState::fill() const {
    const auto r = result();
    return r ? speedBarFill(r->downMbps) : 0.0;
}

QString NetworkState::latencyText() const {
    const auto r = result();
    // A result can carry a speed without a latency, so the latency is tested on its own.
    return r && r->latencyMs ? u" "_s + QString::number(*r->latencyMs) + u" "_s + i18n::trKey(u"latency_unit_ms"_s)
                             : u" —"_s;
}

bool NetworkState::castRelay() const {
    if (!m_container) return false;
    const auto value = m_container->read(state::preferencesProvider)->value(cast::CastService::kRelayPreference);
    // Just a stored boolean true switches the relay on; a missing value or one of another type
    // reads as off.
    return value && value->isBool() && value->toBool();
}

void NetworkState::setCastRelay(bool on) {
    if (!m_container) return;
    m_container->read(state::preferencesProvider)->setValue(cast::CastService::kRelayPreference, on);
    // The constructor follows the speed cell but not the preferences, so without this signal the
    // switch would keep its old look.
    Q_EMIT changed();
}

void NetworkState::runTest() {
    if (m_busy) return;
    runDetached(runTestTask(), u"settingsSpeedTest"_s);
}

namespace {
// The extra report with the new figures; its answer is not waited for by the page.
QCoro::Task<> reportSpeed(std::shared_ptr<tarvonet::TarvonetRepository> repository, SpeedResult measured) {
    // A free coroutine with its arguments held by value, so the report can finish after the page
    // is gone. A failure is logged and ends here; the measurement already shown is not affected.
    tarvonet::HeartbeatInputs in;
    in.screen = u"Settings"_s;
    in.downKbps = measured.downKbps();
    in.rttMs = measured.latencyMs;
    try {
        auto sending = repository->heartbeat(in);
        co_await std::move(sending);
    } catch (...) {
        log::caught(u"settings speed heartbeat");
    }
}
} // namespace

QCoro::Task<> NetworkState::runTestTask() {
    // Checked again although runTest() has done so, because this task is public and can be started
    // directly.
    if (m_busy || !m_container) co_return;
    m_busy = true;
    Q_EMIT changed();
    QPointer<NetworkState> self(this);
    auto service = m_container->read(state::speedTestServiceProvider);
    // A missing service and a measurement without a result both leave this empty and end in the
    // same failure message.
    std::optional<SpeedResult> measured;
    if (service) {
        auto measuring = service->measure();
        measured = co_await std::move(measuring);
    }
    if (!self || !m_container) co_return;
    // Cleared before the result is published, so that a listener woken by the cell already sees
    // the page idle.
    m_busy = false;
    // The cell is left alone on failure, so an earlier result stays on screen.
    if (!measured) {
        Q_EMIT changed();
        Q_EMIT message(i18n::trKey(u"speed_measure_failed"_s));
        co_return;
    }
    m_container->set(state::connStatsProvider, measured);
    Q_EMIT changed();
    if (auto repository = m_container->read(state::tarvonetRepositoryProvider))
        runDetached(reportSpeed(repository, *measured), u"settingsSpeedReport"_s);
}

// ---- advanced ----

namespace {
// The position is the contract: the index is the numeric value of CatalogRefresh, both when the
// current choice is read and when the answer is cast back. Reordering this table alone would
// attach labels to the wrong settings.
const std::array<const char16_t*, 4> kRefreshKeys{u"refresh_auto", u"refresh_daily", u"refresh_2days",
                                                  u"refresh_weekly"};
// Values outside the table are held at its ends, so -1 gives the first key and 7 the last, and the
// array is not read out of bounds.
QString refreshKeyOf(int index) {
    if (index > 2) return QString::fromUtf16(kRefreshKeys[3]);
    if (index == 2) return QString::fromUtf16(kRefreshKeys[2]);
    if (index == 1) return QString::fromUtf16(kRefreshKeys[1]);
    return QString::fromUtf16(kRefreshKeys[0]);
}
} // namespace

// Each choice carries its index as text. With current 2, the choice "2" gets the filled circle,
// the filled look and the focus. "cancel" is not a number, which is how pickCatalogRefreshTask()
// tells it from a choice.
Question catalogRefreshQuestion(int current) {
    Question q;
    q.title = i18n::trKey(u"content_refresh"_s);
    q.body = i18n::trKey(u"content_refresh_hint"_s);
    for (int i = 0; i < 4; ++i)
        q.choices.push_back({QString::number(i), (i == current ? u"◉  "_s : u"○  "_s) + i18n::trKey(refreshKeyOf(i)),
                             i == current ? u"filled"_s : u"plain"_s});
    q.choices.push_back({u"cancel"_s, i18n::trKey(u"cancel"_s), u"plain"_s});
    q.focusValue = QString::number(current);
    return q;
}

AdvancedState::AdvancedState(QObject* parent) : AdvancedState(ui::appContainer(), parent) {}

AdvancedState::AdvancedState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    if (!m_container) return;
    followNotifier(this, *m_container, state::catalogRefreshProvider, [this] { Q_EMIT changed(); });
}

QString AdvancedState::refreshLabel() const {
    if (!m_container) return {};
    return i18n::trKey(refreshKeyOf(int(m_container->read(state::catalogRefreshProvider).state())));
}

// The text is also the lock: running() is true while it is not empty, so each action must set it
// back to empty at its end or the clearing actions stay blocked.
void AdvancedState::setProgress(const QString& text) {
    m_progress = text;
    Q_EMIT changed();
}

void AdvancedState::pickCatalogRefresh() { runDetached(pickCatalogRefreshTask(), u"settingsRefreshPick"_s); }
void AdvancedState::clearCache() {
    if (!running()) runDetached(clearCacheTask(), u"settingsClearCache"_s);
}
void AdvancedState::forceResync() {
    if (!running()) runDetached(forceResyncTask(), u"settingsForceResync"_s);
}
void AdvancedState::resetApp() {
    if (!running()) runDetached(resetAppTask(), u"settingsResetApp"_s);
}

void AdvancedState::restartApp() {
    if (!m_container) return;
    // The cell holds a callable that may be empty; then nothing happens.
    if (const auto& restart = m_container->read(state::restartProgramProvider)) restart();
}

QCoro::Task<> AdvancedState::pickCatalogRefreshTask() {
    if (!m_container) co_return;
    const int current = int(m_container->read(state::catalogRefreshProvider).state());
    QPointer<AdvancedState> self(this);
    auto asking = m_ask(catalogRefreshQuestion(current));
    const std::optional<QString> answer = co_await std::move(asking);
    if (!self || !m_container || !answer) co_return;
    bool ok = false;
    const int chosen = answer->toInt(&ok);
    // The range is checked before the cast, so the cell is not given a value outside the four
    // choices.
    if (!ok || chosen < 0 || chosen > 3) co_return;
    m_container->read(state::catalogRefreshProvider).set(static_cast<state::CatalogRefresh>(chosen));
}

// Turns a database error into false, so that callers reach the lines that clear the progress text.
// The container is used unchecked: callers must have tested it.
QCoro::Task<bool> AdvancedState::resetContent() {
    try {
        auto database = m_container->read(state::appDatabaseProvider);
        auto resetting = database->resetContent();
        co_await std::move(resetting);
        co_return true;
    } catch (...) {
        log::caught(u"settings resetContent");
        co_return false;
    }
}

QCoro::Task<> AdvancedState::clearCacheTask() {
    if (!m_container) co_return;
    QPointer<AdvancedState> self(this);
    // The container gets its own pointer in the coroutine's frame, since m_container cannot be
    // read once the page is destroyed. The clearing then goes on to its end without the page.
    QPointer<state::Container> container = m_container;
    setProgress(i18n::trKey(u"clear_cache"_s) + u" · "_s + i18n::trKey(u"please_wait"_s));
    bool ok = true;
    try {
        auto database = container->read(state::appDatabaseProvider);
        auto clearing = database->clearCache();
        co_await std::move(clearing);
    } catch (...) {
        log::caught(u"settings clearCache");
        // A failed database step skips the picture and logo steps and the success message, but not
        // the clearing of the progress text.
        ok = false;
    }
    if (ok) {
        // The pictures on disk: a failure here leaves them, and is not the user's concern.
        try {
            auto removing = ui::ArtworkLoader::instance().clearDiskCache();
            co_await std::move(removing);
        } catch (...) {
            log::caught(u"settings clearCache images");
        }
        state::clearChannelLogoCache();
        ui::clearDeadArtworkCache();
        // Comes last, so that a repository built anew finds the caches already emptied.
        if (container) container->invalidate(state::contentRepoForActivePlaylistProvider);
    }
    // From here on just the page's own display is left, which needs the object alive.
    if (!self) co_return;
    setProgress({});
    if (ok) Q_EMIT message(i18n::trKey(u"cache_cleared"_s));
}

// Differs from clearCacheTask() in what it empties: the content goes through resetContent(), and
// the pictures and logos on disk stay.
QCoro::Task<> AdvancedState::forceResyncTask() {
    if (!m_container) co_return;
    QPointer<AdvancedState> self(this);
    QPointer<state::Container> container = m_container;
    setProgress(i18n::trKey(u"force_resync"_s) + u" · "_s + i18n::trKey(u"please_wait"_s));
    auto resetting = resetContent();
    const bool ok = co_await std::move(resetting);
    if (ok && container) {
        // Streams hidden after failures come back with the fresh catalogue.
        container->read(state::streamHealthProvider).clear();
        // Runs after the health records are cleared, so the reloaded content is not judged by old
        // failures.
        container->invalidate(state::contentRepoForActivePlaylistProvider);
    }
    if (!self) co_return;
    setProgress({});
    if (ok) Q_EMIT message(i18n::trKey(u"resyncing"_s));
}

QCoro::Task<> AdvancedState::resetAppTask() {
    if (!m_container) co_return;
    QPointer<AdvancedState> self(this);
    auto asking = m_ask(Question::confirm(i18n::trKey(u"reset_app_confirm"_s), i18n::trKey(u"reset_app_message"_s),
                                          i18n::trKey(u"confirm"_s), true));
    const std::optional<QString> answer = co_await std::move(asking);
    // Anything but an explicit "yes", a dismissed dialog included, leaves everything as it was.
    // The progress text is set after this point, so the open question does not count as running.
    if (!self || !m_container || answer != u"yes"_s) co_return;
    QPointer<state::Container> container = m_container;
    setProgress(i18n::trKey(u"reset_app"_s) + u" · "_s + i18n::trKey(u"please_wait"_s));
    auto resetting = resetContent();
    const bool ok = co_await std::move(resetting);
    // The content is emptied through the same resetContent() as in a forced resync, but the stream
    // health is left as it is.
    if (ok && container) container->invalidate(state::contentRepoForActivePlaylistProvider);
    if (!self) co_return;
    setProgress({});
    if (ok) Q_EMIT message(i18n::trKey(u"app_reset"_s));
}

} // namespace tarvo::features::settings
