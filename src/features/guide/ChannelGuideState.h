#pragma once

// The guide page of one channel: seven day tabs above the day's programmes, one highlight that
// moves between the two panes, and two action chips on the highlighted programme (watch or the
// reminder toggle, and the record action when recording is available). Every key press is
// consumed, so the keyboard never leaves the page. A short status line fades 4 s after the last.

#include "data/models/EpgProgramme.h"
#include "data/models/LiveChannel.h"
#include "data/playback/Playable.h"
#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"
#include "state/recordings/Recorder.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <cstdint>
#include <optional>

namespace tarvo::features::guide {

enum class ChannelGuidePane : std::uint8_t { days, programmes };

struct ChannelGuideCursor {
    ChannelGuidePane pane{ChannelGuidePane::programmes};
    int day{0};       // 0 to 6
    int programme{0}; // in the day's list
    int chip{0};      // 0 the main action, 1 the record action
    friend bool operator==(const ChannelGuideCursor&, const ChannelGuideCursor&) = default;
};

struct ChannelGuideKeyOutcome {
    ChannelGuideCursor cursor;
    bool close{false};
    bool act{false};             // run the chip action of the cursor's chip
    bool revealProgramme{false}; // the highlight moved up or down the list
    bool dayChanged{false};      // the list starts over at its top and the tab strip follows
};

// Another day: nothing when it is the current one (after clamping to 0..6), else the first
// programme and the main chip of that day.
[[nodiscard]] ChannelGuideKeyOutcome channelGuideDay(ChannelGuideCursor cursor, int day);
// What a key press or repeat does, given the length of the day's list.
[[nodiscard]] ChannelGuideKeyOutcome channelGuideKey(ChannelGuideCursor cursor, int key, int programmes,
                                                     bool canRecord);
// Where a strip jumps to reveal item `index`: index x stride - lead, never below 0 (the view
// clamps the far end).
[[nodiscard]] qreal channelGuideReveal(int index, int stride, int lead);

// The chips of a programme that has not ended, as the keys of their labels: the main chip
// ("watch" on air, else "cancel_reminder" or "channel_guide_chip_remind") and, when recording is
// available, the record chip ("channel_guide_chip_stop" while the channel records the programme
// on air, else "cancel" when booked, else "record_short").
struct ChannelGuideFacts {
    bool onAir{false};
    bool reminded{false};
    bool canRecord{false};
    bool recordingNow{false}; // the channel records now
    bool booked{false};
};
[[nodiscard]] QStringList channelGuideChips(const ChannelGuideFacts& facts);

// One programme of the page's day.
struct ChannelGuideRow {
    qint64 startMs{0};
    QString time;
    QString title;
    QString description;
    QString times; // "start – end"
    bool onAir{false};
    bool past{false};
    bool booked{false};   // not on air
    bool reminded{false}; // later ones only
    double progress{-1};  // -1 when not on air
    QStringList chips;
    bool operator==(const ChannelGuideRow&) const = default;
    // A programme is its start and title: a mark or the progress changing keeps its delegate.
    [[nodiscard]] QString key() const { return QString::number(startMs) + u'|' + title; }
    // Roles, in order: "time", "title", "description", "times" (strings), "onAir", "past",
    // "booked", "reminded" (bools), "progress" (number), "chips" (list of label keys).
    static std::vector<state::RowRole<ChannelGuideRow>> roles() {
        return {{"time", &ChannelGuideRow::time},
                {"title", &ChannelGuideRow::title},
                {"description", &ChannelGuideRow::description},
                {"times", &ChannelGuideRow::times},
                {"onAir", &ChannelGuideRow::onAir},
                {"past", &ChannelGuideRow::past},
                {"booked", &ChannelGuideRow::booked},
                {"reminded", &ChannelGuideRow::reminded},
                {"progress", &ChannelGuideRow::progress},
                {"chips", &ChannelGuideRow::chips}};
    }
};
using ChannelGuideRows = state::RowListModel<ChannelGuideRow>;

class ChannelGuideState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool daysActive READ daysActive NOTIFY cursorChanged)
    Q_PROPERTY(int day READ day NOTIFY cursorChanged)
    Q_PROPERTY(int programmeIndex READ programmeIndex NOTIFY cursorChanged)
    Q_PROPERTY(int chipIndex READ chipIndex NOTIFY cursorChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool canRecord READ canRecord WRITE setCanRecord NOTIFY cursorChanged)
    Q_PROPERTY(QString channelName READ channelName CONSTANT)
    Q_PROPERTY(QString channelLogo READ channelLogo CONSTANT)
    // What the page draws. The day's programmes follow the cells, the day and the tick (a model:
    // a move of the highlight changes nothing in it); the tabs change with the date.
    Q_PROPERTY(QAbstractListModel* rows READ rowModel CONSTANT)
    Q_PROPERTY(QVariantList dayTabs READ dayTabs NOTIFY dayTabsChanged)
    Q_PROPERTY(QVariantMap header READ header NOTIFY cursorChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY cursorChanged)

public:
    static constexpr int kStatusMs = 4000;
    static constexpr int kTabStride = 118;
    static constexpr int kTabLead = 160;
    static constexpr int kRowStride = 56;
    static constexpr int kRowLead = 130;
    static constexpr int kTickMs = 30'000;

    explicit ChannelGuideState(QObject* parent = nullptr);
    ChannelGuideState(state::Container* container, LiveChannel channel, QObject* parent = nullptr);
    ~ChannelGuideState() override;

    [[nodiscard]] const ChannelGuideCursor& cursor() const { return m_cursor; }
    [[nodiscard]] bool daysActive() const { return m_cursor.pane == ChannelGuidePane::days; }
    [[nodiscard]] int day() const { return m_cursor.day; }
    [[nodiscard]] int programmeIndex() const { return m_cursor.programme; }
    [[nodiscard]] int chipIndex() const { return m_cursor.chip; }
    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] bool canRecord() const { return m_canRecord; }
    void setCanRecord(bool can);

    // The chosen day's programmes of the channel's full schedule.
    [[nodiscard]] QList<EpgProgramme> programmes() const;
    [[nodiscard]] bool isNow(const EpgProgramme& programme) const;
    [[nodiscard]] bool isPast(const EpgProgramme& programme) const;
    // Whether a reminder is stored for the programme; false while the slots are not known.
    [[nodiscard]] bool hasReminder(const EpgProgramme& programme) const;
    // The channel's running record-now, if any.
    [[nodiscard]] std::optional<state::ActiveRecording> recordingNow() const;
    // The booking of this channel for the programme, margin before its start included.
    [[nodiscard]] std::optional<state::ScheduledRecording> scheduledFor(const EpgProgramme& programme) const;
    // The chips of programme `index` of the day; none for an ended one or outside the list.
    Q_INVOKABLE QStringList chipsOf(int index) const;

    [[nodiscard]] QString channelName() const { return m_channel.name(); }
    [[nodiscard]] QString channelLogo() const { return m_channel.icon().value_or(QString()); }
    // The programmes of the day as the page shows them.
    [[nodiscard]] ChannelGuideRows* rowModel() const { return m_rows; }
    [[nodiscard]] const std::vector<ChannelGuideRow>& rows() const { return m_rows->rows(); }
    // Seven {first, second}: the key of "Today" or of the short weekday ("today", "mon".."sun"),
    // which the page translates, over the day and short month.
    [[nodiscard]] QVariantList dayTabs() const;
    // {clock, date, recording, title, description}: the clock and date of now, whether the
    // channel records now, and the highlighted programme (empty texts without one).
    [[nodiscard]] QVariantMap header() const;
    // The schedule is loading and the day has nothing yet.
    [[nodiscard]] bool loading() const;
    // Starts the 30 s redraw that moves the clock, the on-air marks and the progress bars on.
    void startTicking();

    // A key press or repeat (other events are left to the caller); always consumed.
    Q_INVOKABLE bool pressKey(int key);
    // A tap on a day tab: the days pane and that day.
    Q_INVOKABLE void tapDay(int day);
    // A tap on a row: the programmes pane, that row and the main chip, without an action.
    Q_INVOKABLE void tapProgramme(int index);
    // A tap on chip k of the highlighted row.
    Q_INVOKABLE void tapChip(int chip);

    // Toggles the reminder of the programme: removing deletes the playlist-scoped id and the
    // legacy one.
    QCoro::Task<> remind(EpgProgramme programme);
    // The record chip: stops the channel's record-now, cancels the programme's booking, starts a
    // record-now of the programme on air, or books a later one.
    QCoro::Task<> record(EpgProgramme programme);
    // Shows the text at once; it goes 4 s after the last one.
    void say(const QString& text);

Q_SIGNALS:
    void cursorChanged();
    void dayTabsChanged();
    void statusChanged();
    void closeRequested();
    void listToTop();
    void revealDay(qreal x);
    void revealProgramme(qreal y);

private:
    void apply(const ChannelGuideKeyOutcome& outcome);
    // The rows and the tabs follow the day, the cells and the time (after every change).
    void syncRows();
    [[nodiscard]] std::vector<ChannelGuideRow> buildRows() const;
    void act();
    QCoro::Task<> watch();
    QCoro::Task<> schedule(EpgProgramme programme, playback::Playable playable);

    state::Container& m_container;
    LiveChannel m_channel;
    ChannelGuideCursor m_cursor;
    bool m_canRecord{false};
    QString m_status;
    quint64 m_statusTimer{0};
    quint64 m_tickTimer{0};
    ChannelGuideRows* m_rows;
    QVariantList m_dayTabs;
};

} // namespace tarvo::features::guide
