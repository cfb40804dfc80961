/*
 * Opens the favourites pages on the root navigation and lets callers wait until a page is gone.
 * Each opening creates a state object, hands it to the page as "logic", makes the page its parent,
 * announces both by a signal and then waits. seam() and hubPages() wrap these coroutines in plain
 * callbacks for the rest of the app. The callbacks hold weak pointers, so they may outlive the
 * presenter or the container and then do nothing.
 */
#include "features/favourites/FavouritesPresenter.h"

#include "features/favourites/FavouritesManageState.h"
#include "features/favourites/ManageListState.h"
#include "features/favourites/ReorderFavouritesState.h"
#include "features/favourites/hub/FavouriteGroupState.h"
#include "state/favourites/HubGuide.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

FavouritesPresenter::FavouritesPresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

// Takes over `state`: it is deleted when no page comes up, and otherwise belongs to the page. The
// type also names the route file, so ManageListScreen loads
// qrc:/favourites/ManageListScreenRoute.qml.
QCoro::Task<> FavouritesPresenter::show(QString type, QObject* state, const std::function<void(QQuickItem*)>& shown) {
    if (!ui::rootPageEngine()) {
        // No page will own the state in this case, so it has to be released here.
        state->deleteLater();
        co_return;
    }
    QPointer<QQuickItem> page = ui::pushRootPage({u"TarvoTV.Favourites"_s,
                                                  type,
                                                  u"qrc:/favourites/"_s + type + u"Route.qml"_s,
                                                  {{u"logic"_s, QVariant::fromValue(state)}},
                                                  false},
                                                 u"MANAGE"_s);
    if (!page) {
        state->deleteLater();
        co_return;
    }
    // From here on the state is destroyed together with the page, so callers must not keep the
    // bare pointer beyond that.
    state->setParent(page);
    // `shown` refers to a temporary of the caller that ends with the call expression. It has to be
    // used before the first co_await, which works because a QCoro task starts running at once.
    if (shown) shown(page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

// The returned task ends when the page is gone, not when it appears; manageShown() marks the
// appearance. manageList() and reorder() follow the same pattern.
QCoro::Task<> FavouritesPresenter::manage() {
    auto* state = new FavouritesManageState(&m_container);
    auto showing = show(u"FavouritesManageScreen"_s, state,
                        [this, state](QQuickItem* page) { Q_EMIT manageShown(state, page); });
    co_await std::move(showing);
}

QCoro::Task<> FavouritesPresenter::manageList(QString kind, std::optional<QString> groupId,
                                              std::optional<QString> groupName) {
    auto* state = new ManageListState(&m_container, std::move(kind), std::move(groupId), std::move(groupName));
    auto showing = show(u"ManageListScreen"_s, state,
                        [this, state](QQuickItem* page) { Q_EMIT listShown(state, page); });
    co_await std::move(showing);
}

QCoro::Task<> FavouritesPresenter::reorder(QString kind, QString title, std::optional<QString> groupId) {
    auto* state = new ReorderFavouritesState(&m_container, std::move(kind), std::move(title), std::move(groupId));
    auto showing = show(u"ReorderFavouritesScreen"_s, state,
                        [this, state](QQuickItem* page) { Q_EMIT reorderShown(state, page); });
    co_await std::move(showing);
}

// Repeats the steps of show() because the caller needs an answer: false when no page could be
// opened, true once an opened page has gone. Its route file name also leaves out "Screen", unlike
// the names show() builds.
QCoro::Task<bool> FavouritesPresenter::openGroup(db::MediaGroup group) {
    // Checked before the state is created, so there is nothing to release on this path.
    if (!ui::rootPageEngine()) co_return false;
    auto* state = new FavouriteGroupState(&m_container, std::move(group));
    QPointer<QQuickItem> page = ui::pushRootPage({u"TarvoTV.Favourites"_s,
                                                  u"FavouriteGroupScreen"_s,
                                                  u"qrc:/favourites/FavouriteGroupRoute.qml"_s,
                                                  {{u"logic"_s, QVariant::fromValue(state)}},
                                                  false},
                                                 u"MANAGE"_s);
    if (!page) {
        state->deleteLater();
        co_return false;
    }
    // Parented before the signal, so that receivers get a state that already belongs to its page.
    state->setParent(page);
    Q_EMIT groupShown(state, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
    co_return true;
}

namespace {
// A free coroutine keeps its parameters in its own frame. A lambda that was itself the coroutine
// would reach its captures through the closure, which may be destroyed while the page is still
// open. The three functions below exist for the same reason.
QCoro::Task<bool> groupVia(QPointer<FavouritesPresenter> self, db::MediaGroup group) {
    // A presenter that is already gone counts as a page that was not opened.
    if (!self) co_return false;
    auto running = self->openGroup(std::move(group));
    co_return co_await std::move(running);
}
QCoro::Task<> manageVia(QPointer<FavouritesPresenter> self) {
    if (!self) co_return;
    auto running = self->manage();
    co_await std::move(running);
}
QCoro::Task<> listVia(QPointer<FavouritesPresenter> self, QString kind, std::optional<QString> groupId,
                      std::optional<QString> name) {
    if (!self) co_return;
    auto running = self->manageList(std::move(kind), std::move(groupId), std::move(name));
    co_await std::move(running);
}
QCoro::Task<> reorderVia(QPointer<FavouritesPresenter> self, QString kind, QString title,
                         std::optional<QString> groupId) {
    if (!self) co_return;
    auto running = self->reorder(std::move(kind), std::move(title), std::move(groupId));
    co_await std::move(running);
}
} // namespace

// The default openRecordings answers false, which makes FavouritesManageState show its notice
// until the app puts a real callback in place.
state::FavouritesPages FavouritesPresenter::seam() {
    QPointer<FavouritesPresenter> self(this);
    state::FavouritesPages pages;
    pages.manage = [self] { return manageVia(self); };
    pages.manageList = [self](QString kind, std::optional<QString> groupId, std::optional<QString> name) {
        return listVia(self, std::move(kind), std::move(groupId), std::move(name));
    };
    pages.reorder = [self](QString kind, QString title, std::optional<QString> groupId) {
        return reorderVia(self, std::move(kind), std::move(title), std::move(groupId));
    };
    // The recordings page is another feature's: the app sets it.
    pages.openRecordings = [] { return false; };
    return pages;
}

state::HubPages FavouritesPresenter::hubPages() {
    QPointer<FavouritesPresenter> self(this);
    // Held weakly and apart from the presenter, because the two guide callbacks need only the
    // container and turn into no-ops once it is gone.
    QPointer<state::Container> container(&m_container);
    state::HubPages pages;
    pages.openGroup = [self](db::MediaGroup group) { return groupVia(self, std::move(group)); };
    pages.beginVisit = [container] {
        if (container) container->read(state::hubEpgProvider).beginSession();
    };
    pages.wantGuide = [container](QList<LiveChannel> channels) {
        if (container) container->read(state::hubEpgProvider).want(channels);
    };
    return pages;
}

} // namespace tarvo::features::favourites
