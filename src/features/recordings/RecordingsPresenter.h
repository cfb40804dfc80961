#pragma once

// The recordings page and the schedule sheet on the root navigator, for the screens that open
// them (the favourites manager and hub, the live channel sheet); the app installs `seams()`.

#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"

#include <QObject>
#include <QQuickItem>

#include <QCoroTask>

namespace tarvo::features::recordings {

class RecordingsScreenState;
class ScheduleSheetState;

class RecordingsPresenter : public QObject {
    Q_OBJECT
public:
    explicit RecordingsPresenter(state::Container& container, QObject* parent = nullptr);

    // Completes when the page has left.
    QCoro::Task<> showPage();
    // Opens the sheet when recording is possible and the channel has a live address; completes
    // when it closed, with what the snack bar says ("" when dismissed or not opened).
    QCoro::Task<QString> showScheduleSheet(LiveChannel channel);

Q_SIGNALS:
    // For tests: a sheet is up.
    void scheduleSheetShown(tarvo::features::recordings::ScheduleSheetState* sheet, QQuickItem* page);

private:
    state::Container& m_container;
};

} // namespace tarvo::features::recordings
