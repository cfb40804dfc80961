#include "app/trailer/TrailerPresenter.h"

#include "core/YoutubeLinks.h"
#include "core/utils/Log.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/RootNavigator.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace tarvo::app {

QCoro::Task<> TrailerPresenter::showTrailer(QString reference) {
    const std::optional<QString> id = parseYoutubeId(reference);
    if (!id) co_return;
    QPointer<TrailerPresenter> self(this);
    if (!kInAppYoutube()) {
        auto opening = watchYoutubeInBrowser(*id, [self](const QString& text) {
            if (self) Q_EMIT self->snack(text);
        });
        co_await std::move(opening);
        co_return;
    }
    ui::RootNavigator* navigator = ui::RootNavigator::root();
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (!engine) co_return;
    auto* component = new QQmlComponent(engine, this);
    component->setData("import TarvoTV.App\nTrailerDialog {}"_ba, QUrl(u"qrc:/app/TrailerRoute.qml"_s));
    QPointer<QQuickItem> dialog = navigator->pushDialog(QVariant::fromValue(component), {{u"videoId"_s, *id}});
    if (!dialog) {
        log::line(u"TRAILER"_s, {{u"dialog"_s, u"not shown"_s}, {u"why"_s, component->errorString()}});
        component->deleteLater();
        co_return;
    }
    component->setParent(dialog);
    Q_EMIT shown(dialog);
    auto waiting = ui::pageGone(dialog, this);
    co_await std::move(waiting);
}

} // namespace tarvo::app
