#pragma once

// Pushes the favourites pages on the root navigator: the manage page, the list editor and the
// reorder page, each with its state, and waits for it to leave. The app installs `seam()` over
// `state::favouritesPagesProvider`.

#include "data/database/Tables.h"
#include "state/cells/Cell.h"
#include "state/favourites/FavouritesPagesSeam.h"
#include "state/favourites/HubSeams.h"

#include <QObject>
#include <QQuickItem>

#include <QCoroTask>

#include <optional>

namespace tarvo::features::favourites {

class FavouriteGroupState;
class FavouritesManageState;
class ManageListState;
class ReorderFavouritesState;

class FavouritesPresenter : public QObject {
    Q_OBJECT
public:
    explicit FavouritesPresenter(state::Container& container, QObject* parent = nullptr);

    QCoro::Task<> manage();
    QCoro::Task<> manageList(QString kind, std::optional<QString> groupId, std::optional<QString> groupName);
    QCoro::Task<> reorder(QString kind, QString title, std::optional<QString> groupId);
    // A named group's own page, until it has left; false when no page could be shown.
    QCoro::Task<bool> openGroup(db::MediaGroup group);

    [[nodiscard]] state::FavouritesPages seam();
    // The hub's pages: the group page and the guide of its live cards (the channel sheet stays
    // the live feature's).
    [[nodiscard]] state::HubPages hubPages();

Q_SIGNALS:
    // A page is up (tests reach its state through these).
    void manageShown(tarvo::features::favourites::FavouritesManageState* state, QQuickItem* page);
    void listShown(tarvo::features::favourites::ManageListState* state, QQuickItem* page);
    void reorderShown(tarvo::features::favourites::ReorderFavouritesState* state, QQuickItem* page);
    void groupShown(tarvo::features::favourites::FavouriteGroupState* state, QQuickItem* page);

private:
    // Pushes the page with its state and waits until it has gone; null page: the state goes too.
    QCoro::Task<> show(QString type, QObject* state, const std::function<void(QQuickItem*)>& shown);

    state::Container& m_container;
};

} // namespace tarvo::features::favourites
