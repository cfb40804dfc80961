/*
 * Runs the account and parental settings flows as coroutines on a shared container. Invokable
 * methods start detached tasks, which wait for a service, a prompt or a write, check that their
 * page still exists, and then report through message() and flowDone(). Changing a PIN takes two
 * steps: changePinTask() confirms the current PIN, notes the profile in m_pinProfileId and emits
 * newPinWanted(); the view then answers with submitNewPin() or cancelNewPin(). Both properties and
 * tasks read the current profile through one helper, which returns a copy.
 */
#include "AccountStates.h"

#include "SettingsCells.h"
#include "SettingsRules.h"
#include "core/DeviceFacts.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/database/Tables.h"
#include "data/repositories/ProfileRepository.h"
#include "state/account/DeviceRename.h"
#include "state/account/LinkPages.h"
#include "state/adult/AdultCells.h"
#include "state/adult/AdultGate.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

namespace {

// Folds three cases into an empty result: no container, a cell without a value, and a value that
// holds no profile. The copy lets a task compare the profile it began with against the current one
// after a wait.
std::optional<db::Profile> currentProfileOf(state::Container* container) {
    if (!container) return std::nullopt;
    const auto& current = container->read(state::currentProfileProvider);
    if (!current.value() || !*current.value()) return std::nullopt;
    return *current.value();
}

// An empty string counts as no PIN, just like a missing one.
bool hasOwnPin(const db::Profile& p) { return p.parentalPin && !p.parentalPin->isEmpty(); }

} // namespace

QString parentalSubtitleKey(const std::optional<db::Profile>& profile) {
    if (!profile) return {};
    return profile->isKid ? u"parental_kid_blocked"_s : u"parental_adult_pin_protected"_s;
}

QString renameMessageKey(const std::optional<QString>& stored) {
    if (!stored) return u"name_this_device_failed"_s;
    return stored->isEmpty() ? u"name_this_device_cleared"_s : u"name_this_device_saved"_s;
}

// ---- account ----

AccountState::AccountState(QObject* parent) : AccountState(ui::appContainer(), parent) {}

AccountState::AccountState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    // The device name lives outside the container, so it has its own connection and works without
    // one.
    connect(MyDeviceName::listenable(), &MyDeviceName::valueChanged, this, &AccountState::changed);
    if (m_container)
        followCells(
            this, *m_container, [this] { Q_EMIT changed(); }, state::currentProfileProvider);
}

QString AccountState::deviceName() const { return MyDeviceName::listenable()->value(); }

QString AccountState::parentalSubtitle() const { return parentalSubtitleKey(currentProfileOf(m_container)); }

void AccountState::saveDeviceName(const QString& name) {
    runDetached(saveDeviceNameTask(name), u"settingsDeviceName"_s);
}

void AccountState::openLinkDevice() {
    if (!m_container) return;
    // The cell holds a callable. It is copied out first and the call's task is then run detached,
    // so the page need not stay open for it.
    const state::OpenLinkPage open = m_container->read(state::openLinkDeviceProvider);
    runDetached(open(), u"settingsLinkDevice"_s);
}

// Takes the name by value: the coroutine outlives the call that started it, and a reference could
// dangle after the first wait.
QCoro::Task<> AccountState::saveDeviceNameTask(QString name) {
    QPointer<AccountState> self(this);
    if (!m_container) co_return;
    const state::RenameThisDevice rename = m_container->read(state::renameThisDeviceProvider);
    std::optional<QString> stored;
    try {
        auto renaming = rename(name);
        stored = co_await std::move(renaming);
    } catch (...) {
        // A failed call says nothing: only the service's own answers are reported.
        log::caught(u"settings renameThisDevice");
        // The flow still ends for whoever waits on it, though no message is shown.
        if (self) Q_EMIT self->flowDone();
        co_return;
    }
    if (!self) co_return;
    // Sent before flowDone(), so a listener that waits for the end of the flow already has the
    // message.
    Q_EMIT message(renameMessageKey(stored));
    Q_EMIT flowDone();
}

// ---- parental ----

ParentalState::ParentalState(QObject* parent) : ParentalState(ui::appContainer(), parent) {}

ParentalState::ParentalState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    // mode() depends on the profile and adultVisible() on the visibility cell; both properties
    // notify through changed(), so both cells are followed.
    if (m_container)
        followCells(
            this, *m_container, [this] { Q_EMIT changed(); }, state::currentProfileProvider,
            state::adultVisibilityProvider);
}

std::optional<db::Profile> ParentalState::profile() const { return currentProfileOf(m_container); }

// "none" also covers a profile that has not loaded yet.
QString ParentalState::mode() const {
    const auto p = profile();
    if (!p) return u"none"_s;
    return p->isKid ? u"kid"_s : u"adult"_s;
}

bool ParentalState::adultVisible() const {
    return m_container && m_container->read(state::adultVisibilityProvider) == AdultVisibility::visible;
}

void ParentalState::toggleUnlock(bool visibleNow) {
    runDetached(toggleUnlockTask(visibleNow), u"settingsAdultUnlock"_s);
}

// The direction comes from what the row showed when it was selected, not from the current state,
// so a change in between can't turn a request to lock into an unlock. A missing or kid profile
// stops before any prompt.
QCoro::Task<> ParentalState::toggleUnlockTask(bool visibleNow) {
    QPointer<ParentalState> self(this);
    QPointer<state::Container> container = m_container;
    const auto p = profile();
    if (!container || !p || p->isKid) co_return;
    if (visibleNow) {
        // Locking again needs no PIN and no wait.
        state::lockAdult(*container);
        Q_EMIT message(u"adult_relocked"_s);
        Q_EMIT flowDone();
        co_return;
    }
    bool passed = false;
    if (hasOwnPin(*p)) {
        auto asking = state::showPinPrompt(*container, p->id, u"enter_pin_unlock_adult"_s);
        passed = co_await std::move(asking);
    } else {
        // No built-in PIN opens anything: a profile without one chooses it first.
        const state::PinPrompts prompts = container->read(state::pinPromptsProvider);
        // The create prompt may be unset; passed then stays false and the flow ends without
        // unlocking.
        if (prompts.create) {
            auto choosing = prompts.create(p->id, u"set_pin_adult"_s);
            passed = co_await std::move(choosing);
        }
    }
    if (!self || !container) co_return;
    // The PIN counts for the profile it was asked for only.
    const auto now = currentProfileOf(container);
    // The profile is read again because it can change while the prompt is open. If A's PIN was
    // entered but B is now current, the ids differ and nothing is unlocked; the same holds if the
    // profile has become a kid's. flowDone() follows either way.
    if (passed && now && now->id == p->id && !now->isKid) {
        state::markAdultUnlocked(*container);
        Q_EMIT message(u"adult_unlocked_session"_s);
    }
    Q_EMIT flowDone();
}

void ParentalState::changePin() { runDetached(changePinTask(), u"settingsChangePin"_s); }

QCoro::Task<> ParentalState::changePinTask() {
    QPointer<ParentalState> self(this);
    QPointer<state::Container> container = m_container;
    const auto p = profile();
    if (!container || !p || p->isKid) co_return;
    // A profile without a PIN of its own has nothing to confirm.
    if (hasOwnPin(*p)) {
        auto asking = state::showPinPrompt(*container, p->id, u"enter_current_pin"_s);
        const bool passed = co_await std::move(asking);
        if (!self) co_return;
        if (!passed) {
            Q_EMIT flowDone();
            co_return;
        }
    }
    // Noted only after the current PIN was confirmed or found to be absent. The new PIN goes to
    // this profile even if another becomes current while the dialog is open.
    m_pinProfileId = p->id;
    Q_EMIT newPinWanted();
}

bool ParentalState::submitNewPin(const QString& pin) {
    // A refused text leaves m_pinProfileId alone, so the user can correct it without confirming
    // the old PIN again.
    if (!acceptableNewPin(pin)) return false;
    // Takes the id and empties the member in one step, so one confirmation allows one write and a
    // second save stores nothing.
    const QString profileId = std::exchange(m_pinProfileId, QString());
    // The result speaks of the text, not of a write: an acceptable PIN gives true even when no
    // profile is pending.
    if (profileId.isEmpty()) return true;
    runDetached(storePinTask(profileId, pin), u"settingsStorePin"_s);
    return true;
}

void ParentalState::cancelNewPin() {
    // Forgets the confirmation, so a later submitNewPin() can't store anything until changePin()
    // has run again.
    m_pinProfileId.clear();
    Q_EMIT flowDone();
}

QCoro::Task<> ParentalState::storePinTask(QString profileId, QString pin) {
    QPointer<ParentalState> self(this);
    if (!m_container) co_return;
    const auto repo = m_container->read(state::profileRepositoryProvider);
    // Stays 0 when setPin() throws, so an exception and a write that matched no profile take the
    // same path below.
    int rows = 0;
    try {
        auto storing = repo->setPin(profileId, pin);
        rows = co_await std::move(storing);
    } catch (...) {
        log::caught(u"settings setPin");
    }
    if (!self) co_return;
    // Nothing stored (the profile went, or the write failed): no message, the old PIN stays.
    if (rows > 0) Q_EMIT message(u"pin_changed"_s);
    Q_EMIT flowDone();
}

} // namespace tarvo::features::settings
