/*
 * Looks a card up by id, pushes a page filled from its fields, announces it through the signal and
 * suspends until that page is gone. An id with no card, or a push that yields no page, ends the
 * task early without the signal.
 */
#include "features/home/DiscoverFeaturePresenter.h"

#include "core/i18n/LocaleController.h"
#include "features/home/DiscoverBeltState.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"
#include "widgets/navigation/RootNavigator.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::home {

DiscoverFeaturePresenter::DiscoverFeaturePresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QCoro::Task<> DiscoverFeaturePresenter::show(QString id) {
    const auto& cards = discoverCards();
    const auto card = std::find_if(cards.begin(), cards.end(), [&](const DiscoverCard& c) { return c.id == id; });
    if (card == cards.end()) co_return;
    const QString title = i18n::LocaleController::instance().tr(card->title);
    // The page is held by a QPointer, which turns null by itself if the item is destroyed.
    QPointer<QQuickItem> page = ui::pushRootPage(
        {u"TarvoTV.Home"_s,
         u"DiscoverFeaturePage"_s,
         u"qrc:/home/DiscoverFeatureRoute.qml"_s,
         {{u"cardId"_s, card->id}, {u"title"_s, title}, {u"icon"_s, card->icon}, {u"activity"_s, card->activity}}},
        u"DISCOVER"_s);
    if (!page) co_return;
    // Emitted before the wait below, so listeners get the page while it is still up.
    Q_EMIT shown(id, page);
    auto waiting = ui::pageGone(page, ui::RootNavigator::root());
    co_await std::move(waiting);
}

} // namespace tarvo::features::home
