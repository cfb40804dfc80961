#pragma once

// The open-player guard's and the live tab's line checks, answered by the line ledger (this
// device's recordings against the line's connection limit) and by presence (other linked devices
// on the line), with the take-over dialog of the UI kit.

#include "state/playback/OpenPlayer.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

class AppLineSeam final : public state::LineSeam {
public:
    explicit AppLineSeam(state::Container& container);
    ~AppLineSeam() override;

    QCoro::Task<bool> confirmTakeOverLine(QString playlistId, std::optional<state::PendingLineCheck> pending) override;
    QCoro::Task<state::LineAnswer> askLine(std::optional<QString> contentId, QString title,
                                           std::optional<QString> playlistId) override;
    state::PendingLineCheck startLineCheck(QString playlistId) override;
    [[nodiscard]] bool lineHeldByAnotherRoom(std::optional<QString> playlistId) override;

private:
    QPointer<state::Container> m_container;
    // The dialog's caller: gone with the seam.
    std::unique_ptr<QObject> m_context{std::make_unique<QObject>()};
};

} // namespace tarvo::app
