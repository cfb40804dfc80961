/*
 * Holds a fixed copy of the list and builds its cards from it once, so the grid does not follow
 * later changes of the belt.
 */
#include "features/discover/DiscoveryGridState.h"

namespace tarvo::features::discover {

DiscoveryGridState::DiscoveryGridState(QPointer<state::Container> container, QString title,
                                       QList<state::CatalogueTitle> items, QObject* parent)
    : QObject(parent), m_container(std::move(container)), m_title(std::move(title)), m_items(std::move(items)) {
    m_cards.setRows(mixedCardRows(m_items));
}

void DiscoveryGridState::open(int index) {
    // A card's index is used directly on the items; one out of range does nothing.
    if (index < 0 || index >= m_items.size()) return;
    openMixedResult(m_container, m_items.at(index));
}

} // namespace tarvo::features::discover
