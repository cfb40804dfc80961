/*
 * Runs one pass over the due reminders: it groups them by playlist, sorts out which to delete and
 * which to show, deletes the first kind, then raises popups one after another. showPopup()
 * suspends the pass until closePopup() emits popupClosed, so the buttons and the timeout only
 * store a choice and the waiting coroutine acts on it. Recording adds a second question, answered
 * the same way through confirmAnswered. Since the object may be destroyed during a wait, the
 * coroutines check a QPointer to themselves before touching members again.
 */
#include "app/scaffold/overlays/ReminderFlow.h"

#include "app/scaffold/overlays/OverlayText.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "core/utils/NextSignal.h"
#include "data/domain/Reminders.h"
#include "state/app/AppCells.h"
#include "state/hidden/HiddenContent.h"
#include "state/notifications/NotificationBadge.h"

#include <map>

namespace tarvo::app {

// A reminder ends up in one of three ways: too late, in consume only; on a visible channel, in
// both lists; on a hidden channel, in neither, so it stays stored.
QCoro::Task<ReminderTriage> triageDueReminders(GuideRemindersSeam& guide, std::vector<db::Reminder> reminders,
                                               QSet<QString> hiddenCategories, QSet<QString> hiddenChannels,
                                               qint64 nowSeconds, QString playlistId) {
    ReminderTriage triage;
    for (auto& reminder : reminders) {
        // The limit itself still counts as in time: with nowSeconds 10000, a start at 8200 is 1800
        // s late and goes on to the hidden check, while 8199 is 1801 s late and is only deleted.
        if (nowSeconds - reminder.startTime > kReminderGraceSeconds) {
            triage.consume.push_back(std::move(reminder));
            continue;
        }
        auto check = guide.channelHidden(playlistId, reminder.channelId, hiddenChannels, hiddenCategories);
        const bool hidden = co_await check;
        if (hidden) continue;
        // Copied here and moved on the next line; the other way round, consume would get a
        // moved-from reminder without its id.
        triage.consume.push_back(reminder);
        triage.fire.push_back(std::move(reminder));
    }
    co_return triage;
}

ReminderFlow::ReminderFlow(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {}

ReminderFlow::~ReminderFlow() {
    if (m_timer) Clock::instance().cancel(m_timer);
}

// Falls back to a null object when there is no container or no seam, so callers can use the
// reference without a check. recordings() does the same.
GuideRemindersSeam& ReminderFlow::guide() const {
    GuideRemindersSeam* seam = m_container ? m_container->read(guideRemindersSeamProvider) : nullptr;
    return seam ? *seam : *nullGuideReminders();
}

RecordingsSeam& ReminderFlow::recordings() const {
    RecordingsSeam* seam = m_container ? m_container->read(recordingsSeamProvider) : nullptr;
    return seam ? *seam : *nullRecordings();
}

QString ReminderFlow::startingLine() const {
    if (!m_channel) return {};
    return overlayTr("reminder_starting") + QStringLiteral(" · ") + m_channel->name();
}

QString ReminderFlow::confirmTitle() const {
    return fillFirst(overlayTr("record_confirm_title"), QStringLiteral("%s"), m_confirmChannel);
}

QString ReminderFlow::confirmBody() const {
    return overlayTr(recordings().singleStreamLine() ? "record_confirm_body_max1" : "record_confirm_body");
}

QCoro::Task<void> ReminderFlow::checkDueReminders() {
    // While a popup shows, the pass that raised it is still suspended with the rest of its list.
    if (m_popupShowing || !m_container) co_return;
    // The bell counts due reminders: what came due since the last pass counts from now on.
    m_container->invalidate(state::dueReminderIdsProvider);
    try {
        auto pass = runPass();
        co_await pass;
    } catch (const std::exception& e) {
        // The reminders stay stored unless they were deleted already: the next pass retries.
        log::line(u"REMINDERS", {{u"pass", QStringLiteral("failed")}, {u"reason", QString::fromUtf8(e.what())}});
    } catch (...) {
        log::line(u"REMINDERS", {{u"pass", QStringLiteral("failed")}});
    }
}

QCoro::Task<void> ReminderFlow::runPass() {
    QPointer self(this);
    auto database = m_container->read(state::appDatabaseProvider);
    if (!database) co_return;
    auto settingsTask = database->getSettings();
    const db::AppSetting settings = co_await settingsTask;
    if (!self) co_return;
    const QString profile = reminderProfile(settings.currentProfileId);
    // Read once, so the query and the lateness test of every group use the same moment, even if
    // popups of an earlier group have taken a while.
    const qint64 now = Clock::instance().nowSeconds();
    auto dueTask = database->dueReminders(profile, now);
    std::vector<db::Reminder> due = co_await dueTask;
    if (!self || due.empty()) co_return;

    // A reminder is fired and consumed under its own playlist (the active one for a legacy id).
    const auto activeId = state::activePlaylistId(m_container->read(state::activePlaylistProvider));
    QSet<QString> known;
    if (const auto* rows = m_container->read(state::playlistsProvider).value())
        for (const db::Playlist& row : *rows) known.insert(row.id);
    std::map<QString, std::vector<db::Reminder>> byPlaylist;
    for (auto& reminder : due) {
        // A reminder for which no playlist is found joins no group, so this pass neither shows nor
        // deletes it.
        if (auto own = reminderPlaylistOf(reminder, activeId, known)) byPlaylist[*own].push_back(std::move(reminder));
    }
    for (auto& [ownId, group] : byPlaylist) {
        const std::optional<QString> playlistId = ownId;
        std::vector<db::Reminder> mine = std::move(group);

        // A failed read counts as nothing hidden, so it does not stop the pass.
        const auto hiddenSet = [this, &playlistId](const QString& kind) {
            try {
                return m_container->read(state::hiddenByPlaylistProvider, kind).forPlaylist(*playlistId);
            } catch (...) {
                log::caught(u"ReminderFlow.runPass hidden");
                return QSet<QString>();
            }
        };
        const QSet<QString> hiddenChannels = hiddenSet(state::kHiddenChannels);
        const QSet<QString> hiddenCategories = hiddenSet(state::kHiddenLiveCategories);

        auto& guideSeam = guide();
        auto triageTask = triageDueReminders(guideSeam, std::move(mine), hiddenCategories, hiddenChannels, now,
                                             *playlistId);
        const ReminderTriage triage = co_await triageTask;
        if (!self) co_return;

        // Deleted before the first popup of the group opens: a popup can stay up for 45 s, and a
        // later pass must not find the same reminders and raise them again.
        for (const auto& reminder : triage.consume) {
            auto remove = database->removeReminder(reminder.id);
            co_await remove;
            if (!self) co_return;
        }
        // Told once after all deletions of the group, and not at all if nothing was deleted.
        if (!triage.consume.empty()) guideSeam.remindersChanged();

        for (const auto& reminder : triage.fire) {
            if (!self) co_return;
            auto lookup = findChannel(guideSeam, *playlistId, reminder.channelId);
            std::optional<LiveChannel> channel = co_await lookup;
            if (!self) co_return;
            // An unknown channel skips the adult check, and the reminder still pops up with its
            // title alone.
            if (channel) {
                auto adult = guideSeam.adultFilteredOut(*channel);
                const bool filtered = co_await adult;
                if (!self) co_return;
                if (filtered) continue;
            }
            auto popup = showPopup(reminder.title, channel);
            // Waits until the popup is closed and its choice carried out, including a whole record
            // flow, so the next reminder does not cover it.
            co_await popup;
        }
    }
}

QCoro::Task<std::optional<LiveChannel>> ReminderFlow::findChannel(GuideRemindersSeam& guide, QString playlistId,
                                                                  QString channelId) {
    try {
        auto task = guide.findChannel(playlistId, channelId);
        co_return co_await task;
    } catch (...) {
        log::caught(u"ReminderFlow.findChannel");
        co_return std::nullopt;
    }
}

QCoro::Task<void> ReminderFlow::showPopup(QString title, std::optional<LiveChannel> channel) {
    QPointer self(this);
    m_popupShowing = true;
    m_popupOpen = true;
    m_title = std::move(title);
    m_channel = std::move(channel);
    m_choice = Choice::None;
    // No answer within the timeout counts as a dismissal. The id is zeroed first, so closePopup()
    // does not cancel a timer that has already fired.
    m_timer = Clock::instance().callLater(kPopupTimeoutMs, this, [this] {
        m_timer = 0;
        closePopup(Choice::None);
    });
    Q_EMIT changed();

    auto closed = nextSignal(this, &ReminderFlow::popupClosed);
    co_await closed;
    if (!self) co_return;
    const Choice choice = m_choice;
    // Copied to a local, so the chosen channel does not depend on the member while the follow-up
    // runs.
    const auto picked = m_channel;
    if (choice == Choice::Watch && picked) {
        guide().watch(*picked);
    } else if (choice == Choice::Record && picked) {
        auto flow = recordFlow(*picked);
        co_await flow;
    }
}

void ReminderFlow::closePopup(Choice choice) {
    // Only the first close counts; a button pressed after the timeout must not emit popupClosed
    // again.
    if (!m_popupOpen) return;
    if (m_timer) {
        Clock::instance().cancel(m_timer);
        m_timer = 0;
    }
    // The choice and the flags must be set before popupClosed is emitted, because showPopup()
    // reads m_choice when it resumes.
    m_choice = choice;
    m_popupOpen = false;
    m_popupShowing = false;
    Q_EMIT changed();
    Q_EMIT popupClosed();
}

// Without a channel there is nothing to watch or record, so both buttons act as a dismissal.
void ReminderFlow::watch() { closePopup(m_channel ? Choice::Watch : Choice::None); }

void ReminderFlow::record() { closePopup(m_channel ? Choice::Record : Choice::None); }

void ReminderFlow::dismiss() { closePopup(Choice::None); }

void ReminderFlow::answerConfirm(bool record) {
    // Ignores a second answer, so confirmAnswered is emitted once for each question.
    if (!m_confirmOpen) return;
    m_confirmOpen = false;
    Q_EMIT changed();
    Q_EMIT confirmAnswered(record);
}

// Opens the question and waits for answerConfirm(). There is no timeout here, unlike the popup. A
// wait that ends without a signal value counts as no.
QCoro::Task<bool> ReminderFlow::confirmRecord(QString channelName) {
    m_confirmChannel = std::move(channelName);
    m_confirmOpen = true;
    Q_EMIT changed();
    auto answer = nextSignal(this, &ReminderFlow::confirmAnswered);
    const auto got = co_await answer;
    co_return got&& std::get<0>(*got);
}

QCoro::Task<void> ReminderFlow::recordFlow(LiveChannel channel) {
    QPointer self(this);
    auto confirm = confirmRecord(channel.name());
    const bool yes = co_await confirm;
    // A refusal leaves before the preview is released, so there is nothing to restore.
    if (!self || !yes) co_return;
    auto& recorder = recordings();
    // The live preview must give the provider line up before the recording takes it.
    recorder.releaseLivePreview();
    // releaseLivePreview() gives nothing to wait on, so this pause leaves it time to take effect
    // before the recording starts.
    auto handOver = sleepFor(600, this);
    co_await handOver;
    if (!self) co_return;
    bool started = false;
    try {
        auto start = recorder.startRecordNow(channel);
        started = co_await start;
    } catch (...) {
        log::caught(u"ReminderFlow.recordFlow");
        started = false;
    }
    if (!self) co_return;
    // Only a failed start brings the preview back; after a successful one the recording needs the
    // line.
    if (!started) recorder.restoreLivePreview();
    if (started) {
        // With a relay address the user is taken straight to the running recording and no message
        // is shown. Otherwise the message below reports the start, or the recorder's own reason
        // for the failure.
        if (const auto current = recorder.currentRecording(); current && !current->relayUrl.isEmpty()) {
            recorder.watchRecordingOf(*current, channel);
            co_return;
        }
    }
    Q_EMIT snackRequested(started ? overlayTr("recording_started")
                                  : i18n::LocaleController::instance().tr(recorder.lastFailureKey()),
                          QString(), false);
}

} // namespace tarvo::app
