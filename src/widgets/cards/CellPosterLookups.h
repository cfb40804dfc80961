#pragma once

#include "widgets/cards/PosterLookups.h"

#include <QSet>

namespace tarvo::state {
class Container;
class CellBase;
} // namespace tarvo::state

namespace tarvo::ui {

// The app's poster lookups: each query reads its fallback cell of the app's container (starting
// the look-up on first ask) and follows it, so the cards ask again once an answer arrives. Many
// answers arriving together make one `changed`.
class CellPosterLookups final : public PosterLookups {
    Q_OBJECT
public:
    explicit CellPosterLookups(state::Container& container, QObject* parent = nullptr);

    std::optional<QString> current(const Query& query) override;

private:
    void follow(state::CellBase& cell);

    state::Container* m_container;
    QSet<const QObject*> m_followed;
    bool m_changePending{false};
};

} // namespace tarvo::ui
