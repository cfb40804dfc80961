#pragma once

// Opens the My catalogue page as a full page on the root navigator; the page is left with Back.
// The app installs it over `state::openMyCatalogueProvider`.

#include "state/cells/Cell.h"

#include <QObject>
#include <QQuickItem>

#include <QCoroTask>

namespace tarvo::features::films {

class MyCatalogueState;

class MyCataloguePresenter : public QObject {
    Q_OBJECT

public:
    explicit MyCataloguePresenter(state::Container& container, QObject* parent = nullptr);

    // Pushes the page and completes when it closes (at once when it could not be shown).
    QCoro::Task<> show();

Q_SIGNALS:
    // The page is up (tests and screenshots reach its state through this).
    void shown(tarvo::features::films::MyCatalogueState* catalogue, QQuickItem* page);

private:
    state::Container& m_container;
};

} // namespace tarvo::features::films
