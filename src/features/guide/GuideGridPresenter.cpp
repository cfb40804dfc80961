#include "GuideGridPresenter.h"

#include "core/utils/Log.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/RootNavigator.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace tarvo::features::guide {

GuideGridPresenter::GuideGridPresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QCoro::Task<std::optional<playback::Playable>> GuideGridPresenter::show(state::GuideGridRequest request) {
    QPointer<ui::RootNavigator> navigator = ui::RootNavigator::root();
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (!engine) co_return std::nullopt;
    auto grid = std::make_unique<EpgGridState>(&m_container);
    QQmlEngine::setObjectOwnership(grid.get(), QQmlEngine::CppOwnership);
    grid->setCategoryId(request.categoryId.value_or(QString()));
    grid->setInitialChannelId(request.startChannelId);
    auto chosen = std::make_shared<std::optional<playback::Playable>>();
    auto* component = new QQmlComponent(engine, this);
    component->setData("import TarvoTV.Guide\nGuideGridPage {}", QUrl(u"qrc:/guide/GuideGridRoute.qml"_s));
    QPointer<QQuickItem> page = navigator->push(
        QVariant::fromValue(component),
        {{u"grid"_s, QVariant::fromValue(grid.get())}, {u"autofocus"_s, request.autofocus}});
    if (!page) {
        log::line(u"GUIDE"_s, {{u"page"_s, u"not shown"_s}, {u"why"_s, component->errorString()}});
        component->deleteLater();
        co_return std::nullopt;
    }
    component->setParent(page);
    // The play request closes the page; the player switches to it.
    grid->setOnPlay([chosen, navigator, page](playback::Playable playable) {
        *chosen = std::move(playable);
        if (navigator && page && navigator->currentPage() == page) navigator->pop();
    });
    Q_EMIT shown(grid.get(), page);
    // Closed once the page leaves the window (its route is taken off at once, deleted later).
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
    co_return *chosen;
}

} // namespace tarvo::features::guide
