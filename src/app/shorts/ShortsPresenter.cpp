#include "app/shorts/ShortsPresenter.h"

#include "core/utils/Log.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/RootNavigator.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::app {

ShortsPresenter::ShortsPresenter(ShortsPlayerState::VideoFactory makeVideo, QObject* parent)
    : QObject(parent), m_makeVideo(std::move(makeVideo)) {
    if (!m_makeVideo)
        m_makeVideo = [](const QString& id) -> std::unique_ptr<ShortsVideo> {
            return std::make_unique<ControllerShortsVideo>(id);
        };
}

QCoro::Task<> ShortsPresenter::show(QList<ShortClip> clips, int startIndex) {
    if (clips.isEmpty()) co_return;
    ui::RootNavigator* navigator = ui::RootNavigator::root();
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (!engine) co_return;
    QPointer<ShortsPresenter> self(this);
    auto reel = std::make_unique<ShortsPlayerState>(std::move(clips), startIndex, m_makeVideo);
    QQmlEngine::setObjectOwnership(reel.get(), QQmlEngine::CppOwnership);
    auto* component = new QQmlComponent(engine, this);
    component->setData("import TarvoTV.App\nShortsPlayerScreen {}"_ba, QUrl(u"qrc:/shorts/ShortsRoute.qml"_s));
    QPointer<QQuickItem> page = navigator->push(QVariant::fromValue(component),
                                                {{u"reel"_s, QVariant::fromValue(reel.get())}});
    if (!page) {
        log::line(u"SHORTS"_s, {{u"shown"_s, u"false"_s}, {u"why"_s, component->errorString()}});
        component->deleteLater();
        co_return;
    }
    component->setParent(page);
    Q_EMIT shown(reel.get(), page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
    // The player goes with the page; the state outlives the page's last bindings.
    reel->leave();
    if (self) reel.release()->deleteLater();
}

} // namespace tarvo::app
