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

QCoro::Task<> DevicesPresenter::showLinkDevice() {
    if (!ui::rootPageEngine()) co_return;
    auto* link = new LinkDeviceState(&m_container, nullptr);
    QPointer<QQuickItem> page = ui::pushRootPage({u"TarvoTV.Devices"_s,
                                                  u"LinkDeviceScreen"_s,
                                                  u"qrc:/devices/LinkDeviceRoute.qml"_s,
                                                  {{u"link"_s, QVariant::fromValue(link)}}},
                                                 u"LINK"_s);
    if (!page) {
        delete link;
        co_return;
    }
    link->setParent(page);
    Q_EMIT linkDeviceShown(link, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

QCoro::Task<> DevicesPresenter::showLinkedDevices() {
    if (!ui::rootPageEngine()) co_return;
    auto* devices = new LinkedDevicesState(&m_container, nullptr);
    QPointer<QQuickItem> page = ui::pushRootPage({u"TarvoTV.Devices"_s,
                                                  u"LinkedDevicesScreen"_s,
                                                  u"qrc:/devices/LinkedDevicesRoute.qml"_s,
                                                  {{u"devices"_s, QVariant::fromValue(devices)}}},
                                                 u"LINK"_s);
    if (!page) {
        delete devices;
        co_return;
    }
    devices->setParent(page);
    Q_EMIT linkedDevicesShown(devices, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

} // namespace tarvo::features::devices
