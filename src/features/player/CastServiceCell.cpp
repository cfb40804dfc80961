/*
 * Wraps the cast service as a state cell, passing its signals on as stateChanged and translating
 * its types for the state layer. Callers that need more than the cast seam reach the service
 * itself through service().
 */
#include "features/player/CastServiceCell.h"

#include "player/cast/AvahiCastBrowser.h"
#include "player/cast/LanCastRelay.h"

namespace tarvo::features::player {

// The service gets only a raw pointer to the relay. m_relay is declared before m_service, so it is
// built first and destroyed last.
CastServiceCell::CastServiceCell(cast::CastBrowserFactory browsers, std::unique_ptr<cast::CastRelayPort> relay)
    : m_relay(relay ? std::move(relay) : std::make_unique<cast::LanCastRelay>()) {
    if (!browsers) browsers = [] { return std::make_unique<cast::AvahiCastBrowser>(); };
    m_service = std::make_unique<cast::CastService>(std::move(browsers), m_relay.get());
    connect(m_service.get(), &cast::CastService::castingDeviceChanged, this, &state::Notifier::stateChanged);
    connect(m_service.get(), &cast::CastService::connectionChanged, this, &state::Notifier::stateChanged);
}

CastServiceCell::~CastServiceCell() = default;

std::optional<state::CastReceiver> CastServiceCell::castingDevice() const {
    const auto& device = m_service->castingDevice();
    if (!device) return std::nullopt;
    // Copies the fields into the state layer's own receiver type, so its users need not know the
    // cast library's.
    return state::CastReceiver{device->instanceName, device->displayName, device->host, device->port};
}

QCoro::Task<bool> CastServiceCell::castMedia(QString url, QString title, std::optional<QString> subtitle, bool isLive,
                                             qint64 startMs) {
    // The service takes its arguments in another order than the seam does; the swap happens here.
    auto casting = m_service->castMedia(isLive, startMs, std::move(subtitle), std::move(title), std::move(url));
    co_return co_await std::move(casting);
}

} // namespace tarvo::features::player

namespace tarvo::features::player {

const state::NotifierProvider<CastServiceCell> castServiceProvider{
    "castServiceProvider", [](state::Ref&) -> std::unique_ptr<CastServiceCell> {
        // The two nulls select the defaults, Avahi discovery and the LAN relay.
        return std::make_unique<CastServiceCell>(nullptr, nullptr);
    }};

} // namespace tarvo::features::player
