/*
 * Pushes the catalogue page and keeps the state object behind it alive until the page is gone.
 */
#include "features/films/MyCataloguePresenter.h"

#include "features/films/MyCatalogueState.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::films {

MyCataloguePresenter::MyCataloguePresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QCoro::Task<> MyCataloguePresenter::show() {
    if (!ui::rootPageEngine()) co_return;
    // The coroutine frame is the sole owner; the page and the listeners of shown() get a bare
    // pointer, valid only until show() finishes.
    auto catalogue = std::make_unique<MyCatalogueState>(&m_container, nullptr);
    QPointer<QQuickItem> page = ui::pushRootPage({u"TarvoTV.Films"_s,
                                                  u"CatalogueScreen"_s,
                                                  u"qrc:/films/CatalogueScreenRoute.qml"_s,
                                                  {{u"catalogue"_s, QVariant::fromValue(catalogue.get())}}},
                                                 u"FILMS"_s);
    // A failed push ends here, and the state is freed with the frame.
    if (!page) co_return;
    Q_EMIT shown(catalogue.get(), page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

} // namespace tarvo::features::films
