#include "features/home/DiscoverFeaturePresenter.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Log.h"
#include "features/home/DiscoverBeltState.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/RootNavigator.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::home {

DiscoverFeaturePresenter::DiscoverFeaturePresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QCoro::Task<> DiscoverFeaturePresenter::show(QString id) {
    const auto& cards = discoverCards();
    const auto card = std::find_if(cards.begin(), cards.end(), [&](const DiscoverCard& c) { return c.id == id; });
    ui::RootNavigator* navigator = ui::RootNavigator::root();
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (card == cards.end() || !engine) co_return;
    auto* component = new QQmlComponent(engine, this);
    component->setData("import TarvoTV.Home\nDiscoverFeaturePage {}"_ba, QUrl(u"qrc:/home/DiscoverFeatureRoute.qml"_s));
    const QString title = card->fixedTexts ? card->title : i18n::LocaleController::instance().tr(card->title);
    QPointer<QQuickItem> page = navigator->push(
        QVariant::fromValue(component),
        {{u"cardId"_s, card->id}, {u"title"_s, title}, {u"icon"_s, card->icon}, {u"activity"_s, card->activity}});
    if (!page) {
        log::line(u"DISCOVER"_s, {{u"page"_s, u"not shown"_s}, {u"why"_s, component->errorString()}});
        component->deleteLater();
        co_return;
    }
    component->setParent(page);
    Q_EMIT shown(id, page);
    auto waiting = ui::pageGone(page, navigator);
    co_await std::move(waiting);
}

} // namespace tarvo::features::home
