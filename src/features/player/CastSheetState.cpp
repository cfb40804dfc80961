/*
 * Drives the cast sheet from search to result. begin() fetches the shared service cell, then
 * either shows the receiver already connected or searches; choose() picks from the receivers found
 * and runConnect() loads the item. The work runs in detached coroutines, and m_shown is what ends
 * them: close() clears it, and after each wait they test it and a guarded pointer before touching
 * members. A non-empty m_connectingName is the busy mark that holds back another search or choice.
 * The button's state at the end only follows the same cell.
 */
#include "features/player/CastSheetState.h"

#include "core/Preferences.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "state/app/UiContext.h"
#include "state/prefs/PrefHolders.h"

#include <exception>

namespace tarvo::features::player {

namespace {
QString castText(const QString& key) { return i18n::LocaleController::instance().tr(key); }

// Runs a task to its end without anyone waiting; its failures stay inside it.
QCoro::Task<> detach(QCoro::Task<> task) { return runDetached(std::move(task), QStringLiteral("cast sheet")); }
} // namespace

CastSheetState::CastSheetState(QObject* parent) : QObject(parent) {}

CastSheetState::~CastSheetState() = default;

// Looked up on first need and kept. The const getters read m_cell directly, so connected() stays
// false until this has run once; begin() calls it first for that reason.
CastServiceCell* CastSheetState::cell() {
    if (!m_cell) {
        if (state::Container* container = ui::appContainer()) m_cell = &container->read(castServiceProvider);
    }
    return m_cell.data();
}

bool CastSheetState::connected() const { return m_cell && m_cell->service().isConnected(); }

QString CastSheetState::headerTitle() const {
    return castText(connected() ? QStringLiteral("casting") : QStringLiteral("cast_to_device"));
}

QString CastSheetState::warningText() const {
    // A miss matters only while choosing a receiver, so the warning goes once one is connected.
    if (connected() || !m_miss) return {};
    return castText(*m_miss == state::CastMiss::Video ? QStringLiteral("cast_no_video_warning")
                                                      : QStringLiteral("cast_no_audio_warning"));
}

QString CastSheetState::addressNotice() const {
    if (m_noticeSeen || connected() || !canCast()) return {};
    // While the service cell has not been found, the relay counts as off and the notice is still
    // shown.
    if (m_cell && m_cell->service().relayEnabled()) return {};
    return castText(QStringLiteral("cast_address_notice"));
}

QString CastSheetState::connectedName() const {
    // The conditional yields a temporary optional, which the reference keeps alive to the end of
    // the function. No device and an unnamed device both fall back to the general name.
    const auto& device = m_cell ? m_cell->service().connectedDevice() : std::nullopt;
    return device && !device->displayName.isEmpty() ? device->displayName : castText(QStringLiteral("your_tv"));
}

void CastSheetState::begin() {
    CastServiceCell* service = cell();
    const auto seen = Preferences::instance().value(kAddressNoticeSeen);
    // Anything but a stored true, such as a missing value or another type, leaves the notice on.
    m_noticeSeen = seen && seen->isBool() && seen->toBool();
    if (!m_contentId.isEmpty()) {
        if (state::Container* container = ui::appContainer())
            m_miss = container->read(state::castCompatProvider).missFor(m_contentId);
    }
    // A unique connection, so calling begin() again does not make every change arrive twice.
    if (service) connect(service, &state::Notifier::stateChanged, this, &CastSheetState::changed, Qt::UniqueConnection);
    if (connected()) {
        // The flag starts as true so that the sheet opens in its searching state; with a receiver
        // connected no search follows to clear it.
        m_searching = false;
        Q_EMIT changed();
        return;
    }
    search();
}

void CastSheetState::search() {
    if (!m_shown || busy()) return;
    detach(runSearch());
}

QCoro::Task<> CastSheetState::runSearch() {
    const QPointer<CastSheetState> self(this);
    m_searching = true;
    m_error.clear();
    Q_EMIT changed();
    QList<cast::CastReceiver> found;
    if (CastServiceCell* service = cell()) {
        try {
            auto discovering = service->service().discover();
            found = co_await std::move(discovering);
        } catch (...) {
            // A failed search shows as no receivers.
            found.clear();
        }
    }
    // The sheet may have been closed or destroyed during the search; its result is then dropped.
    if (!self || !m_shown) co_return;
    // The full receivers are kept for choose(), which needs them to connect; the rows carry just
    // the two names the list shows.
    m_receivers = found;
    std::vector<CastDeviceRow> rows;
    for (const auto& receiver : found) rows.push_back({receiver.instanceName, receiver.displayName});
    m_devices.setRows(std::move(rows));
    m_searching = false;
    Q_EMIT changed();
}

void CastSheetState::choose(const QString& instanceName) {
    // The list may be about to change during a search, and without an item there is nothing to
    // load, so both cases are ignored.
    if (!m_shown || busy() || m_searching || !canCast()) return;
    for (const auto& receiver : m_receivers) {
        if (receiver.instanceName != instanceName) continue;
        // The receiver is passed by value, so the connection does not depend on m_receivers
        // staying as it is.
        detach(runConnect(receiver));
        return;
    }
}

QCoro::Task<> CastSheetState::runConnect(cast::CastReceiver receiver) {
    const QPointer<CastSheetState> self(this);
    const QPointer<CastServiceCell> service = cell();
    if (!service) co_return;
    // Once connected the notice is no longer shown, so whether it was is noted before.
    const bool noticeShown = !addressNotice().isEmpty();
    // Set before the first wait, so that busy() already holds when control returns to the view.
    m_connectingName = receiver.instanceName;
    m_error.clear();
    Q_EMIT changed();

    if (m_beforeLoad) {
        auto releasing = m_beforeLoad();
        co_await std::move(releasing);
        if (!self || !m_shown || !service) co_return;
    }
    enum class Outcome { Refused, Unconfirmed, Unreachable } outcome = Outcome::Unreachable;
    // At most two tries. An unreachable receiver is tried again after the pause, while a refused
    // or unconfirmed load leaves the loop at once: asking twice would not help a refusal and could
    // start an unconfirmed item again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The failure is carried out of the handler because a coroutine may not wait inside a
        // catch block, and the pause before the second try is such a wait.
        std::exception_ptr failure;
        try {
            // Reads the item from the members on each try, which is why the sheet is checked
            // before the loop's first wait and again after the pause. Empty texts are passed as
            // absent.
            auto loading = service->service().connectAndLoad(
                receiver, m_isLive, qint64(m_startMs), m_subtitle.isEmpty() ? std::nullopt : std::optional(m_subtitle),
                m_title.isEmpty() ? std::nullopt : std::optional(m_title), m_url);
            co_await std::move(loading);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            if (!self || !m_shown) {
                // Closed meanwhile: nobody asked for this cast any more.
                if (service) detach(service->service().disconnect());
                co_return;
            }
            m_connectingName.clear();
            // Marked as seen only after a cast has started, so a failed try leaves the notice in
            // place for the next one.
            if (noticeShown) Preferences::instance().setValue(kAddressNoticeSeen, true);
            close(Started);
            co_return;
        }
        try {
            std::rethrow_exception(failure);
        } catch (const cast::CastLoadException&) {
            outcome = Outcome::Refused;
        } catch (const cast::CastUnconfirmedException&) {
            outcome = Outcome::Unconfirmed;
        } catch (...) {
            outcome = Outcome::Unreachable;
        }
        // Checked before m_error is written below, since the sheet may have gone while the load
        // was failing.
        if (!self || !m_shown || !service) co_return;
        if (outcome != Outcome::Unreachable || attempt == 1) break;
        auto pause = sleepFor(kRetryPauseMs, this);
        co_await pause;
        if (!self || !m_shown || !service) co_return;
    }
    const QString name = receiver.displayName;
    switch (outcome) {
    case Outcome::Refused:
        // The name leads the sentence here, as in "Den" + " " + text + ". " + advice; for an
        // unreachable receiver it follows the text instead.
        m_error = name + QLatin1Char(' ') + castText(QStringLiteral("cast_couldnt_play")) + QStringLiteral(". ") +
                  castText(QStringLiteral("cast_try_another"));
        break;
    case Outcome::Unconfirmed:
        m_error = name + QLatin1Char(' ') + castText(QStringLiteral("cast_not_confirmed"));
        break;
    case Outcome::Unreachable:
        m_error = castText(QStringLiteral("cast_couldnt_connect")) + QLatin1Char(' ') + name + QStringLiteral(". ") +
                  castText(QStringLiteral("cast_check_wifi"));
        break;
    }
    // Clearing the name ends the busy state, so another receiver can be chosen while the error
    // shows.
    m_connectingName.clear();
    Q_EMIT changed();
}

void CastSheetState::stop() {
    if (!m_shown) return;
    detach(runStop());
}

QCoro::Task<> CastSheetState::runStop() {
    const QPointer<CastSheetState> self(this);
    if (CastServiceCell* service = cell()) {
        auto stopping = service->service().disconnect();
        co_await std::move(stopping);
    }
    // A sheet dismissed during the disconnect has already reported NoResult and must not report a
    // second result.
    if (!self || !m_shown) co_return;
    close(Stopped);
}

void CastSheetState::dismiss() {
    if (!m_shown) return;
    close(NoResult);
}

void CastSheetState::close(Result result) {
    // Cleared before the signal, so a handler that calls dismiss() or stop() in reply does
    // nothing.
    m_shown = false;
    Q_EMIT finished(result);
}

CastButtonState::CastButtonState(QObject* parent) : QObject(parent) {
    // Looked up once, at construction: without a container at that moment the button stays hidden.
    if (state::Container* container = ui::appContainer()) {
        m_cell = &container->read(castServiceProvider);
        connect(m_cell.data(), &state::Notifier::stateChanged, this, &CastButtonState::changed);
    }
}

bool CastButtonState::casting() const { return m_cell && m_cell->service().castingDevice().has_value(); }

QString CastButtonState::tooltip() const {
    if (!casting()) return {};
    // casting() has just shown that both the cell and the device exist, so neither is tested
    // again.
    return castText(QStringLiteral("casting")) + QStringLiteral(" · ") + m_cell->service().castingDevice()->displayName;
}

} // namespace tarvo::features::player
