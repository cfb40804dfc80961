#pragma once

// What the preview pane does besides playing: its action buttons (full screen, favourite, leave
// the group, record, subtitles, mute, more options), the programme on now with the coming
// schedule and its cursor, the programme dialog with its reminder and recording toggles, the
// subtitle picker and the leave-group question. The view lays these out and sends keys and
// answers back; every question leaves as a signal.

#include "data/models/EpgProgramme.h"
#include "data/models/LiveChannel.h"
#include "features/live/LiveChannelTap.h"
#include "player/PlayerEngine.h"
#include "state/lists/RowListModel.h"
#include "state/recordings/Recorder.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

class LiveScreenState;

// One coming programme of the pane's schedule.
struct PreviewScheduleRow {
    QString startMs; // the start in epoch ms, as text
    QString time;    // the local start time in the app's clock format
    QString title;
    bool operator==(const PreviewScheduleRow&) const = default;
    [[nodiscard]] const QString& key() const { return startMs; }
    // Roles: "time", "title" (strings).
    static std::vector<state::RowRole<PreviewScheduleRow>> roles();
};

// The channel the pane shows: the previewed one when the tab has it, else the listed channel with
// the previewed identity, else the list's first; none for an empty list.
[[nodiscard]] std::optional<LiveChannel> paneChannelOf(const std::optional<LiveChannel>& previewed,
                                                       const QString& previewedId, const QList<LiveChannel>& list);

class LivePreviewActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The live tab the pane belongs to: the previewed channel, the selection and its actions.
    Q_PROPERTY(tarvo::ui::LiveScreenState* screenState READ screenState WRITE setScreenState NOTIFY changed)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    Q_PROPERTY(bool hasChannel READ hasChannel NOTIFY changed)
    Q_PROPERTY(QString channelName READ channelName NOTIFY changed)
    Q_PROPERTY(QString infoName READ infoName NOTIFY changed)
    Q_PROPERTY(bool favourite READ favourite NOTIFY changed)
    Q_PROPERTY(bool favouriteEnabled READ favouriteEnabled NOTIFY changed)
    Q_PROPERTY(bool leaveGroupShown READ leaveGroupShown NOTIFY changed)
    Q_PROPERTY(bool recordShown READ recordShown NOTIFY changed)
    Q_PROPERTY(bool recordingNow READ recordingNow NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    // A recording of this device holds the line the previewed channel needs: the picture is
    // covered by `pausedText` (the recording's title in it, blank for a hidden adult one).
    Q_PROPERTY(bool pausedForRecording READ pausedForRecording NOTIFY changed)
    Q_PROPERTY(QString pausedText READ pausedText NOTIFY changed)
    // "Now: <title>" ("" without a programme on now), its time left ("" when not known) and its
    // progress 0..1 (-1 when not known).
    Q_PROPERTY(QString nowText READ nowText NOTIFY changed)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool guideUnavailable READ guideUnavailable NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* schedule READ scheduleModel CONSTANT)
    Q_PROPERTY(int scheduleCount READ scheduleCount NOTIFY changed)
    Q_PROPERTY(int cursor READ cursor NOTIFY changed)
    Q_PROPERTY(int rowHeight READ rowHeight NOTIFY changed)
    Q_PROPERTY(int visibleRows READ visibleRows NOTIFY changed)

public:
    static constexpr qsizetype kMaxUpcoming = 300;
    static constexpr int kNoSubtitlesMs = 2000;
    // The time left and the progress of the programme on now advance at least this often.
    static constexpr qint64 kTickMs = 30'000;

    // What a key on the schedule did.
    enum ScheduleKey { NotHandled = 0, Handled = 1, ToPill = 2 };
    Q_ENUM(ScheduleKey)

    explicit LivePreviewActions(QObject* parent = nullptr);
    LivePreviewActions(state::Container* container, QObject* parent = nullptr);
    ~LivePreviewActions() override;

    // The pane's inputs when no live tab gives them (tests, other hosts).
    struct Inputs {
        std::optional<LiveChannel> channel;
        QString selectionId;
        // The channel whose row has focus in the channel column: the info block describes it.
        std::optional<LiveChannel> focused;
        std::function<void()> openFullScreen;
        std::function<void()> record;
        // The channel is the one chosen for preview (not only the list's first).
        bool previewed{false};
    };
    void setInputs(Inputs inputs);
    void setBuilder(LivePlayableBuilder build) { m_build = std::move(build); }
    // Where the mute and subtitle buttons find the preview's engine (the last started preview's).
    void setEngineSource(std::function<player::PlayerEngine*()> source) { m_engine = std::move(source); }

    [[nodiscard]] LiveScreenState* screenState() const { return m_screen; }
    void setScreenState(LiveScreenState* screen);
    [[nodiscard]] bool compact() const { return m_compact; }
    void setCompact(bool compact);

    [[nodiscard]] const std::optional<LiveChannel>& channel() const { return m_inputs.channel; }
    [[nodiscard]] bool hasChannel() const { return m_inputs.channel.has_value(); }
    [[nodiscard]] QString channelName() const { return m_inputs.channel ? m_inputs.channel->name() : QString(); }
    // The channel of the info block and the schedule: the focused one, else the pane's. The
    // compact pane follows no focused row.
    [[nodiscard]] const std::optional<LiveChannel>& infoChannel() const {
        return m_inputs.focused && !m_compact ? m_inputs.focused : m_inputs.channel;
    }
    [[nodiscard]] QString infoName() const { return infoChannel() ? infoChannel()->name() : QString(); }
    [[nodiscard]] bool favourite() const;
    [[nodiscard]] bool favouriteEnabled() const;
    [[nodiscard]] bool leaveGroupShown() const;
    [[nodiscard]] bool recordShown() const;
    [[nodiscard]] bool recordingNow() const;
    [[nodiscard]] bool muted() const;
    // The line is busy for the pane's channel: recordings fill it and none records this channel.
    [[nodiscard]] bool lineBusy() const;
    [[nodiscard]] bool pausedForRecording() const { return m_inputs.previewed && lineBusy(); }
    [[nodiscard]] QString pausedText() const;
    [[nodiscard]] QString nowText() const;
    [[nodiscard]] QString remainingText() const;
    [[nodiscard]] double progress() const;
    [[nodiscard]] bool guideUnavailable() const;
    [[nodiscard]] QAbstractListModel* scheduleModel() { return &m_rows; }
    [[nodiscard]] int scheduleCount() const { return int(m_upcoming.size()); }
    [[nodiscard]] const QList<EpgProgramme>& upcoming() const { return m_upcoming; }
    [[nodiscard]] int cursor() const { return m_cursor; }
    [[nodiscard]] int rowHeight() const { return m_compact ? 20 : 22; }
    [[nodiscard]] int visibleRows() const { return m_compact ? 3 : 5; }
    // The channel the more-options sheet is for.
    [[nodiscard]] std::optional<LiveChannel> moreOptionsChannel() const { return infoChannel(); }

    // The action buttons.
    Q_INVOKABLE void openFullScreen();
    Q_INVOKABLE void toggleFavourite();
    Q_INVOKABLE void leaveGroup();
    Q_INVOKABLE void answerLeaveGroup(bool remove);
    Q_INVOKABLE void record();
    Q_INVOKABLE void showSubtitles();
    // -1 is "Off", else the index of a track as offered.
    Q_INVOKABLE void chooseSubtitle(int index);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void moreOptions();
    Q_INVOKABLE void openChannelGuide();
    // Left from the full-screen button or the guide pill: focus goes back to the channel column.
    Q_INVOKABLE void restoreChannelFocus();

    // The schedule: a key down (`repeat` false) or repeat; a click on a row.
    Q_INVOKABLE int scheduleKey(int key, bool repeat);
    Q_INVOKABLE void clickRow(int row);
    // The scroll offset that keeps the cursor row in view from `contentY` (none: -1).
    Q_INVOKABLE [[nodiscard]] double revealOffset(double contentY, double maxContentY) const;
    // The programme dialog's answer: "remind", "record" or "" (closed).
    Q_INVOKABLE void answerProgramme(const QString& answer);

Q_SIGNALS:
    void changed();
    // The cursor went back to the first row for another channel: the list scrolls to the top.
    void scheduleReset();
    void snackRequested(const QString& text, int ms);
    // `recordLabel` is "" when recording is not offered.
    void programmeDialogRequested(const QString& title, const QString& body, const QString& remindLabel,
                                  const QString& recordLabel);
    void leaveGroupRequested(const QString& title, const QString& body, const QString& confirmText);
    // Entries {label, selected} after the "Off" entry.
    void subtitlesRequested(const QVariantList& tracks);
    void moreOptionsRequested();

private:
    struct PendingProgramme {
        LiveChannel channel;
        EpgProgramme programme;
        std::optional<state::ScheduledRecording> booking;
    };
    struct PendingLeave {
        LiveChannel channel;
        QString groupId;
    };

    [[nodiscard]] bool alive() const { return !m_container.isNull(); }
    void pullFromScreen();
    void rewatch();
    void refreshSchedule();
    // Wakes at the next programme start or end, or after kTickMs when sooner.
    void armTick(qint64 now);
    void moveCursor(int to);
    [[nodiscard]] std::optional<state::ScheduledRecording> bookingFor(const LiveChannel& channel,
                                                                      const EpgProgramme& programme) const;
    [[nodiscard]] QList<EpgProgramme> programmes() const;
    [[nodiscard]] player::PlayerEngine* engine() const;
    void say(const QString& text, int ms = 3000);
    QCoro::Task<> openActions(int row);
    QCoro::Task<> runFavourite(LiveChannel channel);
    QCoro::Task<> runLeave(PendingLeave leave);
    QCoro::Task<> toggleReminder(LiveChannel channel, EpgProgramme programme);
    QCoro::Task<> toggleRecording(PendingProgramme pending);

    QPointer<state::Container> m_container;
    QPointer<LiveScreenState> m_screen;
    QList<QMetaObject::Connection> m_screenWatch;
    QList<QMetaObject::Connection> m_watches;
    Inputs m_inputs;
    bool m_compact{false};
    LivePlayableBuilder m_build;
    std::function<player::PlayerEngine*()> m_engine;
    QList<EpgProgramme> m_upcoming;
    QString m_scheduleIdentity;
    int m_cursor{0};
    std::uint64_t m_tick{0};
    state::RowListModel<PreviewScheduleRow> m_rows;
    std::optional<PendingProgramme> m_dialog;
    std::optional<PendingLeave> m_leave;
    QList<player::SubtitleTrackInfo> m_offeredTracks;
    QString m_subtitleKeyStream;
    std::optional<QString> m_subtitleKeyPlaylist;
};

} // namespace tarvo::ui
