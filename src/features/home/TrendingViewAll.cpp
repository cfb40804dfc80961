/*
 * Resolves trending items to films or series, shows them as poster cards and opens the detail page
 * of the chosen one. The constructor fills the title list and the card rows side by side, so that
 * a card's `source` is an index into the titles that open() reads. showTrendingViewAll makes that
 * state, hands it to the QML page as `trending` and waits on the page's task.
 */
#include "features/home/TrendingViewAll.h"

#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "state/app/AppCells.h"
#include "state/vod/ViewAllSeams.h"
#include "widgets/navigation/PagePush.h"

#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace tarvo::features::home {

TrendingViewAllState::TrendingViewAllState(state::Container* container, const QList<state::TrendingItem>& items,
                                           QObject* parent)
    : QObject(parent), m_container(container) {
    const auto activeId = container ? state::activePlaylistId(container->read(state::activePlaylistProvider))
                                    : std::optional<QString>();
    std::vector<HomeCardRow> rows;
    for (const auto& item : items) {
        HomeTitle title = trendingTitle(item, activeId);
        if (!title.movie && !title.series) continue;
        // The size is read before the push, so `source` counts kept titles, not items: if the
        // second of three items resolves to nothing, the cards carry 0 and 1.
        rows.push_back(homeTitleCard(title, static_cast<int>(m_titles.size())));
        m_titles.push_back(std::move(title));
    }
    m_cards.setRows(std::move(rows));
}

void TrendingViewAllState::open(int source) {
    // The index comes from QML, so it is range-checked before at().
    if (!m_container || source < 0 || source >= m_titles.size()) return;
    const HomeTitle& title = m_titles.at(source);
    if (title.movie)
        runDetached(m_container->read(state::openMovieDetailProvider)(*title.movie), u"trending film page"_s);
    else if (title.series)
        runDetached(m_container->read(state::openSeriesDetailProvider)(*title.series), u"trending series page"_s);
}

QCoro::Task<> showTrendingViewAll(QPointer<state::Container> container, QList<state::TrendingItem> items) {
    if (!ui::rootPageEngine() || !container) co_return;
    auto* screen = new TrendingViewAllState(container, items);
    auto showing = ui::showRootPage({u"TarvoTV.Home"_s,
                                     u"TrendingViewAllScreen"_s,
                                     u"qrc:/home/TrendingViewAllRoute.qml"_s,
                                     {{u"trending"_s, QVariant::fromValue(screen)}}},
                                    u"TRENDING"_s, screen);
    co_await std::move(showing);
}

} // namespace tarvo::features::home
