/*
 * Shares one BookingIds through the container, so its last number carries over between bookings.
 */
#include "state/recordings/BookingIds.h"

namespace tarvo::state {

const Provider<std::shared_ptr<BookingIds>> bookingIdsProvider{"bookingIdsProvider",
                                                               [](Ref&) { return std::make_shared<BookingIds>(); }};

} // namespace tarvo::state
