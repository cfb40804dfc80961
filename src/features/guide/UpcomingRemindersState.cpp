/*
 * Turns the stored upcoming reminders into display rows and carries the actions on a row back to
 * the container, the guide or the share sheet. A change of the reminders cell or the language
 * leads to refresh, which reads the cell and fills m_entries and m_rows in the same order, so one
 * index names the same reminder in both. The actions take that index and look up m_entries, while
 * the dialog getters read m_rows through dialogRowShown. A cancel changes no row itself: it
 * invalidates the cell once the deletion has ended, and the new rows come through refresh.
 */
#include "UpcomingRemindersState.h"

#include "core/i18n/DateWords.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "state/live/LiveSignals.h"
#include "state/prefs/PrefHolders.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tarvo::features::guide {

namespace {

QString upcomingTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

} // namespace

QString reminderDayLabel(const QDateTime& start, const QDateTime& now) {
    const QDate day = start.toLocalTime().date();
    // Counts calendar days in local time, not spans of 24 hours: at 23:50 a start at 00:10 the
    // next day is 1 day off and reads "tomorrow". A start on an earlier day gives a negative count
    // and falls under "today".
    const qint64 days = now.toLocalTime().date().daysTo(day);
    if (days < 1) return upcomingTr(u"today"_s);
    if (days == 1) return upcomingTr(u"tomorrow"_s);
    return i18n::weekdayName(day.dayOfWeek(), i18n::NameForm::short_);
}

QString reminderCountdown(const QDateTime& start, const QDateTime& now) {
    // A start already past would give negative seconds; it is held at 0 and reads "0m".
    const qint64 seconds = std::max<qint64>(0, now.secsTo(start));
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    // Divisions cut down, they do not round: 5400 s gives "1h 30m", 3600 s gives "1h 0m" and 59 s
    // gives "0m".
    const QString value = hours == 0 ? u"%1m"_s.arg(minutes) : u"%1h %2m"_s.arg(hours).arg(minutes);
    return upcomingTr(u"starts_in_prefix"_s) + u' ' + value;
}

ReminderRowTexts reminderRowTexts(const state::UpcomingReminder& entry, const QDateTime& now) {
    // startTime counts seconds since the epoch, Qt wants milliseconds. Local time is needed here
    // because start.time() below is shown as the clock.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(entry.reminder.startTime * 1000).toLocalTime();
    ReminderRowTexts t;
    t.title = entry.reminder.title;
    t.when = reminderDayLabel(start, now) + u" · "_s + state::formatClockTime(start.time());
    t.countdown = reminderCountdown(start, now);
    t.fullLine = t.when + u" · "_s + t.countdown;
    if (entry.channel) t.channelName = entry.channel->name();
    t.dialogBody = entry.channel ? t.channelName + u" · "_s + t.fullLine : t.fullLine;
    return t;
}

std::vector<state::RowRole<ReminderRow>> ReminderRow::roles() {
    // The texts sit one level down in ReminderRow::texts, where a pointer to a member of the row
    // cannot reach, hence the lambdas; the two direct fields need none.
    return {{"reminderId", &ReminderRow::reminderId},
            {"title", [](const ReminderRow& r) { return QVariant(r.texts.title); }},
            {"when", [](const ReminderRow& r) { return QVariant(r.texts.when); }},
            {"countdown", [](const ReminderRow& r) { return QVariant(r.texts.countdown); }},
            {"fullLine", [](const ReminderRow& r) { return QVariant(r.texts.fullLine); }},
            {"channelName", [](const ReminderRow& r) { return QVariant(r.texts.channelName); }},
            {"dialogBody", [](const ReminderRow& r) { return QVariant(r.texts.dialogBody); }},
            {"hasChannel", &ReminderRow::hasChannel}};
}

UpcomingRemindersState::UpcomingRemindersState(QObject* parent) : UpcomingRemindersState(ui::appContainer(), parent) {}

// The container is bound as a reference, so it must not be null and must outlive this object.
UpcomingRemindersState::UpcomingRemindersState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(*container) {
    // Queued, so refresh runs from the event loop and not inside the cell's own change signal.
    connect(&m_container.cell(state::upcomingRemindersProvider), &state::CellBase::changed, this,
            &UpcomingRemindersState::refresh, Qt::QueuedConnection);
    connect(&m_container.cell(state::liveRestoreChannelFocusProvider), &state::CellBase::changed, this, [this] {
        ++m_focusRequests;
        Q_EMIT focusRequested();
    });
    (void)m_container.read(state::liveRestoreChannelFocusProvider);
    // Its rows' texts are made here: a change of language makes them again.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &UpcomingRemindersState::refresh);
    // Shown again: the list is read afresh.
    QPointer<UpcomingRemindersState> self(this);
    // Waits for the event loop, so the refresh below first shows what the cell already holds. The
    // reload that follows arrives through the changed connection made above.
    QTimer::singleShot(0, this, [self] {
        if (self) self->m_container.invalidate(state::upcomingRemindersProvider);
    });
    refresh();
}

void UpcomingRemindersState::refresh() {
    const auto& value = m_container.read(state::upcomingRemindersProvider);
    m_loading = value.isLoading();
    m_failed = value.hasError();
    // No value, as during a first load or after an error, gives an empty list. The entries are
    // copied, so the index lookups of the actions match the rows last built.
    m_entries = value.value() ? *value.value() : std::vector<state::UpcomingReminder>{};
    // One reading of the clock serves the whole list, so its labels and countdowns agree. The
    // texts then stand still until the next refresh.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs());
    std::vector<ReminderRow> rows;
    rows.reserve(m_entries.size());
    for (const auto& e : m_entries) rows.push_back({e.reminder.id, reminderRowTexts(e, now), e.channel.has_value()});
    m_rows.setRows(std::move(rows));
    Q_EMIT changed();
    // m_dialogRow is kept as a plain index while the rows under it may have moved or gone, so what
    // the dialog shows must be read again.
    Q_EMIT dialogChanged();
}

void UpcomingRemindersState::setDialogRow(int row) {
    if (row == m_dialogRow) return;
    m_dialogRow = row;
    Q_EMIT dialogChanged();
}

// The index is checked here and not in setDialogRow, since the list can shrink after it was set.
// The pointer leads into m_rows and holds only until the rows are next replaced, so callers use it
// at once and do not store it.
const ReminderRow* UpcomingRemindersState::dialogRowShown() const {
    if (m_dialogRow < 0 || m_dialogRow >= m_rows.count()) return nullptr;
    return &m_rows.at(m_dialogRow);
}

QString UpcomingRemindersState::dialogTitle() const {
    const ReminderRow* row = dialogRowShown();
    return row ? row->texts.title : QString();
}

QString UpcomingRemindersState::dialogBody() const {
    const ReminderRow* row = dialogRowShown();
    return row ? row->texts.dialogBody : QString();
}

bool UpcomingRemindersState::dialogHasChannel() const {
    const ReminderRow* row = dialogRowShown();
    return row && row->hasChannel;
}

void UpcomingRemindersState::cancel(int index) {
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return;
    // The list reads again even when this view has gone meanwhile.
    removeUpcomingReminder(m_container, m_entries[static_cast<size_t>(index)].reminder.id, &m_container);
}

// The id and owner are taken by value because the coroutine can outlive its caller's arguments.
// The container reference is used only before the first suspension; after it, the guarded pointer
// tells whether the container still exists.
QCoro::Task<> removeUpcomingReminder(state::Container& container, QString id, QPointer<QObject> owner) {
    QPointer<state::Container> cells(&container);
    auto database = container.read(state::appDatabaseProvider);
    try {
        auto removing = database->removeReminder(std::move(id));
        co_await std::move(removing);
    } catch (...) {
        // A failure is logged and goes no further, so the list is still read again and shows what
        // is really stored.
        log::caught(u"removeUpcomingReminder");
    }
    if (owner && cells) cells->invalidate(state::upcomingRemindersProvider);
}

void UpcomingRemindersState::openGuide(int index) {
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return;
    const auto& channel = m_entries[static_cast<size_t>(index)].channel;
    if (!channel) return;
    // A channel without a category is sent with an empty category id. Reminders whose channel is
    // unknown never get this far.
    Q_EMIT openGuideRequested(channel->categoryId().value_or(QString()), channel->streamId());
}

void UpcomingRemindersState::share(int index) {
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return;
    const auto& channel = m_entries[static_cast<size_t>(index)].channel;
    if (!channel) return;
    // The sheet may report back after this view has been destroyed; the guarded pointer then drops
    // the message.
    QPointer<UpcomingRemindersState> self(this);
    state::showShareToFriendSheet(m_container, state::shareableFromChannel(*channel), [self](const QString& text) {
        if (self) Q_EMIT self->message(text);
    });
}

void UpcomingRemindersState::focusCategories() { m_container.bump(state::liveRestoreCategoryFocusProvider); }

} // namespace tarvo::features::guide
