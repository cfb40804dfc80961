/*
 * Gets this device's identity from the service, then asks whether the account counts it as linked,
 * and offers both results to the page as properties. loadTask fetches the identity and goes on
 * into statusTask, which also runs alone through refreshStatus. Both raise one shared generation
 * number at their start, so an answer that arrives after a newer run began is dropped. A wait may
 * outlast the page, which is why a guarded pointer is tested before members are touched again.
 */
#include "LinkDeviceState.h"

#include "DeviceLinkRules.h"
#include "core/ServiceAddress.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/repositories/TarvonetRepository.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/app/UiContext.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tarvo::features::devices {

LinkDeviceState::LinkDeviceState(QObject* parent) : LinkDeviceState(ui::appContainer(), parent) {}

LinkDeviceState::LinkDeviceState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    reload();
}

// Worked out at each read, like the two addresses below, so they follow m_link; before the
// identity arrives the id is empty and the account address carries no query.
QString LinkDeviceState::deviceId() const { return formatDeviceId(m_link.deviceId); }

QString LinkDeviceState::accountAddress() const { return accountPageAddress(serviceBaseUrl(), m_link); }

QString LinkDeviceState::accountAddressShown() const { return accountPageAddress(serviceBaseUrl(), m_link, true); }

void LinkDeviceState::reload() { runDetached(loadTask(), u"linkDeviceLoad"_s); }

void LinkDeviceState::refreshStatus() { runDetached(statusTask(), u"linkDeviceStatus"_s); }

QCoro::Task<> LinkDeviceState::loadTask() {
    QPointer<LinkDeviceState> self(this);
    const int generation = ++m_generation;
    m_phase = u"loading"_s;
    Q_EMIT changed();
    if (!m_container) co_return;
    const auto repository = m_container->read(state::tarvonetRepositoryProvider);
    std::optional<tarvonet::LinkInfo> link;
    try {
        auto registering = repository->ensureRegistered();
        link = co_await std::move(registering);
    } catch (...) {
        log::caught(u"LINK identity"_s);
    }
    // The pointer is tested first, because m_generation is read through an object that may be
    // gone. A run holding 1 stops here once another has made the number 2.
    if (!self || generation != m_generation) co_return;
    if (!link) {
        m_phase = u"failed"_s;
        Q_EMIT changed();
        Q_EMIT settled();
        co_return;
    }
    m_link = *link;
    m_phase = u"ready"_s;
    Q_EMIT changed();
    // statusTask raises the generation again, so this run's own number is stale from here on and
    // must not be compared after it.
    auto checking = statusTask();
    co_await std::move(checking);
}

QCoro::Task<> LinkDeviceState::statusTask() {
    QPointer<LinkDeviceState> self(this);
    const int generation = ++m_generation;
    m_status = u"checking"_s;
    Q_EMIT changed();
    if (!m_container) co_return;
    const auto repository = m_container->read(state::tarvonetRepositoryProvider);
    std::optional<tarvonet::SyncResult> result;
    try {
        auto syncing = repository->syncNow();
        result = co_await std::move(syncing);
    } catch (...) {
        log::caught(u"LINK account status"_s);
    }
    if (!self || generation != m_generation) co_return;
    // The service out of reach does not make the device unlinked: the banner shows what the last
    // answer said (without a device limit, which only a fresh answer knows).
    if (!m_container) co_return;
    const SerialSecureStorage store = m_container->read(state::secureStorageProvider);
    // An answer decides and is stored as "1" or "0". Without one the stored mark decides, and a
    // missing or unreadable entry counts as not linked. A failed write leaves the fresh answer
    // standing.
    bool linked = result && result->linked;
    try {
        if (result) {
            auto storing = store.write(kLastLinkedKey, linked ? u"1"_s : u"0"_s);
            co_await std::move(storing);
        } else {
            auto reading = store.read(kLastLinkedKey);
            linked = (co_await std::move(reading)).value_or(QString()) == u"1"_s;
        }
    } catch (...) {
        log::caught(u"LINK last account status"_s);
    }
    if (!self || generation != m_generation) co_return;
    m_status = linked ? u"active"_s : u"notLinked"_s;
    m_limit = result && result->linked ? result->deviceLimit : std::nullopt;
    Q_EMIT changed();
    Q_EMIT settled();
}

void LinkDeviceState::openWebsite() {
    // Strict parsing makes a malformed address invalid instead of repairing it, so it ends in the
    // message and not in a browser.
    const QUrl address(accountAddress(), QUrl::StrictMode);
    const bool opened = address.isValid() && QDesktopServices::openUrl(address);
    if (!opened) Q_EMIT message(i18n::trKey(u"could_not_open_browser"_s));
}

void LinkDeviceState::copy(const QString& label, const QString& value) {
    if (value.isEmpty()) return;
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(value);
    Q_EMIT message(label + u" "_s + i18n::trKey(u"copied"_s));
}

} // namespace tarvo::features::devices
