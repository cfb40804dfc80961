#include "features/detail/DetailFavourites.h"

namespace tarvo::features::detail {

void followFavourite(QObject* owner, state::Container& container, const state::FavouriteRef& ref,
                     QPointer<state::FutureCell<bool>>& cell, bool& flag, const std::function<void()>& changed) {
    cell = &container.cell(state::isFavouriteProvider, ref);
    const auto read = [&cell, &flag, changed] {
        if (!cell) return;
        const bool* v = cell->get().value();
        const bool now = v && *v;
        if (now == flag) return;
        flag = now;
        changed();
    };
    QObject::connect(cell, &state::CellBase::changed, owner, read);
    read();
}

} // namespace tarvo::features::detail
