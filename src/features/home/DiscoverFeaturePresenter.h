#pragma once

// Opens a discover card's feature as a page of its own on the root navigator, published under the
// card's activity while it is shown, and completes when the page is left. The features behind
// the cards (radio, news, sports, podcasts…) come with their own subsystems; until a feature is
// there, its page names it and says that it is not available yet, so no card does nothing.

#include "state/cells/Cell.h"

#include <QObject>
#include <QQuickItem>

#include <QCoroTask>

namespace tarvo::features::home {

class DiscoverFeaturePresenter : public QObject {
    Q_OBJECT

public:
    explicit DiscoverFeaturePresenter(state::Container& container, QObject* parent = nullptr);

    // Completes when the page closed, or at once for an unknown card or without a navigator.
    QCoro::Task<> show(QString id);

Q_SIGNALS:
    // The page is up (tests reach it through this).
    void shown(const QString& id, QQuickItem* page);

private:
    state::Container& m_container;
};

} // namespace tarvo::features::home
