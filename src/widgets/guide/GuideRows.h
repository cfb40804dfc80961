#pragma once

// The lists a guide host hands to the guide overlay: its channels (read from the host's channel
// list when a delegate asks, with the programme on now), the programmes of the focused channel's
// day with their timing, marks and chips, and the labels of its source column. The models change
// with their lists; the host's cursor is a property apart.

#include "data/models/EpgProgramme.h"
#include "data/playback/Playable.h"
#include "state/lists/RowListModel.h"
#include "state/lists/SharedRowListModel.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace tarvo::ui {

// The programme on now in a schedule: its title and elapsed fraction (-1 none).
struct GuideOnNow {
    QString title;
    double progress{-1};
};
[[nodiscard]] GuideOnNow guideOnNow(const std::optional<QList<EpgProgramme>>& schedule, const QDateTime& now);

// The channel column's model over the host's channel list, nothing built per row. Roles:
// "title" (string), "contentId" (string), "logo" (string), "nowTitle" (string, "" when unknown),
// "progress" (number, -1 none), "recording" (bool), "highlighted" (bool: the focused row, so
// that a move re-evaluates two delegates, not every one the view holds) and "plainScript" (bool:
// the title and what is on now read right without shaping, guideTextNeedsNoShaping). "logo" is
// the address to draw: the item's picture when it is a web address, else "".
//
// What is on now is read only for the rows within `span` of the focused row, and only when a
// view asks (reading a schedule may start fetching it): `schedule(channel, focused)` is the
// host's reader, told whether the row is the focused one. A move of the focus sends dataChanged
// for the rows it brings into or takes out of the span and for the two focused rows, nothing else.
class GuideChannelRows : public state::SharedRowListModel<playback::Playable> {
public:
    struct Readers {
        std::function<std::optional<QList<EpgProgramme>>(const playback::Playable&, bool focused)> schedule;
        std::function<bool(const playback::Playable&)> recording;
    };
    // Rows [focused - before, focused + after] read what is on now.
    struct Span {
        int before{0};
        int after{0};
    };

    GuideChannelRows(Readers readers, Span span, QObject* parent = nullptr);

    void setChannels(const QList<playback::Playable>& channels) { setItems(channels); }
    // The focused row (clamped to the list); the rows whose span membership changed are re-read.
    void setFocused(int row);
    [[nodiscard]] int focused() const { return m_focused; }
    // The schedules, the recordings or the time moved on: the rows' now-on and recording roles
    // are read again (the view re-reads only the delegates it holds).
    void refreshNow();
    // After a change of the host: the programmes on now are read again when the minute has moved
    // on since the last reading, else only whether each channel records (when the host can tell).
    void followTime(bool recordingKnown);

    QVariant data(const QModelIndex& index, int role) const override;
    // What a delegate reads as "nowTitle" and "progress" for a row.
    [[nodiscard]] GuideOnNow onNowAt(int row) const;

private:
    [[nodiscard]] bool inSpan(int row, int focused) const;
    void reread(int first, int last);

    Readers m_readers;
    Span m_span;
    int m_focused{0};
    qint64 m_minute{-1}; // the minute the programmes on now were last read in
};

// The wall-clock time of instants in one zone (the system's unless given), for a day's rows in
// order: the zone's offset is looked up once and again only past its next transition. On Qt 6.4
// each conversion to local time reads the time-zone file's status again, and a conversion per
// row cost more than the rest of the row.
class GuideWallClock {
public:
    GuideWallClock() : GuideWallClock(QTimeZone::systemTimeZone()) {}
    explicit GuideWallClock(QTimeZone zone);
    [[nodiscard]] QTime timeOf(const QDateTime& instant) const;

private:
    QTimeZone m_zone;
    // The offset holds from `m_from` until before `m_until` (epoch ms).
    mutable qint64 m_from{1};
    mutable qint64 m_until{0};
    mutable int m_offsetSecs{0};
};

struct GuideProgrammeRowFacts {
    QString channelId;           // the stream id the reminder slots are keyed by
    QSet<QString> reminderSlots; // booked reminders (reminderSlotKey)
    bool booked{false};          // a recording of the programme is booked
    bool recordingNow{false};    // the channel is being recorded
    bool recordingOffered{false};
    // A reminded programme's first chip cancels the reminder (else it still reads "Remind").
    bool reminderCancel{false};
    // The clock the start times are read on, one for a day's rows.
    GuideWallClock clock;
};

// Whether a text reads right without OpenType shaping: only letters that stand alone (Latin,
// Greek, Cyrillic), with common punctuation. Shaping is most of the cost of laying a row's texts
// out, and every row changes on each step between channels; a joining script (Arabic), one that
// places marks (Hebrew points, Thai, the Indic scripts), a combining mark or anything else keeps it.
[[nodiscard]] bool guideTextNeedsNoShaping(QStringView text);

// One programme of the focused channel's day; only a future programme counts as reminded.
struct GuideProgrammeRow {
    qint64 startMs{0};
    QString time;
    QString title;
    QString description;
    int timing{0}; // GuideTiming: 0 past, 1 current, 2 future
    bool booked{false};
    bool reminded{false};
    QStringList chips;
    // The title and the description are drawn right without OpenType shaping (guideTextNeedsNoShaping).
    bool plainScript{false};
    // A row is its place in the day shown: a step to the next channel (whose programmes are all
    // others) or a changed mark updates the delegates in place instead of making them again, and
    // a programme that ends moves the texts up once. Set by the day's builder.
    int place{0};
    bool operator==(const GuideProgrammeRow&) const = default;
    [[nodiscard]] int key() const { return place; }
    // Roles, in order: "time", "title", "description" (strings), "timing" (int), "booked",
    // "reminded" (bools), "chips" (list of labels), "plainScript" (bool).
    static std::vector<state::RowRole<GuideProgrammeRow>> roles() {
        return {{"time", &GuideProgrammeRow::time},
                {"title", &GuideProgrammeRow::title},
                {"description", &GuideProgrammeRow::description},
                {"timing", &GuideProgrammeRow::timing},
                {"booked", &GuideProgrammeRow::booked},
                {"reminded", &GuideProgrammeRow::reminded},
                {"chips", &GuideProgrammeRow::chips},
                {"plainScript", &GuideProgrammeRow::plainScript}};
    }
};
using GuideProgrammeRows = state::RowListModel<GuideProgrammeRow>;

[[nodiscard]] GuideProgrammeRow guideProgrammeRow(const EpgProgramme& programme, const QDateTime& now,
                                                  const GuideProgrammeRowFacts& facts);

// One entry of the source column.
struct GuideLabelRow {
    QString label;
    bool operator==(const GuideLabelRow&) const = default;
    [[nodiscard]] const QString& key() const { return label; }
    // Roles: "label" (string).
    static std::vector<state::RowRole<GuideLabelRow>> roles() { return {{"label", &GuideLabelRow::label}}; }
};
using GuideLabelRows = state::RowListModel<GuideLabelRow>;
[[nodiscard]] std::vector<GuideLabelRow> guideLabelRows(const QStringList& labels);

} // namespace tarvo::ui
