#pragma once

// What both title pages do with their favourite and my-list buttons: keep the lit state in step
// with the favourite cell of the title.

#include "state/cells/Cell.h"
#include "state/playback/Favourites.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace tarvo::features::detail {

// Watches the cell of `ref` in `container` and keeps `flag` at its value (pending or failed
// counts as off); `changed` runs each time the flag flips. `cell` and `flag` belong to `owner`,
// which the watching lives no longer than.
void followFavourite(QObject* owner, state::Container& container, const state::FavouriteRef& ref,
                     QPointer<state::FutureCell<bool>>& cell, bool& flag, const std::function<void()>& changed);

} // namespace tarvo::features::detail
