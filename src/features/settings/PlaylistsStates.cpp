/*
 * Feeds the content and playlist settings from cells and runs the playlist actions as coroutines.
 * A press enters through openMenu, act or useHere, whose task takes the running flag with begin,
 * asks its questions through m_ask and gives the flag back with end. Editing, removing and
 * deleting first wait for passPinGate, and the form or the deletion call receives the PIN it
 * returns. The page object and the container can both disappear during a co_await, so the tasks
 * hold them in QPointers and test those before using them again.
 */
#include "PlaylistsStates.h"

#include "ContentRules.h"
#include "SettingsCells.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/repositories/PlaylistRepository.h"
#include "data/repositories/TarvonetRepository.h"
#include "state/adult/PinLockout.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/app/UiContext.h"
#include "state/groups/GroupDialogSeam.h"
#include "state/health/PlaylistHealth.h"
#include "state/settings/SettingsPages.h"
#include "state/vod/MyCatalogueSeam.h"
#include "widgets/navigation/RootNavigator.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

namespace {

QString typeLabelOf(const QString& type) { return type.toUpper(); }

// Two kinds of absence end as nullopt: the cell has no value yet, or its value is an empty
// optional because no playlist is active. The result is a copy, so it stays valid when the cell
// changes later.
std::optional<db::Playlist> activeOf(state::Container& c) {
    const auto& active = c.read(state::activePlaylistProvider);
    if (!active.value() || !*active.value()) return std::nullopt;
    return **active.value();
}

// Keeps ASCII digits only, where QChar::isDigit would also accept digits of other scripts. "12 a4"
// gives "124", and text without digits gives an empty string.
QString digitsOf(const QString& text) {
    QString out;
    for (const QChar ch : text)
        if (ch >= u'0' && ch <= u'9') out.append(ch);
    return out;
}

// The seconds are fixed when the text is built, so it does not count down by itself; 30 gives the
// translated sentence followed by " 30s.".
QString lockText(int seconds) {
    return i18n::trKey(u"too_many_attempts_try_again_in"_s) + u' ' + QString::number(seconds) + u"s."_s;
}

} // namespace

// Delegates bind to these names, so renaming one here means changing the QML too. The id goes out
// as "playlistId" because "id" has its own meaning in QML.
std::vector<state::RowRole<PlaylistRow>> PlaylistRow::roles() {
    return {{"playlistId", &PlaylistRow::id},         {"name", &PlaylistRow::name},
            {"typeLabel", &PlaylistRow::typeLabel},   {"active", &PlaylistRow::active},
            {"expiryText", &PlaylistRow::expiryText}, {"expiryTone", &PlaylistRow::expiryTone}};
}

std::vector<state::RowRole<OffHereRow>> OffHereRow::roles() {
    return {{"entryId", &OffHereRow::id}, {"name", &OffHereRow::name}, {"typeLabel", &OffHereRow::typeLabel}};
}

// The prefix keeps playlist counts apart from other keys in the shared lockout: playlist "42" is
// counted under "playlist:42".
QString playlistPinLockKey(const QString& playlistId) { return u"playlist:"_s + playlistId; }

// ---- the content group ----

ContentGroupState::ContentGroupState(QObject* parent) : ContentGroupState(ui::appContainer(), parent) {}

// A null container is allowed: nothing is followed, the name stays empty and the open calls return
// at once.
ContentGroupState::ContentGroupState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    if (m_container)
        followCells(
            this, *m_container, [this] { Q_EMIT changed(); }, state::activePlaylistProvider);
}

QString ContentGroupState::activeName() const {
    if (!m_container) return {};
    const auto p = activeOf(*m_container);
    return p ? p->name : QString();
}

void ContentGroupState::openCatalogue() {
    if (!m_container) return;
    const state::OpenMyCatalogue open = m_container->read(state::openMyCatalogueProvider);
    runDetached(open(), u"settingsMyCatalogue"_s);
}

// The manage callable can be unset, and then the press does nothing.
void ContentGroupState::openGroups(const QString& kind) {
    if (!m_container) return;
    const state::MediaGroupDialogs dialogs = m_container->read(state::mediaGroupDialogsProvider);
    if (dialogs.manage) runDetached(dialogs.manage(kind), u"settingsGroups"_s);
}

// ---- the playlists page ----

PlaylistsState::PlaylistsState(QObject* parent) : PlaylistsState(ui::appContainer(), parent) {}

PlaylistsState::PlaylistsState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    // Both counts are properties notified by changed, so a size change in either model has to be
    // passed on.
    connect(&m_rows, &state::RowListModelBase::countChanged, this, &PlaylistsState::changed);
    connect(&m_offHere, &state::RowListModelBase::countChanged, this, &PlaylistsState::changed);
    if (!m_container) return;
    followCells(
        this, *m_container, [this] { refreshRows(); }, state::playlistsProvider, state::activePlaylistProvider,
        state::activePlaylistAccountProvider);
    // The rows and the error hold text already translated, so a language change must rebuild them.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &PlaylistsState::refreshRows);
    // Following reports later changes only, so the first fill is made here by hand.
    refreshRows();
    reloadOffHere();
}

// Rebuilds phase, error and rows from the cells. Changes within the rows reach the view through
// the model; changed is emitted here only when phase or error text differs from before.
void PlaylistsState::refreshRows() {
    if (!m_container) return;
    const auto& list = m_container->read(state::playlistsProvider);
    const QString before = m_phase + m_error;
    // The error is tested before the value, so a list that carries both shows as an error. The
    // rows from the last good read stay in the model.
    if (list.hasError()) {
        m_phase = u"error"_s;
        m_error = i18n::trKey(u"error"_s) + u": "_s + list.error;
    } else if (!list.value()) {
        m_phase = u"loading"_s;
    } else {
        m_phase = u"ready"_s;
        const auto active = activeOf(*m_container);
        // The account cell describes the active playlist alone, so the expiry is worked out once
        // and put on that row; other rows keep empty expiry fields.
        std::optional<PlaylistExpiry> expiry;
        const auto& account = m_container->read(state::activePlaylistAccountProvider);
        if (account.value() && *account.value())
            expiry = expiryFromEpoch(i18n::LocaleController::instance().languageCode(),
                                     (*account.value())->expiryEpoch());
        std::vector<PlaylistRow> rows;
        for (const auto& p : *list.value()) {
            PlaylistRow row{p.id, p.name, typeLabelOf(p.type), active && active->id == p.id, {}, {}};
            if (row.active && expiry) {
                row.expiryText = expiry->label;
                row.expiryTone = expiryTone(*expiry);
            }
            rows.push_back(std::move(row));
        }
        m_rows.setRows(std::move(rows));
    }
    if (before != m_phase + m_error) Q_EMIT changed();
}

// Gives a copy, so a task can keep using the playlist across a co_await while the list is
// reloaded. An unknown id and a list not loaded yet both give nullopt.
std::optional<db::Playlist> PlaylistsState::playlist(const QString& id) const {
    if (!m_container) return std::nullopt;
    const auto* list = m_container->read(state::playlistsProvider).value();
    if (!list) return std::nullopt;
    for (const auto& p : *list)
        if (p.id == id) return p;
    return std::nullopt;
}

void PlaylistsState::reloadOffHere() { runDetached(loadOffHere(), u"settingsOffHere"_s); }

QCoro::Task<> PlaylistsState::loadOffHere() {
    QPointer<PlaylistsState> self(this);
    if (!m_container) co_return;
    // Each call takes a new number, and only the latest may fill the model. If call 1 is still
    // waiting when call 2 starts, the member is 2, so the answer to call 1 is dropped whenever it
    // arrives.
    const int generation = ++m_offHereGeneration;
    const auto service = m_container->read(state::tarvonetRepositoryProvider);
    auto reading = service->accountLibrary();
    const QList<tarvonet::LibraryEntry> library = co_await std::move(reading);
    // The self test must come first, because the generation is a member of the object that may be
    // gone.
    if (!self || generation != m_offHereGeneration) co_return;
    std::vector<OffHereRow> rows;
    for (const auto& e : library)
        if (!e.enabled) rows.push_back({e.id, e.name, typeLabelOf(e.type)});
    m_offHere.setRows(std::move(rows));
}

// Test and set happen with no suspension between them, so two presses handled on the same thread
// cannot both get through. A task that got true must reach end, or later actions stay refused.
bool PlaylistsState::begin() {
    if (m_running) return false;
    m_running = true;
    Q_EMIT changed();
    return true;
}

void PlaylistsState::end() {
    // The flag is cleared before the signals go out, so a handler of flowDone can start the next
    // action directly.
    m_running = false;
    Q_EMIT changed();
    Q_EMIT flowDone();
}

void PlaylistsState::openMenu(const QString& playlistId) {
    // A quick refusal only; begin inside the task makes the binding decision.
    if (m_running) return;
    runDetached(menuTask(playlistId), u"settingsPlaylistMenu"_s);
}

void PlaylistsState::act(const QString& playlistId, const QString& action) {
    if (m_running) return;
    runDetached(actTask(playlistId, action), u"settingsPlaylistAction"_s);
}

void PlaylistsState::useHere(const QString& entryId) {
    if (m_running) return;
    runDetached(useHereTask(entryId), u"settingsUseHere"_s);
}

void PlaylistsState::addPlaylist() {
    if (!m_container) return;
    const state::OpenPlaylistForm open = m_container->read(state::openPlaylistFormProvider);
    runDetached(open(QString(), QString()), u"settingsAddPlaylist"_s);
}

QCoro::Task<> PlaylistsState::menuTask(QString playlistId) {
    const auto p = playlist(playlistId);
    // The lookup comes before begin, so an unknown id leaves the flag untouched and needs no end.
    if (!p || !begin()) co_return;
    QPointer<PlaylistsState> self(this);
    const bool isActive = m_container && activeOf(*m_container) && activeOf(*m_container)->id == p->id;
    Question q;
    q.title = p->name;
    // The active playlist gets no "activate" choice. Its menu therefore starts with "edit", which
    // then also takes the focus, as the focus follows the first choice.
    if (!isActive) q.choices.push_back({u"activate"_s, i18n::trKey(u"set_active"_s), u"plain"_s});
    q.choices.push_back({u"edit"_s, i18n::trKey(u"edit"_s), u"plain"_s});
    q.choices.push_back({u"remove_here"_s, i18n::trKey(u"remove_this_device"_s), u"plain"_s});
    q.choices.push_back({u"delete"_s, i18n::trKey(u"delete_from_account"_s), u"danger"_s});
    q.focusValue = q.choices.front().value;
    auto asking = m_ask(std::move(q));
    const std::optional<QString> chosen = co_await std::move(asking);
    if (!self) co_return;
    // No value means the menu was dismissed; the flow still goes on to end so that the flag is
    // released.
    if (chosen) {
        auto acting = runAction(playlistId, *chosen);
        co_await std::move(acting);
        if (!self) co_return;
    }
    end();
}

QCoro::Task<> PlaylistsState::actTask(QString playlistId, QString action) {
    if (!begin()) co_return;
    QPointer<PlaylistsState> self(this);
    auto acting = runAction(std::move(playlistId), std::move(action));
    co_await std::move(acting);
    if (self) end();
}

// Expects the caller to hold the running flag and does not take it itself, which lets menuTask
// call it while its own flag is set. The playlist is looked up afresh, since it may have vanished
// while a menu was open. An action value not handled below does nothing.
QCoro::Task<> PlaylistsState::runAction(QString playlistId, QString action) {
    QPointer<PlaylistsState> self(this);
    QPointer<state::Container> container = m_container;
    const auto p = playlist(playlistId);
    if (!p || !container) co_return;
    log::line(u"SETTINGS", {{u"playlist_action", action}, {u"playlist", playlistId}});
    if (action == u"activate"_s) {
        try {
            auto repo = container->read(state::playlistRepositoryProvider);
            auto setting = repo->setActive(p->id);
            co_await std::move(setting);
        } catch (...) {
            log::caught(u"settings setActive");
            // Stops before any page is popped or the program restarted, so the user stays where
            // they were.
            co_return;
        }
        if (!self || !container) co_return;
        // Pops until the navigator reports nothing more to pop, and only then restarts. These pops
        // can take this page away too, so what follows uses the local container pointer and no
        // members.
        if (auto* nav = ui::RootNavigator::root())
            while (nav->pop()) {
            }
        const state::RestartProgram restart = container->read(state::restartProgramProvider);
        restart();
        co_return;
    }
    if (action == u"edit"_s) {
        auto gating = passPinGate(p->id);
        const std::optional<PinPass> pass = co_await std::move(gating);
        if (!self || !pass || !container) co_return;
        const state::OpenPlaylistForm open = container->read(state::openPlaylistFormProvider);
        auto editing = open(p->id, pass->pin);
        co_await std::move(editing);
        co_return;
    }
    if (action == u"remove_here"_s) {
        auto removing = removeHere(*p);
        co_await std::move(removing);
        co_return;
    }
    if (action == u"delete"_s) {
        auto deleting = deleteFromAccount(*p);
        co_await std::move(deleting);
    }
}

// The order matters: PIN gate, data counts, confirmation, switching off at the service, and last
// the local removal.
QCoro::Task<> PlaylistsState::removeHere(db::Playlist p) {
    QPointer<PlaylistsState> self(this);
    QPointer<state::Container> container = m_container;
    auto gating = passPinGate(p.id);
    const std::optional<PinPass> pass = co_await std::move(gating);
    if (!self || !pass || !container) co_return;
    const auto database = container->read(state::appDatabaseProvider);
    // Counted before the question because the warning text names what would be lost. If counting
    // fails, nothing is asked and nothing is removed.
    db::PlaylistDataCounts counts;
    try {
        auto counting = database->playlistDataCounts(p.id);
        counts = co_await std::move(counting);
    } catch (...) {
        log::caught(u"settings playlistDataCounts");
        co_return;
    }
    if (!self) co_return;
    auto asking = m_ask(
        Question::confirm(i18n::trKey(u"remove_this_device_confirm"_s).replace(u"%s"_s, p.name),
                          removeFromDeviceWarning([](const QString& k) { return i18n::trKey(k); }, counts),
                          i18n::trKey(u"remove"_s), true));
    const std::optional<QString> answer = co_await std::move(asking);
    // An empty optional also compares unequal to "yes", so dismissing the dialog counts as a
    // refusal.
    if (!self || answer != u"yes"_s || !container) co_return;
    const auto service = container->read(state::tarvonetRepositoryProvider);
    const std::optional<QString> serviceId = tarvonet::TarvonetRepository::serverIdFor(p.id);
    bool switchedOff = false;
    if (serviceId) {
        auto switching = service->setPlaylistEnabledHere(*serviceId, false);
        switchedOff = co_await std::move(switching);
    }
    if (!self || !container) co_return;
    // Local data is removed only after the service has reported the playlist switched off here;
    // otherwise it stays and the user is told.
    if (!switchedOff) {
        Q_EMIT message(i18n::trKey(u"remove_this_device_failed"_s));
        co_return;
    }
    try {
        auto repo = container->read(state::playlistRepositoryProvider);
        auto deleting = repo->remove(p.id);
        co_await std::move(deleting);
    } catch (...) {
        log::caught(u"settings removePlaylist");
    }
    // Drops the cached content repository so that the next read builds it from the playlists as
    // they now stand.
    if (container) container->invalidate(state::contentRepoForActivePlaylistProvider);
}

QCoro::Task<> PlaylistsState::deleteFromAccount(db::Playlist p) {
    QPointer<PlaylistsState> self(this);
    QPointer<state::Container> container = m_container;
    auto gating = passPinGate(p.id);
    const std::optional<PinPass> pass = co_await std::move(gating);
    if (!self || !pass || !container) co_return;
    auto asking = m_ask(Question::confirm(i18n::trKey(u"delete_from_account"_s) + u" — "_s + p.name + u"?"_s,
                                          i18n::trKey(u"delete_playlist_message"_s),
                                          i18n::trKey(u"delete_from_account"_s), true));
    const std::optional<QString> answer = co_await std::move(asking);
    if (answer != u"yes"_s || !container) co_return;
    // Once confirmed the deletion runs to its end, also when the page has gone meanwhile.
    try {
        const auto service = container->read(state::tarvonetRepositoryProvider);
        // Sends along the PIN the gate accepted, or the empty one when the gate asked for none.
        auto forgetting = service->forgetPlaylist(p.id, pass->pin);
        co_await std::move(forgetting);
    } catch (...) {
        log::caught(u"settings forgetPlaylist");
    }
    if (!container) co_return;
    try {
        auto repo = container->read(state::playlistRepositoryProvider);
        auto deleting = repo->remove(p.id);
        co_await std::move(deleting);
    } catch (...) {
        log::caught(u"settings deletePlaylist");
    }
    if (container) container->invalidate(state::contentRepoForActivePlaylistProvider);
}

// Gives a pass with an empty PIN when the service wants none, a pass with the typed PIN once
// accepted, and nullopt on dismissal, a failed check, or when the page or container has gone.
QCoro::Task<std::optional<PinPass>> PlaylistsState::passPinGate(QString playlistId) {
    QPointer<PlaylistsState> self(this);
    QPointer<state::Container> container = m_container;
    if (!container) co_return std::nullopt;
    const auto service = container->read(state::tarvonetRepositoryProvider);
    tarvonet::PinCheck first;
    try {
        // This first check carries no PIN and only finds out whether one is needed, so it is not
        // counted as an attempt.
        auto checking = service->checkPlaylistPin(playlistId);
        first = co_await std::move(checking);
    } catch (...) {
        log::caught(u"settings checkPlaylistPin");
        if (self) Q_EMIT message(i18n::trKey(u"pin_verify_failed"_s));
        co_return std::nullopt;
    }
    if (first.ok) co_return PinPass{};
    // Wrong PINs count like the profile PIN prompt's: after the third the gate is locked for a
    // while, and nothing typed meanwhile reaches the service.
    const QString lockKey = playlistPinLockKey(playlistId);
    QString error;
    // Each round asks once and carries its error text into the next question. Only a wrong PIN or
    // a running lock leads to another round.
    for (;;) {
        if (!self || !container) co_return std::nullopt;
        auto& lockout = container->read(state::pinLockoutProvider);
        // A lock left from an earlier visit shows its remaining time at once, before anything is
        // typed.
        if (lockout.stateFor(lockKey).isLocked()) error = lockText(lockout.stateFor(lockKey).secondsRemaining());
        Question q;
        q.kind = u"text"_s;
        q.title = i18n::trKey(u"enter_pin"_s);
        q.body = i18n::trKey(u"playlist_protected_pin"_s);
        q.hint = u"\u2022\u2022\u2022\u2022"_s;
        q.errorText = error;
        q.obscure = true;
        q.digitsOnly = true;
        q.maxLength = 4;
        q.okLabel = i18n::trKey(u"unlock"_s);
        auto asking = m_ask(std::move(q));
        const std::optional<QString> typed = co_await std::move(asking);
        if (!self || !container || !typed) co_return std::nullopt;
        const QString pin = digitsOf(*typed);
        auto& lock = container->read(state::pinLockoutProvider);
        // Tested again because time passes while the question is open. With 30 seconds left at
        // opening, an answer after 10 is turned back with about 20 shown, while one after 31 goes
        // to the service.
        if (lock.stateFor(lockKey).isLocked()) {
            error = lockText(lock.stateFor(lockKey).secondsRemaining());
            continue;
        }
        tarvonet::PinCheck answer;
        try {
            auto checking = service->checkPlaylistPin(playlistId, pin);
            answer = co_await std::move(checking);
        } catch (...) {
            log::caught(u"settings checkPlaylistPin");
            if (self) Q_EMIT message(i18n::trKey(u"pin_verify_failed"_s));
            // A check that throws says nothing about the PIN, so it ends the gate without counting
            // a failure.
            co_return std::nullopt;
        }
        if (!self || !container) co_return std::nullopt;
        auto& counts = container->read(state::pinLockoutProvider);
        if (answer.ok) {
            counts.recordSuccess(lockKey);
            co_return PinPass{pin};
        }
        // The failure that triggers the lock shows the waiting time instead of the wrong-PIN text.
        const bool locked = counts.recordFailure(lockKey);
        error = locked ? lockText(counts.stateFor(lockKey).secondsRemaining()) : i18n::trKey(u"wrong_pin"_s);
    }
}

QCoro::Task<> PlaylistsState::useHereTask(QString entryId) {
    if (!begin()) co_return;
    QPointer<PlaylistsState> self(this);
    QPointer<state::Container> container = m_container;
    const auto service = container->read(state::tarvonetRepositoryProvider);
    auto switching = service->setPlaylistEnabledHere(entryId, true);
    const bool on = co_await std::move(switching);
    if (on) {
        try {
            // The entry is already switched on at this point, so a failed sync is only logged and
            // the refreshes below still run.
            auto syncing = service->syncNow();
            (void)co_await std::move(syncing);
        } catch (...) {
            log::caught(u"settings useHere sync");
        }
        if (container) container->invalidate(state::contentRepoForActivePlaylistProvider);
        if (self) {
            // Reads the account's list again so that the entry now in use leaves the "not used
            // here" rows.
            auto reloading = loadOffHere();
            co_await std::move(reloading);
        }
    } else if (self) {
        Q_EMIT message(i18n::trKey(u"error"_s));
    }
    if (self) end();
}

} // namespace tarvo::features::settings
