/*
 * Pushes the recordings page and the schedule sheet onto the root navigator, as coroutines that
 * finish once the page has gone. The sheet is built only after the provider allows recording and
 * the channel has resolved to a playable address. Its state object then belongs to the page, while
 * the outcome travels in a shared string that the waiting coroutine still holds after both are
 * destroyed.
 */
#include "features/recordings/RecordingsPresenter.h"

#include "features/recordings/ScheduleSheetState.h"

#include "core/utils/Log.h"
#include "state/playback/ContentActions.h"
#include "state/recordings/RecordingCells.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"

#include <QDebug>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tarvo::features::recordings {

using playback::Playable;
using playback::PlayKind;

RecordingsPresenter::RecordingsPresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QCoro::Task<> RecordingsPresenter::showPage() {
    if (!ui::rootPageEngine()) co_return;
    QPointer<QQuickItem> page = ui::pushRootPage(
        {u"TarvoTV.Recordings"_s, u"RecordingsPage"_s, u"qrc:/recordings/RecordingsRoute.qml"_s, {}, false},
        u"RECORDINGS"_s);
    if (!page) co_return;
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

QCoro::Task<QString> RecordingsPresenter::showScheduleSheet(LiveChannel channel) {
    // Resolving the channel suspends this coroutine and the presenter may be destroyed meanwhile,
    // so `self` is tested before `m_container` is used again.
    QPointer<RecordingsPresenter> self(this);
    if (!m_container.read(state::canRecordProvider)) co_return QString();
    std::optional<Playable> playable;
    try {
        auto building = state::buildLivePlayable(m_container, channel);
        playable = co_await std::move(building);
    } catch (const std::exception& e) {
        // A failure is only logged: `playable` stays empty, and the check below returns "" to the
        // caller.
        qDebug().noquote() << u"showScheduleSheet: could not resolve channel \u2014 "_s << e.what();
    } catch (...) {
        qDebug().noquote() << u"showScheduleSheet: could not resolve channel \u2014 unknown error"_s;
    }
    if (!self || !playable || !ui::rootPageEngine()) co_return QString();
    auto* sheet = new ScheduleSheetState(&m_container,
                                         ScheduleChannel{.title = channel.name(),
                                                         .url = playable->url(),
                                                         .channelId = channel.streamId(),
                                                         .playlistId = playable->playlistId().value_or(QString()),
                                                         .isAdult = playable->isAdult()});
    // The page may go before the wait ends: the outcome is copied out as it comes.
    auto outcome = std::make_shared<QString>();
    connect(sheet, &ScheduleSheetState::closeRequested, sheet, [sheet, outcome] { *outcome = sheet->outcome(); });
    QPointer<QQuickItem> page = ui::pushRootPage({u"TarvoTV.Recordings"_s,
                                                  u"ScheduleSheetPage"_s,
                                                  u"qrc:/recordings/ScheduleSheetPage.qml"_s,
                                                  {{u"logic"_s, QVariant::fromValue(static_cast<QObject*>(sheet))}},
                                                  true},
                                                 u"SCHEDULE-SHEET"_s);
    if (!page) {
        // No page took the sheet over, so it is released here.
        sheet->deleteLater();
        co_return QString();
    }
    // From here the page destroys the sheet state with itself, so neither may be touched after the
    // wait.
    sheet->setParent(page);
    Q_EMIT scheduleSheetShown(sheet, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
    // Still empty when the page left without `closeRequested`.
    co_return *outcome;
}

} // namespace tarvo::features::recordings
