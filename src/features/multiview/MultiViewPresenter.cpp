#include "MultiViewPresenter.h"

#include "MultiViewPicker.h"

#include "core/utils/Log.h"
#include "widgets/navigation/RootNavigator.h"

#include <QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace tarvo::features::multiview {

MultiViewPresenter::MultiViewPresenter(state::Container& container, MultiViewState::EngineFactory engineFactory,
                                       QObject* parent)
    : QObject(parent), m_container(container), m_engineFactory(std::move(engineFactory)) {}

QCoro::Task<> MultiViewPresenter::show(playback::Playable playable, QList<playback::Playable> zapList) {
    QPointer<ui::RootNavigator> navigator = ui::RootNavigator::root();
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (!engine) co_return;
    auto picker = std::make_unique<MultiViewPicker>(playable.title());
    auto view = std::make_unique<MultiViewState>(m_container, std::move(playable), std::move(zapList), picker.get(),
                                                 m_engineFactory);
    QQmlEngine::setObjectOwnership(picker.get(), QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(view.get(), QQmlEngine::CppOwnership);
    auto* component = new QQmlComponent(engine, this);
    component->setData("import TarvoTV.Multiview\nMultiViewScreen {}", QUrl(u"qrc:/multiview/MultiViewRoute.qml"_s));
    QPointer<QQuickItem> page = navigator->push(
        QVariant::fromValue(component),
        {{u"view"_s, QVariant::fromValue(view.get())}, {u"picker"_s, QVariant::fromValue(picker.get())}});
    if (!page) {
        log::line(u"PLAYBACK"_s, {{u"multiview"_s, u"not shown"_s}, {u"why"_s, component->errorString()}});
        component->deleteLater();
        co_return;
    }
    component->setParent(page);
    connect(view.get(), &MultiViewState::leaveRequested, page, [navigator, page] {
        if (navigator && page && navigator->currentPage() == page) navigator->pop();
    });
    Q_EMIT shown(view.get(), page);
    auto gone = qCoro(page.data(), &QObject::destroyed);
    co_await std::move(gone);
    view->close();
    view->setUi(nullptr);
}

} // namespace tarvo::features::multiview
