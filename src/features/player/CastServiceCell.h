#pragma once

// The one cast service of the run as a state cell. It also answers the open-player guard's cast
// seam, so a play request goes to the receiver while one is casting.

#include "player/cast/CastService.h"
#include "state/cells/Cell.h"
#include "state/playback/OpenPlayer.h"

#include <memory>

namespace tarvo::features::player {

class CastServiceCell : public state::Notifier, public state::CastSeam {
    Q_OBJECT
public:
    CastServiceCell(cast::CastBrowserFactory browsers, std::unique_ptr<cast::CastRelayPort> relay);
    ~CastServiceCell() override;

    [[nodiscard]] cast::CastService& service() { return *m_service; }

    [[nodiscard]] std::optional<state::CastReceiver> castingDevice() const override;
    QCoro::Task<bool> castMedia(QString url, QString title, std::optional<QString> subtitle, bool isLive,
                                qint64 startMs) override;

private:
    std::unique_ptr<cast::CastRelayPort> m_relay;
    std::unique_ptr<cast::CastService> m_service;
};

// Discovery through the system's Avahi daemon; the LAN relay for live MPEG-TS sources.
extern const state::NotifierProvider<CastServiceCell> castServiceProvider;

} // namespace tarvo::features::player
