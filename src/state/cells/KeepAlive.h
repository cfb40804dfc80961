#pragma once

// Cells whose work is a side effect (a warm-up, a listener) run only while something reads them:
// a change marks them dirty, and only the next read builds them again.

#include "state/cells/Cell.h"

#include <QObject>
#include <QPointer>

namespace tarvo::state {

// Reads the cell now and, after each change, again on the next turn of the event loop, so a
// rebuild that its inputs call for runs without waiting for a reader. Ends with `context`.
template <typename CellT>
QMetaObject::Connection keepBuilt(CellT& cell, QObject* context) {
    (void)cell.get();
    QPointer<CellT> guarded(&cell);
    return QObject::connect(
        &cell, &CellBase::changed, context,
        [guarded] {
            if (guarded) (void)guarded->get();
        },
        Qt::QueuedConnection);
}

} // namespace tarvo::state
