/*
 * Shows the two linking pages and keeps each call suspended until its page is gone. Both follow
 * one path: create the page's state, push the page with that state as a property, announce the
 * pair by signal, then wait. The state has no owner until the push succeeds; from then on the page
 * is its parent and deletes it.
 */
#include "DevicesPresenter.h"

#include "LinkDeviceState.h"
#include "LinkedDevicesState.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::devices {

DevicesPresenter::DevicesPresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

namespace {

// Pushes `type` with its state under `property`; the page owns the state once it is shown. Null
// when the page could not be shown (the state is gone then too).
template <typename State>
QPointer<QQuickItem> pushWithState(State* state, const QString& type, const QString& route, const QString& property) {
    QPointer<QQuickItem> page = ui::pushRootPage(
        {u"TarvoTV.Devices"_s, type, route, {{property, QVariant::fromValue(state)}}}, u"LINK"_s);
    // The state still has no parent here, so nothing else would delete it.
    if (!page) {
        delete state;
        return nullptr;
    }
    state->setParent(page);
    return page;
}

} // namespace

QCoro::Task<> DevicesPresenter::showLinkDevice() {
    // Checked before the state is made, because its constructor already starts loading.
    if (!ui::rootPageEngine()) co_return;
    auto* link = new LinkDeviceState(&m_container, nullptr);
    QPointer<QQuickItem> page = pushWithState(link, u"LinkDeviceScreen"_s, u"qrc:/devices/LinkDeviceRoute.qml"_s,
                                              u"link"_s);
    if (!page) co_return;
    // Announced before the wait, so a listener gets both pointers while the page is up.
    Q_EMIT linkDeviceShown(link, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

QCoro::Task<> DevicesPresenter::showLinkedDevices() {
    if (!ui::rootPageEngine()) co_return;
    auto* devices = new LinkedDevicesState(&m_container, nullptr);
    QPointer<QQuickItem> page = pushWithState(devices, u"LinkedDevicesScreen"_s,
                                              u"qrc:/devices/LinkedDevicesRoute.qml"_s, u"devices"_s);
    if (!page) co_return;
    Q_EMIT linkedDevicesShown(devices, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

} // namespace tarvo::features::devices
