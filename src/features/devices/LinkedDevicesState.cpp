/*
 * Runs the linked-devices page: this device's link code and PIN, the list of linked devices with
 * their watching lines, and the actions new code, claim, unlink and sync. An action's plain method
 * starts its coroutine detached; the coroutine sets the busy flag, does the work and reports
 * through message and flowDone. Claim and unlink then go through load, which fetches code and list
 * anew and ends in rebuildRows. rebuildRows also runs when adult visibility, the cross-device
 * history or the language changes, working from the list last fetched.
 */
#include "LinkedDevicesState.h"

#include "DeviceLinkRules.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/database/SyncSignal.h"
#include "data/repositories/TarvonetRepository.h"
#include "state/account/LinkPages.h"
#include "state/adult/AdultCells.h"
#include "state/app/ServiceCells.h"
#include "state/app/UiContext.h"
#include "state/live/LiveListSeams.h"
#include "widgets/manage/ManageKit.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace tarvo::features::devices {

LinkedDevicesState::LinkedDevicesState(QObject* parent) : LinkedDevicesState(ui::appContainer(), parent) {}

LinkedDevicesState::LinkedDevicesState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    if (m_container) {
        for (state::CellBase* cell :
             {static_cast<state::CellBase*>(&m_container->cell(state::adultVisibilityProvider)),
              static_cast<state::CellBase*>(&m_container->cell(state::crossDeviceHistoryProvider))})
            connect(cell, &state::CellBase::changed, this, &LinkedDevicesState::rebuildRows);
        (void)m_container->read(state::adultVisibilityProvider);
        (void)m_container->read(state::crossDeviceHistoryProvider);
    }
    // The watching lines are whole sentences of the page's language.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &LinkedDevicesState::rebuildRows);
    runDetached(load(), u"linkedDevicesLoad"_s);
}

// Emits only on a real change. The actions test the flag on entry, so one that finds another in
// progress does nothing.
void LinkedDevicesState::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    Q_EMIT changed();
}

// Replaces the whole row set from m_linked and asks the repository nothing itself, so a changed
// setting needs no reload. Without a container, adult titles stay hidden and no title counts as a
// channel's.
void LinkedDevicesState::rebuildRows() {
    bool adultVisible = false;
    QSet<QString> channelTitles;
    if (m_container) {
        adultVisible = m_container->read(state::adultVisibilityProvider) == AdultVisibility::visible;
        // Trimmed because watchingTitle looks up trimmed titles: " News 24 " and "News 24" have to
        // meet.
        for (const auto& row : m_container->read(state::crossDeviceHistoryProvider))
            if (row.contentType == u"channel"_s) channelTitles.insert(row.title.trimmed());
    }
    std::vector<LinkedDeviceRow> rows;
    rows.reserve(size_t(m_linked.size()));
    for (const auto& device : m_linked) {
        LinkedDeviceRow row{device.deviceId, device.name, {}, device.direct};
        const QString title = device.nowWatching.value_or(QString());
        if (showsWatching(title, adultVisible))
            row.watching = i18n::fillPlaceholder(i18n::trKey(u"link_now_watching"_s), u"{title}",
                                                 watchingTitle(title, channelTitles));
        rows.push_back(std::move(row));
    }
    m_rows.setRows(std::move(rows));
    Q_EMIT changed();
}

// Fetches the code first, then the list, both into locals; the members are set only after the last
// wait, so code and list change together. A failed code request keeps the code already held, and
// the list is still asked for.
QCoro::Task<> LinkedDevicesState::load() {
    QPointer<LinkedDevicesState> self(this);
    if (!m_container) co_return;
    const auto repository = m_container->read(state::tarvonetRepositoryProvider);
    std::optional<tarvonet::LinkCode> code = m_code;
    try {
        auto asking = repository->deviceLinkCode(false);
        code = co_await std::move(asking);
    } catch (...) {
        // The error names no code, PIN or key.
        log::caught(u"LINK code load failed"_s);
        code = m_code;
    }
    if (!self) co_return;
    auto listing = repository->deviceLinkList();
    QList<tarvonet::LinkedDevice> linked = co_await std::move(listing);
    if (!self) co_return;
    m_code = code;
    m_linked = std::move(linked);
    m_loading = false;
    rebuildRows();
    Q_EMIT changed();
}

void LinkedDevicesState::copyCode() {
    if (m_busy || !m_code) return;
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(m_code->code + u"  "_s + m_code->pin);
    Q_EMIT message(i18n::trKey(u"code_copied"_s));
}

void LinkedDevicesState::newCode() {
    if (m_busy) return;
    runDetached(newCodeTask(), u"linkNewCode"_s);
}

// `confirmed` stands in for the dialog's answer when given; when empty, the user is asked. A
// refusal ends with flowDone and leaves the present code alone.
QCoro::Task<> LinkedDevicesState::newCodeTask(std::optional<bool> confirmed) {
    QPointer<LinkedDevicesState> self(this);
    if (m_busy || !m_container) co_return;
    bool yes = false;
    if (confirmed) {
        yes = *confirmed;
    } else {
        auto asking = ui::askManageConfirm(i18n::trKey(u"link_new_code"_s), i18n::trKey(u"link_new_code_warn"_s),
                                           i18n::trKey(u"link_new_code"_s), false);
        yes = co_await std::move(asking);
    }
    if (!self) co_return;
    // The busy flag is read again because the dialog was open without holding it, and another
    // action may have started meanwhile.
    if (!yes || m_busy) {
        Q_EMIT flowDone();
        co_return;
    }
    setBusy(true);
    const auto repository = m_container->read(state::tarvonetRepositoryProvider);
    try {
        auto asking = repository->deviceLinkCode(true);
        std::optional<tarvonet::LinkCode> fresh = co_await std::move(asking);
        if (!self) co_return;
        m_code = fresh;
        Q_EMIT changed();
    } catch (...) {
        log::caught(u"LINK new code failed"_s);
        if (!self) co_return;
        Q_EMIT message(i18n::trKey(u"link_no_connection"_s));
    }
    setBusy(false);
    Q_EMIT flowDone();
}

void LinkedDevicesState::claim(const QString& code, const QString& pin) {
    if (m_busy) return;
    runDetached(claimTask(code, pin), u"linkClaim"_s);
}

// The texts are taken by value, since the coroutine may run on after the caller's strings are
// gone. An entry of separators only, such as "--", cleans to nothing and is turned down without a
// request.
QCoro::Task<> LinkedDevicesState::claimTask(QString code, QString pin) {
    QPointer<LinkedDevicesState> self(this);
    if (m_busy || !m_container) co_return;
    const QString cleanCode = normaliseLinkInput(code);
    const QString cleanPin = normaliseLinkInput(pin);
    if (cleanCode.isEmpty() || cleanPin.isEmpty()) {
        Q_EMIT message(i18n::trKey(u"link_enter_both"_s));
        Q_EMIT flowDone();
        co_return;
    }
    setBusy(true);
    const auto repository = m_container->read(state::tarvonetRepositoryProvider);
    std::optional<QString> name;
    QString failure;
    // The specific refusal has to be caught before the catch-all, or it would read as no
    // connection. The handlers only pick the text, as C++ allows no co_await inside them; the
    // waiting work comes after.
    try {
        auto claiming = repository->deviceLinkClaim(cleanCode, cleanPin);
        name = co_await std::move(claiming);
    } catch (const tarvonet::LinkFailure& refused) {
        failure = i18n::trKey(linkErrorKey(refused.error()));
    } catch (...) {
        log::caught(u"LINK claim failed"_s);
        failure = i18n::trKey(u"link_no_connection"_s);
    }
    if (!self) co_return;
    if (name) {
        Q_EMIT linked();
        // Invalidated so the history is worked out again now that a device was added.
        m_container->cell(state::crossDeviceHistoryProvider).invalidate();
        SyncSignal::markUser();
        // The flag stays set through the reload, so no second action starts from the old list, and
        // the message naming the device comes after the new list is in place.
        auto loading = load();
        co_await std::move(loading);
        if (!self) co_return;
        Q_EMIT message(i18n::fillPlaceholder(i18n::trKey(u"link_added"_s), u"{name}", *name));
    } else {
        Q_EMIT message(failure);
    }
    setBusy(false);
    Q_EMIT flowDone();
}

void LinkedDevicesState::unlink(const QString& deviceId, const QString& name) {
    if (m_busy) return;
    runDetached(unlinkTask(deviceId, name), u"linkUnlink"_s);
}

QCoro::Task<> LinkedDevicesState::unlinkTask(QString deviceId, QString name, std::optional<bool> confirmed) {
    QPointer<LinkedDevicesState> self(this);
    if (m_busy || !m_container) co_return;
    bool yes = false;
    if (confirmed) {
        yes = *confirmed;
    } else {
        auto asking = ui::askManageConfirm(i18n::trKey(u"link_remove"_s),
                                           i18n::fillPlaceholder(i18n::trKey(u"link_remove_warn"_s), u"{name}", name),
                                           i18n::trKey(u"link_remove"_s), false);
        yes = co_await std::move(asking);
    }
    if (!self) co_return;
    if (!yes || m_busy) {
        Q_EMIT flowDone();
        co_return;
    }
    setBusy(true);
    const auto repository = m_container->read(state::tarvonetRepositoryProvider);
    // The result is not looked at: the reload below takes the list from the repository again
    // instead of removing the row here.
    auto unlinking = repository->deviceUnlink(deviceId);
    (void)co_await std::move(unlinking);
    if (!self) co_return;
    m_container->cell(state::crossDeviceHistoryProvider).invalidate();
    auto loading = load();
    co_await std::move(loading);
    if (!self) co_return;
    setBusy(false);
    Q_EMIT flowDone();
}

void LinkedDevicesState::syncNow() {
    if (m_busy) return;
    runDetached(syncNowTask(), u"linkSyncNow"_s);
}

QCoro::Task<> LinkedDevicesState::syncNowTask() {
    QPointer<LinkedDevicesState> self(this);
    if (m_busy || !m_container) co_return;
    setBusy(true);
    const state::ManualSync sync = m_container->read(state::manualSyncProvider);
    // Waits for a sync already running, for at most kSyncWaitLooks pauses of kSyncWaitStepMs each.
    // If it is busy at two looks and free at the third, two pauses pass and the run starts. An
    // unset busy function counts as idle.
    for (int look = 0; look < kSyncWaitLooks && sync.busy && sync.busy(); ++look) {
        auto pause = sleepFor(kSyncWaitStepMs, this);
        co_await pause;
        if (!self) co_return;
    }
    state::ManualSyncOutcome outcome;
    // Asked again because the loop also ends when its looks run out; a sync still busy then is not
    // joined by a second one, and the outcome stays as it was default-made.
    if (!sync.busy || !sync.busy()) {
        auto running = sync.run();
        outcome = co_await std::move(running);
    }
    if (!self) co_return;
    setBusy(false);
    Q_EMIT message(outcome.completed ? syncMessage(outcome) : i18n::trKey(u"link_no_connection"_s));
    Q_EMIT flowDone();
}

} // namespace tarvo::features::devices
