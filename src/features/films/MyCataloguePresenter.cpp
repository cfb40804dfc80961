#include "features/films/MyCataloguePresenter.h"

#include "core/utils/Log.h"
#include "features/films/MyCatalogueState.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/RootNavigator.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::films {

MyCataloguePresenter::MyCataloguePresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QCoro::Task<> MyCataloguePresenter::show() {
    ui::RootNavigator* navigator = ui::RootNavigator::root();
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (!engine) co_return;
    auto catalogue = std::make_unique<MyCatalogueState>(&m_container, nullptr);
    QQmlEngine::setObjectOwnership(catalogue.get(), QQmlEngine::CppOwnership);
    auto* component = new QQmlComponent(engine, this);
    component->setData("import TarvoTV.Films\nCatalogueScreen {}"_ba, QUrl(u"qrc:/films/CatalogueScreenRoute.qml"_s));
    QPointer<QQuickItem> page = navigator->push(QVariant::fromValue(component),
                                                {{u"catalogue"_s, QVariant::fromValue(catalogue.get())}});
    if (!page) {
        log::line(u"FILMS"_s, {{u"CatalogueScreen"_s, u"not shown"_s}, {u"why"_s, component->errorString()}});
        component->deleteLater();
        co_return;
    }
    component->setParent(page);
    Q_EMIT shown(catalogue.get(), page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

} // namespace tarvo::features::films
