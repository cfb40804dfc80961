#pragma once

// The live channel sheet on a page of its own, for screens outside the live tab (the favourites
// hub's options): the app installs `seam()` over `state::openChannelMenuProvider`.

#include "features/live/LiveSheets.h"
#include "state/cells/Cell.h"
#include "state/live/LiveSeams.h"

#include <QObject>
#include <QQuickItem>

#include <QCoroTask>

namespace tarvo::ui {

class LiveSheetPresenter : public QObject {
    Q_OBJECT
public:
    explicit LiveSheetPresenter(state::Container& container, QObject* parent = nullptr);

    // Completes once the sheet has closed, with the notice one of its rows left.
    QCoro::Task<QString> showChannelMenu(LiveChannel channel);
    [[nodiscard]] state::OpenChannelMenu seam();

Q_SIGNALS:
    // A sheet is up (for tests).
    void sheetShown(tarvo::ui::LiveChannelSheet* sheet, QQuickItem* page);

private:
    state::Container& m_container;
};

} // namespace tarvo::ui
