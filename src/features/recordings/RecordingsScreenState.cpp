/*
 * Turns the recording cells into what the recordings screen shows, and the view's row actions into
 * calls on the recorder and the recording actions. A change in a followed cell queues one rebuild,
 * which refills the banner, the three row models and the plain lists kept beside them. Actions
 * look their row up in those plain lists and run as detached coroutines. Keep, delete and cancel
 * then invalidate the cells they affect, so their result comes back through the same rebuild.
 */
#include "features/recordings/RecordingsScreenState.h"

#include "features/recordings/ScheduleRules.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "state/app/UiContext.h"
#include "state/playback/OpenPlayer.h"
#include "state/recordings/RecordingLabels.h"
#include "widgets/manage/ManageKit.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvo::features::recordings {

using playback::Playable;
using playback::PlayKind;

namespace {
QString recTr(const QString& key) { return i18n::trKey(key); }
constexpr qint64 kLowSpaceBytes = 3'221'225'472; // 3 GiB
constexpr qint64 kTickMs = 1000;

// Sizes use binary units: 1,610,612,736 bytes give "1.5 GB" and 524,288,000 bytes give "500 MB".
QString freeText(qint64 bytes) {
    const double gib = double(bytes) / double(1LL << 30);
    if (gib >= 1.0) return QString::number(gib, 'f', 1) + u" GB"_s;
    return QString::number(std::llround(double(bytes) / double(1LL << 20))) + u" MB"_s;
}

// The end is exclusive: a booking at 20:00 for 3600 s is running at 20:00:00 and no longer at
// 21:00:00.
bool runningNow(const state::ScheduledRecording& row, const QDateTime& now) {
    return row.start <= now && now < row.start.addSecs(row.durationSeconds);
}
} // namespace

QString elapsedText(qint64 seconds) {
    // A start ahead of the clock gives a negative span, shown as "00:00".
    seconds = std::max<qint64>(seconds, 0);
    const qint64 h = seconds / 3600;
    // For 3845 s: 3845 / 60 = 64, and 64 % 60 leaves 4 minutes beside the 1 hour and 5 seconds.
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    const auto two = [](qint64 v) { return QString::number(v).rightJustified(2, u'0'); };
    if (h == 0) return two(m) + u':' + two(s);
    return QString::number(h) + u':' + two(m) + u':' + two(s);
}

DiskBanner diskBannerFor(const state::AsyncValue<std::optional<state::ScheduleTarget>>& target) {
    DiskBanner banner;
    // Only a first load hides the banner; a reload that still holds data goes on with that data.
    if (target.isLoading() && !target.data) return banner;
    const std::optional<state::ScheduleTarget> value = target.data ? *target.data : std::nullopt;
    // An error wins over data still held, and shares its banner with a missing target and a drive
    // without free bytes.
    if (target.hasError() || !value || value->freeBytes <= 0) {
        banner.kind = DiskBanner::Kind::full;
        banner.icon = u"warning_amber"_s;
        banner.title = recTr(state::recordingStorageKey(u"recording_space_none"_s));
        return banner;
    }
    // Whole minutes, so a capacity under 60 s gives 0 and picks the body text that is not given a
    // length.
    const qint64 capacityMinutes = value->approxCapacitySeconds() / 60;
    const QString capacity = capacityText(value->approxCapacitySeconds());
    if (value->freeBytes < kLowSpaceBytes) {
        banner.kind = DiskBanner::Kind::low;
        banner.icon = u"sd_card_alert"_s;
        banner.title = recTr(u"recording_low_space_title"_s);
        QString body = capacityMinutes >= 1
                           ? recTr(state::recordingStorageKey(u"recording_low_space_body"_s)).replace(u"%t"_s, capacity)
                           : recTr(state::recordingStorageKey(u"recording_low_space_body_full"_s));
        banner.body = body.replace(u"%a"_s, freeText(value->freeBytes));
        return banner;
    }
    banner.kind = DiskBanner::Kind::room;
    banner.icon = value->removable ? u"usb"_s : u"storage"_s;
    banner.title = recTr(u"recording_room_title"_s).replace(u"%a"_s, capacity);
    banner.body = recTr(state::recordingStorageKey(u"recording_room_body"_s));
    return banner;
}

RecordingsScreenState::RecordingsScreenState(QObject* parent) : RecordingsScreenState(ui::appContainer(), parent) {}

RecordingsScreenState::RecordingsScreenState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    // Without a container there is nothing to follow; `body()` then answers "error" and the
    // actions do nothing.
    if (!m_container) return;
    const auto follow = [this](state::CellBase& cell) {
        // A burst of changes (a refresh invalidates three cells) gives one rebuild.
        connect(&cell, &state::CellBase::changed, this, [this] { m_rebuildLater.request(); });
    };
    follow(m_container->cell(state::recordingsProvider));
    follow(m_container->cell(state::activeRecordingsProvider));
    follow(m_container->cell(state::scheduledRecordingsProvider));
    follow(m_container->cell(state::scheduleTargetProvider));
    follow(m_container->cell(state::keptRecordingsProvider));
    // Row and banner texts are translated while they are built, so a new language needs a full
    // rebuild.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &RecordingsScreenState::rebuild);
    rebuild();
}

// The pending tick's callback captures `this`, so it is cancelled before the object goes.
RecordingsScreenState::~RecordingsScreenState() { armTicker(false); }

void RecordingsScreenState::setEmbedded(bool on) {
    if (m_embedded == on) return;
    m_embedded = on;
    // `firstRowFocus` depends on this flag too and shares the signal.
    Q_EMIT changed();
}

// An error wins even when an older listing is held, and "loading" lasts only until the first data.
// "empty" needs all three models empty, so one booked or running row keeps the list up without any
// files. The counts are those of the last rebuild.
QString RecordingsScreenState::body() const {
    if (!m_container) return u"error"_s;
    const auto& listed = m_container->read(state::recordingsProvider);
    if (listed.hasError()) return u"error"_s;
    if (!listed.data) return u"loading"_s;
    if (m_active.count() == 0 && m_scheduled.count() == 0 && m_recordings.count() == 0) return u"empty"_s;
    return u"list"_s;
}

QString RecordingsScreenState::bannerKind() const {
    switch (m_banner.kind) {
    case DiskBanner::Kind::full: return u"full"_s;
    case DiskBanner::Kind::low: return u"low"_s;
    case DiskBanner::Kind::room: return u"room"_s;
    case DiskBanner::Kind::hidden: break;
    }
    return u"hidden"_s;
}

bool RecordingsScreenState::firstRowFocus() const {
    return !m_embedded && m_active.count() == 0 && m_scheduled.count() == 0;
}

bool RecordingsScreenState::settled() const {
    if (!m_container) return false;
    const auto& listed = m_container->read(state::recordingsProvider);
    const auto& booked = m_container->read(state::scheduledRecordingsProvider);
    // An error counts as read, otherwise a failed listing would hold back the first focus for
    // good.
    return (listed.hasData() || listed.hasError()) && (booked.hasData() || booked.hasError());
}

// The running recordings and the keep marks are not read again here; they reach the screen when
// their own cells change.
void RecordingsScreenState::refresh() {
    if (!m_container) return;
    m_container->invalidate(state::recordingsProvider);
    m_container->invalidate(state::scheduledRecordingsProvider);
    m_container->invalidate(state::scheduleTargetProvider);
}

// The order matters: the active rows come first because their ids drop the matching bookings and
// their running times are added to the file rows. Each plain list must match its model index for
// index, since the actions receive only a row number.
void RecordingsScreenState::rebuild() {
    if (!m_container) return;
    // One clock reading serves the whole pass, so running times, booking states and days left
    // agree with each other.
    const qint64 nowMs = Clock::instance().nowMs();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    m_banner = diskBannerFor(m_container->read(state::scheduleTargetProvider));

    m_activeList = m_container->read(state::activeRecordingsProvider);
    armTicker(!m_activeList.isEmpty());
    QHash<QString, QString> elapsedByPath;
    std::vector<ActiveRecordingRow> active;
    QSet<QString> activeIds;
    for (const auto& recording : m_activeList) {
        QString elapsed;
        // An unknown start leaves the text empty, and a recording without a path cannot be matched
        // to a file row.
        if (recording.startedAt.isValid()) {
            elapsed = elapsedText(recording.startedAt.msecsTo(now) / 1000);
            if (!recording.filePath.isEmpty()) elapsedByPath.insert(recording.filePath, elapsed);
        }
        active.push_back({recording.rowId, recording.title, elapsed});
        activeIds.insert(QString::number(recording.rowId));
    }
    m_active.setRows(std::move(active));

    // A record-now shows as its banner, not as a booked row as well.
    m_scheduledList.clear();
    std::vector<ScheduledRecordingRow> scheduled;
    // A list being read again shows what it held before, so rows neither blink nor drop the focus.
    const auto& booked = m_container->read(state::scheduledRecordingsProvider);
    if (const auto* rows = booked.data ? &*booked.data : nullptr) {
        for (const auto& row : *rows) {
            // Skipped before either append, so that `m_scheduledList` and the model rows stay in
            // step.
            if (activeIds.contains(row.id)) continue;
            m_scheduledList.append(row);
            const bool running = runningNow(row, now);
            const QString when = running ? recTr(u"recording_now"_s) : state::recordingStamp(row.start);
            scheduled.push_back(
                {row.id, row.title, running, when + u" \u00b7 "_s + state::durationLabel(row.durationSeconds)});
        }
    }
    m_scheduled.setRows(std::move(scheduled));

    const auto& keptCell = m_container->read(state::keptRecordingsProvider);
    const QSet<QString>* kept = keptCell.data ? &*keptCell.data : nullptr;
    m_recordingList.clear();
    std::vector<FinishedRecordingRow> finished;
    const auto& listed = m_container->read(state::recordingsProvider);
    // After a read error the file rows are dropped even if old data is held, in line with `body()`
    // answering "error".
    if (const auto* list = listed.data && !listed.hasError() ? &*listed.data : nullptr) {
        m_recordingList = *list;
        for (const auto& recording : *list) {
            // Until the keep marks are read every row counts as kept, so nothing looks due by mistake.
            const bool isKept = !kept || kept->contains(recording.path);
            QStringList detail;
            if (!recording.stamp.isEmpty()) detail << recording.stamp;
            // A file that an active recording is still writing also shows its running time,
            // between the stamp and the size.
            if (const auto running = elapsedByPath.constFind(recording.path); running != elapsedByPath.constEnd())
                detail << *running;
            detail << state::recordingSizeLabel(recording.sizeBytes);
            // The days the retention sweep leaves, counted from the start it counts from.
            const int days = state::daysUntilAutoDelete(recording.startMs, nowMs);
            finished.push_back({recording.path, recording.title, detail.join(u" \u00b7 "_s), isKept,
                                isKept ? recTr(u"recording_kept"_s)
                                       : recTr(u"recording_deletes_in"_s).replace(u"%d"_s, QString::number(days)),
                                !isKept && days <= 2});
        }
    }
    m_recordings.setRows(std::move(finished));
    // Sent last, so that bindings read the finished banner and models; it also goes out on every
    // tick.
    Q_EMIT changed();
}

// `m_ticker` holds the pending call's handle, and 0 means none. Arming twice changes nothing, so a
// rebuild caused by a cell between two ticks neither delays the tick nor adds a second one.
void RecordingsScreenState::armTicker(bool on) {
    if (on && !m_ticker) {
        // One shot per second: each rebuild arms the next while record-nows are listed.
        m_ticker = Clock::instance().callLater(kTickMs, this, [this] {
            // Must be cleared before `rebuild()`: with the old handle still set, `armTicker(true)`
            // would arm nothing and the running times would stand still after one tick.
            m_ticker = 0;
            rebuild();
        });
    } else if (!on && m_ticker) {
        Clock::instance().cancel(m_ticker);
        m_ticker = 0;
    }
}

void RecordingsScreenState::play(int row) {
    // The view's row number may be out of date after a rebuild, so each action checks it against
    // its own list.
    if (!m_container || row < 0 || row >= m_recordingList.size()) return;
    const state::Recording& recording = m_recordingList[row];
    // A file still being written plays from the disk the same way; no history for recordings.
    Playable playable({.url = recording.path, .title = recording.title, .kind = PlayKind::Vod});
    runDetached(state::openPlayer(this, *m_container, std::move(playable)), u"recordings play"_s);
}

void RecordingsScreenState::toggleKeep(int row) {
    if (!m_container || row < 0 || row >= m_recordingList.size()) return;
    const QString path = m_recordingList[row].path;
    // The new mark is the opposite of the one the row shows. The path is copied, since a rebuild
    // may replace the list during the write.
    runDetached(keep(path, !m_recordings.at(row).kept), u"recordings keep"_s);
}

// After the wait only the local pointer is used, not a member, so the screen may close while the
// mark is being written. The caller has already checked that the container exists.
QCoro::Task<> RecordingsScreenState::keep(QString path, bool kept) {
    QPointer<state::Container> container = m_container;
    auto setting = container->read(state::recordingActionsProvider).setKept(path, kept);
    co_await std::move(setting);
    if (container) container->invalidate(state::keptRecordingsProvider);
}

void RecordingsScreenState::askDelete(int row) {
    if (!m_container || row < 0 || row >= m_recordingList.size()) return;
    runDetached(removeRecording(m_recordingList[row]), u"recordings delete"_s);
}

// The recording is taken by value because the list may be rebuilt while the question is open.
QCoro::Task<> RecordingsScreenState::removeRecording(state::Recording recording) {
    QPointer<state::Container> container = m_container;
    auto asking = ui::askManageConfirm(recTr(u"delete_recording"_s), recording.title, recTr(u"delete"_s), false);
    // Declining ends it here, as does a container that went away while the question was open.
    if (!co_await std::move(asking) || !container) co_return;
    auto removing = container->read(state::recordingActionsProvider).remove(recording.path);
    co_await std::move(removing);
    if (!container) co_return;
    // A failed delete shows as the next listing finds the folder.
    container->invalidate(state::recordingsProvider);
    // Deleting a file can change the free space, so the banner's target is read again as well.
    container->invalidate(state::scheduleTargetProvider);
}

void RecordingsScreenState::askCancel(int row) {
    if (!m_container || row < 0 || row >= m_scheduledList.size()) return;
    runDetached(cancelRow(m_scheduledList[row]), u"recordings cancel"_s);
}

QCoro::Task<> RecordingsScreenState::cancelRow(state::ScheduledRecording row) {
    QPointer<state::Container> container = m_container;
    auto asking = ui::askManageConfirm(recTr(u"cancel_recording"_s), row.title, recTr(u"cancel_it"_s), false,
                                       recTr(u"keep"_s));
    if (!co_await std::move(asking) || !container) co_return;
    try {
        auto cancelling = container->read(state::recorderProvider)->cancel(row.id);
        co_await std::move(cancelling);
    } catch (...) {
        log::caught(u"recordings cancel");
    }
    // Runs after a failed cancel too, so the list shows what the recorder really holds.
    if (container) container->invalidate(state::scheduledRecordingsProvider);
}

void RecordingsScreenState::stop(int row) {
    if (!m_container || row < 0 || row >= m_activeList.size()) return;
    runDetached(stopRecording(m_activeList[row], row), u"recordings stop"_s);
}

QCoro::Task<> RecordingsScreenState::stopRecording(state::ActiveRecording recording, int position) {
    QPointer<RecordingsScreenState> self(this);
    QPointer<state::Container> container = m_container;
    // Counted before the wait, because a rebuild during it may already have removed the stopped
    // row.
    const int before = int(m_activeList.size());
    auto stopping = container->read(state::recorderProvider)->stopRecordNow(recording);
    co_await std::move(stopping);
    if (!self) co_return; // the screen went meanwhile: no focus move, no snack bar
    const int left = before - 1;
    // The focus stays at the same position, or moves to the new last row. With three rows,
    // stopping row 0 gives 0 and stopping row 2 gives min(2, 1) = 1; stopping the only row gives
    // -1.
    Q_EMIT focusAfterStop(left > 0 ? std::min(position, left - 1) : -1);
    Q_EMIT snack(recTr(u"recording_stopped"_s) + u" \u00b7 "_s + recording.title);
}

} // namespace tarvo::features::recordings
