#pragma once

// The notice 45 s before a scheduled recording starts: what it means for live TV, with a way to
// watch or share the channel. Each scheduled row is announced at most once while the scaffold lives.

#include "app/scaffold/overlays/ScaffoldHooks.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

inline constexpr qint64 kRecordingSoonLeadMs = 45'000;

class RecordingSoonFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ScaffoldOverlaysState")
    Q_PROPERTY(bool popupVisible READ popupVisible NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool channelKnown READ channelKnown NOTIFY changed)
public:
    // `otherPopupShowing`: whether the reminder popup shows (the two never show together).
    RecordingSoonFlow(state::Container* container, std::function<bool()> otherPopupShowing, QObject* parent = nullptr);
    ~RecordingSoonFlow() override;

    [[nodiscard]] bool popupShowing() const { return m_popupShowing; }
    [[nodiscard]] bool popupVisible() const { return m_popupShowing && m_open; }
    [[nodiscard]] QString title() const { return m_row ? m_row->title : QString(); }
    [[nodiscard]] bool channelKnown() const { return m_channel.has_value(); }
    [[nodiscard]] bool armed() const { return m_timer != 0; }
    [[nodiscard]] const QSet<qint64>& announced() const { return m_announced; }

    // Reads the schedule and sets the one-shot timer for the next unannounced start.
    QCoro::Task<void> arm();
    void cancel();

    Q_INVOKABLE void viewNow();
    Q_INVOKABLE void share();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    enum class Choice { None, View, Share };
    QCoro::Task<void> showPopup(ScheduledRecordingRow row);
    void close(Choice choice);
    [[nodiscard]] RecordingsSeam& recordings() const;
    [[nodiscard]] GuideRemindersSeam& guide() const;

    state::Container* m_container;
    std::function<bool()> m_otherPopupShowing;
    QSet<qint64> m_announced;
    quint64 m_timer{0};
    quint64 m_closeTimer{0};
    bool m_popupShowing{false};
    bool m_open{false};
    std::optional<ScheduledRecordingRow> m_row;
    std::optional<LiveChannel> m_channel;
};

} // namespace tarvo::app
