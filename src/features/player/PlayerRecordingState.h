#pragma once

// Recording and reminders from the full-screen player: record the playing live channel now and
// stop it again, record a programme on now on another channel of the zap list (after asking),
// schedule a programme's recording, find and cancel a scheduled one, set a reminder, and the REC
// badge's elapsed time. The recorder is reached only through `state::recorderProvider`.
//
// Record-now keeps to one connection: the player stops its own stream, waits 600 ms, lets the
// recorder open the channel and then plays the recorder's growing file through its loopback
// relay. Stopping returns to the channel's live address, or leaves the player when it was opened
// on a relay without one.

#include "data/models/EpgProgramme.h"
#include "data/playback/Playable.h"
#include "state/cells/Cell.h"
#include "state/recordings/Recorder.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::features::player {

// The badge's clock: "MM:SS" under an hour, then "H:MM:SS".
[[nodiscard]] QString recordingBadgeClock(qint64 elapsedMs);
// The remaining recording time a space warning names ("25 min", "1 h 5 min"), its units in the
// interface language.
[[nodiscard]] QString recordingTimeLeftText(int minutes);

// Whether `entry` is the scheduled recording of `programme` on the channel at `url` of
// `playlistId`, made with `padding`'s lead-in and lead-out. The recorder moved the entry's start
// back by the lead-in (and never before the moment it was scheduled), so the start is compared
// with the programme's start less the lead-in; an entry scheduled while the programme was already
// on starts later than that and is known by its end, the programme's end plus the lead-out. Both
// within a minute.
[[nodiscard]] bool scheduledEntryMatches(const state::ScheduledRecording& entry, const EpgProgramme& programme,
                                         const QString& url, const QString& playlistId, int padBeforeMinutes,
                                         int padAfterMinutes);

class PlayerRecordingState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the player screen")
    // The REC badge shows (a record-now of the playing channel runs, or the engine records) and
    // the screen is not casting.
    Q_PROPERTY(bool badgeVisible READ badgeVisible NOTIFY changed)
    // The switch-and-record question is up, about this channel title.
    Q_PROPERTY(bool askingSwitch READ askingSwitch NOTIFY askChanged)
    Q_PROPERTY(QString askChannelTitle READ askChannelTitle NOTIFY askChanged)

public:
    static constexpr qint64 kRecorderOpenDelayMs = 600;
    static constexpr qint64 kScheduledMatchMs = 60'000;

    // What the recording side asks of the screen it sits on.
    struct Host {
        std::function<bool()> shown;
        std::function<playback::Playable()> playable;
        std::function<bool()> casting;
        std::function<bool()> engineCanRecord;
        std::function<bool()> engineRecording;
        std::function<QCoro::Task<>()> stopEngine;
        std::function<QCoro::Task<>(playback::Playable)> switchTo;
        std::function<QCoro::Task<>()> exit;
        // Zaps to the entry of the zap list without keeping the controls up.
        std::function<QCoro::Task<>(qsizetype)> zapTo;
        std::function<void()> closeGuide;
        std::function<void()> keepControls;
        // The screen's message line (said by the guide while it is open).
        std::function<void(const QString&)> snack;
        // The screen's state changed and should be drawn again.
        std::function<void()> rebuild;
        // Runs a question as a sheet over the player (the controls' modal depth).
        std::function<QCoro::Task<std::optional<bool>>(QCoro::Task<std::optional<bool>>)> withModal;
    };

    PlayerRecordingState(state::Container& container, Host host, std::optional<QString> recordingLiveUrl,
                         QObject* parent = nullptr);
    ~PlayerRecordingState() override;

    // Starts or stops a record-now of the playing channel; a second call while one runs is dropped.
    QCoro::Task<> toggleRecording();
    // Asks, then zaps to entry `index` of the zap list (the request `channel`) and records it now.
    QCoro::Task<> switchAndRecord(qsizetype index, playback::Playable channel);
    // Schedules a programme of `channel` (none: the playing one); a programme on now from now on.
    QCoro::Task<> scheduleEpgRecording(EpgProgramme programme, std::optional<playback::Playable> channel = {});
    // Stores a reminder for a programme of `channel` (none: the playing one).
    QCoro::Task<> setEpgReminder(EpgProgramme programme, std::optional<playback::Playable> channel = {});
    // The scheduled recording of `programme` on `channel` (none: the playing one), from the
    // schedule's current listing.
    [[nodiscard]] std::optional<state::ScheduledRecording> scheduledFor(
        const EpgProgramme& programme, const std::optional<playback::Playable>& channel = {});
    QCoro::Task<> cancelScheduled(state::ScheduledRecording entry);
    // Asks the recorder for a local recording's length.
    QCoro::Task<> probeRecordingDuration(QString address);

    // The two cancel messages go to the guide's hint bar; until the guide provides it they go to
    // the message line.
    void setGuideSay(std::function<void(const QString&)> say) { m_guideSay = std::move(say); }

    // The running record-now of `channel`, matched by its playlist, stream id and title.
    [[nodiscard]] std::optional<state::ActiveRecording> runningFor(const playback::Playable& channel);
    [[nodiscard]] bool recordNowRuns();
    // The record button: offered while a record-now of this channel runs, or for a live channel
    // the engine can record; it stops while recording.
    [[nodiscard]] bool recordOffered();
    [[nodiscard]] bool recording();
    // Since this screen started its record-now; zero when it did not.
    [[nodiscard]] qint64 recElapsedMs() const;
    [[nodiscard]] bool badgeVisible();
    // The badge's elapsed time: the running record-now's own start when it has one.
    [[nodiscard]] qint64 badgeElapsedMs();
    // "REC 01:05", read each second by the badge.
    [[nodiscard]] Q_INVOKABLE QString badgeText();

    [[nodiscard]] bool busy() const { return m_toggleBusy; }
    [[nodiscard]] const std::optional<QDateTime>& recStartedAt() const { return m_recStartedAt; }
    [[nodiscard]] const std::optional<QString>& recordingLiveUrl() const { return m_recordingLiveUrl; }
    [[nodiscard]] bool localRecording() const { return m_localRecording; }
    [[nodiscard]] std::optional<qint64> recordingDurationMs() const { return m_recordingDurationMs; }

    [[nodiscard]] bool askingSwitch() const { return m_ask != nullptr; }
    [[nodiscard]] QString askChannelTitle() const { return m_askTitle; }
    // The question's answer: yes ("Change & record") or no ("Cancel").
    Q_INVOKABLE void answerSwitch(bool yes);
    // The question closed without an answer.
    Q_INVOKABLE void dismissSwitch();

Q_SIGNALS:
    void changed();
    void askChanged();

private:
    struct Ask;
    QCoro::Task<> toggleSteps();
    QCoro::Task<> stopSteps(state::ActiveRecording running, playback::Playable playable);
    QCoro::Task<> startSteps(playback::Playable playable);
    QCoro::Task<std::optional<bool>> ask(QString channelTitle);
    void finishAsk(std::optional<bool> answer);
    [[nodiscard]] state::Recorder* recorder();
    [[nodiscard]] bool shown() const { return m_host.shown && m_host.shown(); }
    void snack(const QString& text);
    void keepControls();
    void rebuild();
    void bumpRecordings();

    state::Container& m_container;
    Host m_host;
    std::function<void(const QString&)> m_guideSay;
    bool m_toggleBusy{false};
    std::optional<QDateTime> m_recStartedAt;
    std::optional<QString> m_recordingLiveUrl;
    bool m_localRecording{false};
    std::optional<qint64> m_recordingDurationMs;
    std::shared_ptr<Ask> m_ask;
    QString m_askTitle;
};

} // namespace tarvo::features::player
