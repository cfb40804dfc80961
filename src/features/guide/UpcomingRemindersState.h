#pragma once

// The upcoming reminders lists: the live tab's reminders view and the favourites hub's section.
// Each row shows the programme, the day and clock of its start, a countdown and the channel; a
// row's dialog cancels the reminder, opens the channel's guide or shares the channel.

#include "state/cells/Cell.h"
#include "state/guide/ReminderCells.h"
#include "state/lists/RowListModel.h"
#include "state/shares/ShareSheet.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tarvo::features::guide {

// "today", "tomorrow" or the start's short weekday, in the interface language.
[[nodiscard]] QString reminderDayLabel(const QDateTime& start, const QDateTime& now);
// The time left, "Xm" under an hour else "Xh Ym" (never negative), after the "starts in" text.
[[nodiscard]] QString reminderCountdown(const QDateTime& start, const QDateTime& now);

// The texts of one row, taken when the list is built.
struct ReminderRowTexts {
    QString title;
    QString when; // day label · clock
    QString countdown;
    QString fullLine;    // when · countdown
    QString channelName; // "" when the channel is not known
    QString dialogBody;  // channel · full line, or the full line alone
    bool operator==(const ReminderRowTexts&) const = default;
};
[[nodiscard]] ReminderRowTexts reminderRowTexts(const state::UpcomingReminder& entry, const QDateTime& now);

// One row. Roles: "reminderId", "title", "when", "countdown", "fullLine", "channelName",
// "dialogBody" (strings), "hasChannel" (bool).
struct ReminderRow {
    QString reminderId;
    ReminderRowTexts texts;
    bool hasChannel{false};
    bool operator==(const ReminderRow&) const = default;
    [[nodiscard]] const QString& key() const { return reminderId; }
    static std::vector<state::RowRole<ReminderRow>> roles();
};

// Deletes a stored reminder (nothing when it is already gone), then, while `owner` lives, makes
// the upcoming list read again.
QCoro::Task<> removeUpcomingReminder(state::Container& container, QString id, QPointer<QObject> owner);

class UpcomingRemindersState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The reminders, soonest first (ReminderRow).
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // Bumped with the live tab's channel-focus counter: the view then focuses its first row.
    Q_PROPERTY(int focusRequests READ focusRequests NOTIFY focusRequested)
    // The row whose dialog is open (-1 for none) and what the dialog shows of it ("" and false
    // while the index names no row).
    Q_PROPERTY(int dialogRow READ dialogRow WRITE setDialogRow NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogBody READ dialogBody NOTIFY dialogChanged)
    Q_PROPERTY(bool dialogHasChannel READ dialogHasChannel NOTIFY dialogChanged)

public:
    explicit UpcomingRemindersState(QObject* parent = nullptr);
    explicit UpcomingRemindersState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QAbstractListModel* rows() { return &m_rows; }
    [[nodiscard]] const state::RowListModel<ReminderRow>& rowList() const { return m_rows; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] bool empty() const { return !m_loading && !m_failed && m_entries.empty(); }
    [[nodiscard]] int focusRequests() const { return m_focusRequests; }
    [[nodiscard]] const std::vector<state::UpcomingReminder>& entries() const { return m_entries; }
    [[nodiscard]] int dialogRow() const { return m_dialogRow; }
    void setDialogRow(int row);
    [[nodiscard]] QString dialogTitle() const;
    [[nodiscard]] QString dialogBody() const;
    [[nodiscard]] bool dialogHasChannel() const;

    // Deletes the row's reminder, then reads the list again (also when it was already gone).
    Q_INVOKABLE void cancel(int index);
    // Asks for the standalone guide on the row's channel.
    Q_INVOKABLE void openGuide(int index);
    Q_INVOKABLE void share(int index);
    // The view could not take the focus (an empty list): focus goes back to the category rail.
    Q_INVOKABLE void focusCategories();

Q_SIGNALS:
    void changed();
    void focusRequested();
    void dialogChanged();
    void openGuideRequested(const QString& categoryId, const QString& streamId);
    void message(const QString& text);

private:
    void refresh();
    [[nodiscard]] const ReminderRow* dialogRowShown() const;

    state::Container& m_container;
    std::vector<state::UpcomingReminder> m_entries;
    state::RowListModel<ReminderRow> m_rows;
    int m_dialogRow{-1};
    bool m_loading{true};
    bool m_failed{false};
    int m_focusRequests{0};
};

} // namespace tarvo::features::guide
