#include "features/detail/DetailFavourites.h"

namespace tarvo::features::detail {

void followFavourite(QObject* owner, state::Container& container, const state::FavouriteRef& ref,
                     QPointer<state::FutureCell<bool>>& cell, bool& flag, const std::function<void()>& changed) {
    cell = &container.cell(state::isFavouriteProvider, ref);
    const auto read = [&cell, &flag, changed] {
        if (!cell) return;
        // Every write to the favourites table reloads the mark: it keeps its last answer until the
        // new one comes, so a toggle of one button never blinks the other off.
        const bool* v = cell->get().value();
        if (!v) return;
        const bool now = *v;
        if (now == flag) return;
        flag = now;
        changed();
    };
    QObject::connect(cell, &state::CellBase::changed, owner, read);
    read();
}

} // namespace tarvo::features::detail
