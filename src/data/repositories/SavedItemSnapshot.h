#pragma once

// The snapshot a saved title keeps of itself (favourites, group members), so lists of saved
// items show without the catalogue.

#include "data/database/Tables.h"

namespace tarvo {

// Copies an item's snapshot fields into its row's insert form; a null field is written as NULL.
template <typename Companion, typename Item>
void writeSnapshot(Companion& row, const Item& item) {
    row.isAdult = item.isAdult;
    row.title = db::Field<QString>(item.title);
    row.imageUrl = db::Field<QString>(item.imageUrl);
    row.year = db::Field<QString>(item.year);
    row.containerExt = db::Field<QString>(item.containerExt);
    row.categoryId = db::Field<QString>(item.categoryId);
}

} // namespace tarvo
