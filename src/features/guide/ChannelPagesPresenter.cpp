#include "features/guide/ChannelPagesPresenter.h"

#include "core/utils/Log.h"
#include "features/guide/CatchupScreenState.h"
#include "features/guide/ChannelGuideState.h"
#include "state/live/ScheduleCells.h"
#include "state/recordings/RecordingCells.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/RootNavigator.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::guide {

ChannelPagesPresenter::ChannelPagesPresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QQuickItem* ChannelPagesPresenter::push(const QString& type, const QString& property, QObject* state) {
    ui::RootNavigator* navigator = ui::RootNavigator::root();
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (!engine) return nullptr;
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    auto* component = new QQmlComponent(engine, this);
    component->setData(("import TarvoTV.Guide\n"_L1 + type + " {}"_L1).toUtf8(),
                       QUrl(u"qrc:/guide/"_s + type + u"Route.qml"_s));
    QQuickItem* page = navigator->push(QVariant::fromValue(component), {{property, QVariant::fromValue(state)}});
    if (!page) {
        log::line(u"GUIDE"_s, {{type, u"not shown"_s}, {u"why"_s, component->errorString()}});
        component->deleteLater();
        return nullptr;
    }
    component->setParent(page);
    return page;
}

QCoro::Task<> ChannelPagesPresenter::closed(QQuickItem* page) { return ui::pageGone(page, this); }

QCoro::Task<> ChannelPagesPresenter::showGuide(LiveChannel channel) {
    auto guide = std::make_unique<ChannelGuideState>(&m_container, channel);
    ChannelGuideState* state = guide.get();
    state::Container* container = &m_container;
    const auto followRecording = [state, container] { state->setCanRecord(container->read(state::canRecordProvider)); };
    followRecording();
    connect(&m_container.cell(state::canRecordProvider), &state::CellBase::changed, state, followRecording);
    QPointer<QQuickItem> page = push(u"ChannelGuideScreen"_s, u"guide"_s, state);
    if (!page) co_return;
    state->startTicking();
    Q_EMIT guideShown(state, page);
    // After the first frame: the pooled guide may fill in a schedule the provider lacks.
    QMetaObject::invokeMethod(
        state,
        [page, container, channel] {
            if (page) state::primeGuide(*container, {channel});
        },
        Qt::QueuedConnection);
    auto waiting = closed(page);
    co_await std::move(waiting);
}

QCoro::Task<> ChannelPagesPresenter::showCatchup(LiveChannel channel) {
    auto catchup = std::make_unique<CatchupScreenState>(&m_container, std::move(channel));
    QQuickItem* page = push(u"CatchupScreen"_s, u"catchup"_s, catchup.get());
    if (!page) co_return;
    Q_EMIT catchupShown(catchup.get(), page);
    auto waiting = closed(page);
    co_await std::move(waiting);
}

} // namespace tarvo::features::guide
