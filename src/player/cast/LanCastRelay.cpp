/*
 * Looks up the local address that faces the receiver and starts the relay there; when none is
 * found, it returns before touching the relay, so one already running stays up.
 */
#include "player/cast/LanCastRelay.h"

#include "core/utils/Log.h"

namespace tarvo::cast {

QCoro::Task<std::optional<QUrl>> LanCastRelay::startRelay(QUrl source, QHostAddress receiver, bool live) {
    const std::optional<QHostAddress> listenOn = player::CastRelay::localAddressFor(receiver);
    if (!listenOn) {
        log::line(u"TRRELAY", {{u"event", QStringLiteral("no local address")}});
        co_return std::nullopt;
    }
    auto starting = m_relay.start(std::move(source), receiver, *listenOn, live);
    std::optional<QUrl> url = co_await starting;
    co_return url;
}

} // namespace tarvo::cast
