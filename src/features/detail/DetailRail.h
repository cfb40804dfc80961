#pragma once

// What both title pages do with their more-like rail: the rows the rail draws, and opening one
// of its titles once the page that showed it has gone.

#include "state/vod/CatalogueSeams.h"

#include <QList>
#include <QPointer>
#include <QVariantList>

namespace tarvo::state {
class Container;
}

namespace tarvo::features::detail {

// {title, poster, subtitle, rating, isSeries} maps, at most 24.
[[nodiscard]] QVariantList moreLikeRows(const QList<state::CatalogueTitle>& titles);

// Opens the title's page on the next turn of the event loop, after the caller popped its own.
void openMoreLikeTitle(QPointer<state::Container> container, state::CatalogueTitle title);

} // namespace tarvo::features::detail
