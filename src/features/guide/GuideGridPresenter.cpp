/*
 * Turns the guide page into one awaitable call: show() builds the grid state, pushes a page that
 * uses it and suspends until that page has gone. A choice made in the grid is put in a shared slot
 * and returned after the wait; a page closed without a choice returns nothing.
 */
#include "GuideGridPresenter.h"

#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"
#include "widgets/navigation/RootNavigator.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::guide {

GuideGridPresenter::GuideGridPresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QCoro::Task<std::optional<playback::Playable>> GuideGridPresenter::show(state::GuideGridRequest request) {
    QPointer<ui::RootNavigator> navigator = ui::RootNavigator::root();
    if (!ui::rootPageEngine()) co_return std::nullopt;
    // The coroutine owns the grid for as long as it waits; the page gets only a raw pointer.
    auto grid = std::make_unique<EpgGridState>(&m_container);
    grid->setCategoryId(request.categoryId.value_or(QString()));
    grid->setInitialChannelId(request.startChannelId);
    auto chosen = std::make_shared<std::optional<playback::Playable>>();
    QPointer<QQuickItem> page = ui::pushRootPage(
        {u"TarvoTV.Guide"_s,
         u"GuideGridPage"_s,
         u"qrc:/guide/GuideGridRoute.qml"_s,
         {{u"grid"_s, QVariant::fromValue(grid.get())}, {u"autofocus"_s, request.autofocus}}},
        u"GUIDE"_s);
    if (!page) co_return std::nullopt;
    // The play request closes the page; the player switches to it.
    grid->setOnPlay([chosen, navigator, page](playback::Playable playable) {
        *chosen = std::move(playable);
        // With another page on top, pop() would remove that one instead.
        if (navigator && page && navigator->currentPage() == page) navigator->pop();
    });
    Q_EMIT shown(grid.get(), page);
    // Closed once the page leaves the window (its route is taken off at once, deleted later).
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
    co_return *chosen;
}

} // namespace tarvo::features::guide
