#pragma once

// Ids for new bookings. The id is the booking time in epoch milliseconds, moved on by one when
// an earlier booking of the run already took that number, so two bookings made within the same
// second (or millisecond) never share an id and the ids keep their booking order.

#include "state/cells/Cell.h"

#include <QString>

#include <algorithm>
#include <memory>

namespace tarvo::state {

class BookingIds {
public:
    [[nodiscard]] QString next(qint64 nowMs) {
        m_last = std::max(m_last + 1, nowMs);
        return QString::number(m_last);
    }

private:
    qint64 m_last{0};
};

// One id source per container: a run's bookings.
extern const Provider<std::shared_ptr<BookingIds>> bookingIdsProvider;

} // namespace tarvo::state
