/*
 * Turns the recorder's schedule into one notice at a time. arm() reads the schedule and sets a
 * single timer for the nearest start not yet announced. When it fires, the row's id is marked as
 * announced and showPopup() looks up the channel before the notice opens. A button or the timeout
 * ends in close(), which hands a known channel on to be watched or shared. Nothing here arms again
 * after a notice, so the next row gets its timer from the next arm() call.
 */
#include "app/scaffold/overlays/RecordingSoonFlow.h"

#include "app/scaffold/overlays/ReminderFlow.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "state/cells/Cell.h"

namespace tarvo::app {

RecordingSoonFlow::RecordingSoonFlow(state::Container* container, std::function<bool()> otherPopupShowing,
                                     QObject* parent)
    : QObject(parent), m_container(container), m_otherPopupShowing(std::move(otherPopupShowing)) {}

RecordingSoonFlow::~RecordingSoonFlow() {
    cancel();
    if (m_closeTimer) Clock::instance().cancel(m_closeTimer);
}

RecordingsSeam& RecordingSoonFlow::recordings() const {
    RecordingsSeam* seam = m_container ? m_container->read(recordingsSeamProvider) : nullptr;
    return seam ? *seam : *nullRecordings();
}

GuideRemindersSeam& RecordingSoonFlow::guide() const {
    GuideRemindersSeam* seam = m_container ? m_container->read(guideRemindersSeamProvider) : nullptr;
    return seam ? *seam : *nullGuideReminders();
}

void RecordingSoonFlow::cancel() {
    if (m_timer) {
        Clock::instance().cancel(m_timer);
        m_timer = 0;
    }
}

QCoro::Task<void> RecordingSoonFlow::arm() {
    QPointer self(this);
    std::vector<ScheduledRecordingRow> rows;
    try {
        auto read = recordings().schedule();
        rows = co_await read;
    } catch (...) {
        log::caught(u"RecordingSoonFlow.arm");
        // The next poll tick tries again.
        co_return;
    }
    if (!self) co_return;
    const qint64 now = Clock::instance().nowMs();
    std::optional<ScheduledRecordingRow> next;
    QSet<qint64> present;
    for (const auto& row : rows) {
        present.insert(row.id);
        if (m_announced.contains(row.id) || row.startMs <= now) continue;
        if (!next || row.startMs < next->startMs) next = row;
    }
    // Forgets ids that have left the schedule, so the set cannot grow without end.
    m_announced.intersect(present);
    // No wait lies between this and callLater(), so overlapping arm() calls still leave one
    // pending timer.
    cancel();
    if (!next) co_return;
    // A start 100 s away gives 100000 - 45000 = 55000 ms; one 20 s away gives -25000, raised to 0,
    // so its notice comes at once.
    const qint64 delay = qMax<qint64>(0, next->startMs - kRecordingSoonLeadMs - now);
    m_timer = Clock::instance().callLater(delay, this, [this, row = *next] {
        m_timer = 0;
        m_announced.insert(row.id);
        showPopup(row);
    });
}

QCoro::Task<void> RecordingSoonFlow::showPopup(ScheduledRecordingRow row) {
    // Dropped, not delayed: the id is announced already.
    if (m_popupShowing || (m_otherPopupShowing && m_otherPopupShowing())) co_return;
    QPointer self(this);
    // Set before the lookup waits, so a second notice is refused meanwhile; popupVisible() stays
    // false until m_open is set.
    m_popupShowing = true;
    std::optional<LiveChannel> channel;
    try {
        auto find = recordings().channelForStream(row.streamUrl);
        channel = co_await find;
    } catch (...) {
        log::caught(u"RecordingSoonFlow.showPopup");
        // A failed lookup still shows the notice, only without a channel.
        channel.reset();
    }
    if (!self) co_return;
    m_row = row;
    m_channel = channel;
    m_open = true;
    m_closeTimer = Clock::instance().callLater(kPopupTimeoutMs, this, [this] {
        m_closeTimer = 0;
        close(Choice::None);
    });
    Q_EMIT changed();
}

void RecordingSoonFlow::close(Choice choice) {
    if (!m_popupShowing) return;
    if (m_closeTimer) {
        Clock::instance().cancel(m_closeTimer);
        m_closeTimer = 0;
    }
    m_popupShowing = false;
    m_open = false;
    const auto channel = m_channel;
    Q_EMIT changed();
    // Without a channel, View and Share do no more than close the notice.
    if (!channel) return;
    if (choice == Choice::View) guide().watch(*channel);
    else if (choice == Choice::Share) recordings().shareChannel(*channel);
}

void RecordingSoonFlow::viewNow() { close(Choice::View); }

void RecordingSoonFlow::share() { close(Choice::Share); }

void RecordingSoonFlow::dismiss() { close(Choice::None); }

} // namespace tarvo::app
