/*
 * Forwards the line questions to the free functions of the state layer, adding this container and,
 * for a take-over, the dialog. The container is held by a guarded pointer, since it may be
 * destroyed before the seam.
 */
#include "app/startup/AppLineSeam.h"

#include "state/line/LineLedger.h"
#include "state/line/RemotePresence.h"
#include "widgets/line/TakeOverDialogState.h"

namespace tarvo::app {

AppLineSeam::AppLineSeam(state::Container& container) : m_container(&container) {}

AppLineSeam::~AppLineSeam() = default;

QCoro::Task<bool> AppLineSeam::confirmTakeOverLine(QString playlistId, std::optional<state::PendingLineCheck> pending) {
    // The dialog is passed in as a callback, and m_context stands for its caller, so its lifetime
    // ends with the seam's.
    auto confirming = state::confirmTakeOverLine(
        m_context.get(), m_container, std::move(playlistId), std::move(pending),
        [](state::TakeOverQuestion question) { return ui::askTakeOverLine(std::move(question)); });
    const bool goOn = co_await std::move(confirming);
    co_return goOn;
}

QCoro::Task<state::LineAnswer> AppLineSeam::askLine(std::optional<QString> contentId, QString title,
                                                    std::optional<QString> playlistId) {
    auto asking = state::askLine(m_container, std::move(contentId), std::move(title), std::move(playlistId));
    state::LineAnswer answer = co_await std::move(asking);
    co_return answer;
}

state::PendingLineCheck AppLineSeam::startLineCheck(QString playlistId) {
    // Without a container the base class supplies the check.
    if (!m_container) return state::LineSeam::startLineCheck(std::move(playlistId));
    return state::startLineCheck(*m_container, playlistId);
}

bool AppLineSeam::lineHeldByAnotherRoom(std::optional<QString> playlistId) {
    // A container that is gone counts as no other room on the line.
    return m_container && state::lineHeldByAnotherRoom(*m_container, playlistId);
}

} // namespace tarvo::app
