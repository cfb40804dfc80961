#include "features/guide/LiveGuidePresenter.h"

#include "features/guide/LiveGuideActions.h"

#include "core/utils/Log.h"
#include "data/sources/Completion.h"
#include "state/playback/OpenPlayer.h"
#include "state/recordings/Recorder.h"
#include "widgets/navigation/PagePush.h"
#include "widgets/navigation/RootNavigator.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::guide {

LiveGuidePresenter::LiveGuidePresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QCoro::Task<> LiveGuidePresenter::show(LiveGuideState::Inputs inputs) {
    if (!ui::rootPageEngine()) co_return;
    state::Container* container = &m_container;
    // The page once pushed, and the state once made: the host's functions read both.
    auto page = std::make_shared<QPointer<QQuickItem>>();
    auto self = std::make_shared<QPointer<LiveGuideState>>();
    LiveGuideState::Host host;
    host.shown = [page] { return !page->isNull(); };
    // The page fades out, then leaves the navigator.
    host.close = [page] {
        if (*page) QMetaObject::invokeMethod(page->data(), "leave");
    };
    // The player opens over the guide on the shown channels, at the chosen one.
    host.playList = [self, page, container](QList<LiveChannel>, int index, QString) {
        if (!*page || !*self || !(*self)->shownZap()) return;
        const playback::LiveZapContext zap = (*self)->shownZap()->at(index);
        state::openPlayer(page->data(), *container, zap.current(), {.zap = zap});
    };
    connectLiveGuideActions(host, m_container);
    auto guide = std::make_unique<LiveGuideState>(std::move(host), LiveGuideState::Sources{}, std::move(inputs));
    *self = guide.get();
    LiveGuideState* state = guide.get();
    *page = ui::pushRootPage({u"TarvoTV.Guide"_s,
                              u"LiveGuideScreen"_s,
                              u"qrc:/guide/LiveGuideRoute.qml"_s,
                              {{u"guide"_s, QVariant::fromValue(state)}}},
                             u"GUIDE"_s);
    if (!*page) co_return;
    // The state goes with the page, so the page never outlives it.
    state->setParent(page->data());
    (void)guide.release();
    state->setSources(LiveGuideState::containerSources(m_container, state, [state] { state->refresh(); }));
    // The record chip's label follows the bookings and the running recordings.
    namespace cells = tarvo::state;
    for (cells::CellBase* cell : {static_cast<cells::CellBase*>(&m_container.cell(cells::scheduledRecordingsProvider)),
                                  static_cast<cells::CellBase*>(&m_container.cell(cells::activeRecordingsProvider))})
        connect(cell, &cells::CellBase::changed, state, &LiveGuideState::changed, Qt::QueuedConnection);
    state->start();
    Q_EMIT shown(state, page->data());
    Completion<bool> closed;
    connect(page->data(), &QObject::destroyed, this, [closed]() mutable { closed.resolve(true); });
    connect(page->data(), &QQuickItem::windowChanged, this, [closed](QQuickWindow* w) mutable {
        if (!w) closed.resolve(true);
    });
    auto waiting = closed.wait();
    co_await std::move(waiting);
    if (*self) (*self)->dispose();
}

} // namespace tarvo::features::guide
