#pragma once

// Due reminders: the pass that reads the reminders whose start has come, drops those too late or
// of hidden channels, and shows a popup for each remaining one (watch, record or dismiss).

#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "data/database/Tables.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

// How late a reminder may still pop up.
inline constexpr qint64 kReminderGraceSeconds = 1800;
// How long a reminder or recording-soon popup stays without an answer.
inline constexpr qint64 kPopupTimeoutMs = 45'000;

struct ReminderTriage {
    std::vector<db::Reminder> consume; // to delete
    std::vector<db::Reminder> fire;    // to show (each is consumed too)
};

// Up to kReminderGraceSeconds late: shown unless its channel is hidden (then kept for a later
// pass); later than that: deleted without a popup.
QCoro::Task<ReminderTriage> triageDueReminders(GuideRemindersSeam& guide, std::vector<db::Reminder> reminders,
                                               QSet<QString> hiddenCategories, QSet<QString> hiddenChannels,
                                               qint64 nowSeconds, QString playlistId);

class ReminderFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ScaffoldOverlaysState")
    Q_PROPERTY(bool popupVisible READ popupVisible NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool channelKnown READ channelKnown NOTIFY changed)
    Q_PROPERTY(QString startingLine READ startingLine NOTIFY changed)
    Q_PROPERTY(bool confirmVisible READ confirmVisible NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QString confirmBody READ confirmBody NOTIFY changed)
public:
    ReminderFlow(state::Container* container, QObject* parent = nullptr);
    ~ReminderFlow() override;

    [[nodiscard]] bool popupShowing() const { return m_popupShowing; }
    [[nodiscard]] bool popupVisible() const { return m_popupShowing && m_popupOpen; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] bool channelKnown() const { return m_channel.has_value(); }
    [[nodiscard]] QString startingLine() const;
    [[nodiscard]] bool confirmVisible() const { return m_confirmOpen; }
    [[nodiscard]] QString confirmTitle() const;
    [[nodiscard]] QString confirmBody() const;

    // One pass; does nothing while a popup shows.
    QCoro::Task<void> checkDueReminders();

    // The popup's buttons (the popup closes first). Back and a tap outside are dismiss().
    Q_INVOKABLE void watch();
    Q_INVOKABLE void record();
    Q_INVOKABLE void dismiss();
    // The record confirmation's answer (Back: false).
    Q_INVOKABLE void answerConfirm(bool record);

Q_SIGNALS:
    void changed();
    void popupClosed();
    void confirmAnswered(bool record);
    void snackRequested(const QString& text, const QString& actionKey, bool sticky);

private:
    enum class Choice { None, Watch, Record };

    QCoro::Task<void> runPass();
    QCoro::Task<std::optional<LiveChannel>> findChannel(GuideRemindersSeam& guide, QString playlistId,
                                                        QString channelId);
    QCoro::Task<void> showPopup(QString title, std::optional<LiveChannel> channel);
    void closePopup(Choice choice);
    QCoro::Task<void> recordFlow(LiveChannel channel);
    QCoro::Task<bool> confirmRecord(QString channelName);
    [[nodiscard]] GuideRemindersSeam& guide() const;
    [[nodiscard]] RecordingsSeam& recordings() const;

    state::Container* m_container;
    bool m_popupShowing{false};
    bool m_popupOpen{false};
    QString m_title;
    std::optional<LiveChannel> m_channel;
    Choice m_choice{Choice::None};
    quint64 m_timer{0};
    bool m_confirmOpen{false};
    QString m_confirmChannel;
};

} // namespace tarvo::app
