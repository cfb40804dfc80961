/*
 * Runs each channel page as one coroutine: it builds the page's state, pushes the page with that
 * state as a property, announces both by signal and waits for the page to go. The coroutine frame
 * owns the state, which therefore lives until that wait ends. A failed push ends the coroutine at
 * once, with no signal.
 */
#include "features/guide/ChannelPagesPresenter.h"

#include "features/guide/CatchupScreenState.h"
#include "features/guide/ChannelGuideState.h"
#include "state/live/ScheduleCells.h"
#include "state/recordings/RecordingCells.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::guide {

ChannelPagesPresenter::ChannelPagesPresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QQuickItem* ChannelPagesPresenter::push(const QString& type, const QString& property, QObject* state) {
    return ui::pushRootPage(
        {u"TarvoTV.Guide"_s, type, u"qrc:/guide/"_s + type + u"Route.qml"_s, {{property, QVariant::fromValue(state)}}},
        u"GUIDE"_s);
}

QCoro::Task<> ChannelPagesPresenter::closed(QQuickItem* page) { return ui::pageGone(page, this); }

QCoro::Task<> ChannelPagesPresenter::showGuide(LiveChannel channel) {
    auto guide = std::make_unique<ChannelGuideState>(&m_container, channel);
    ChannelGuideState* state = guide.get();
    state::Container* container = &m_container;
    const auto followRecording = [state, container] { state->setCanRecord(container->read(state::canRecordProvider)); };
    // Called once by hand because the signal reports only later changes of the cell.
    followRecording();
    // `state` is the context object, so the connection ends with it and its raw pointer is not
    // used afterwards.
    connect(&m_container.cell(state::canRecordProvider), &state::CellBase::changed, state, followRecording);
    QPointer<QQuickItem> page = push(u"ChannelGuideScreen"_s, u"guide"_s, state);
    if (!page) co_return;
    state->startTicking();
    Q_EMIT guideShown(state, page);
    // After the first frame: the pooled guide may fill in a schedule the provider lacks.
    QMetaObject::invokeMethod(
        state,
        [page, container, channel] {
            // The page may be gone by the time this runs: Qt drops the queued call if `state` was
            // destroyed first, and the QPointer is null once the page is deleted.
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
