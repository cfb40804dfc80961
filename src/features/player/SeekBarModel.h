#pragma once

// The key-driven seek bar of films, episodes and catch-up programmes on TV devices. Left and
// Right move a target in growing steps (10 s for eight nudges, 30 s for eight more, then 60 s);
// the seek is issued once the keys have rested 320 ms, and the bar keeps showing that target
// until the engine reports a position within 2 s of it, or 1.5 s have passed, so it does not jump
// back while the seek completes. Times are whole seconds; timers run on tarvo::Clock.

#include "core/utils/Clock.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvo::features::player {

class SeekBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The position to show (the viewer's, or a pending catch-up target) and the bar's length.
    Q_PROPERTY(int position READ positionInt WRITE setPositionInt NOTIFY changed)
    Q_PROPERTY(int duration READ durationInt WRITE setDurationInt NOTIFY changed)
    Q_PROPERTY(int shownPosition READ shownPositionInt NOTIFY changed)
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    Q_PROPERTY(QString leftText READ leftText NOTIFY changed)
    Q_PROPERTY(QString rightText READ rightText NOTIFY changed)
    Q_PROPERTY(int sliderTo READ sliderToInt NOTIFY changed)

public:
    static constexpr qint64 kCommitMs = 320;
    static constexpr qint64 kSettleMs = 1'500;
    static constexpr qint64 kSettleWindowSeconds = 2;

    explicit SeekBarModel(QObject* parent = nullptr);
    ~SeekBarModel() override;

    [[nodiscard]] qint64 position() const { return m_position; }
    void setPosition(qint64 seconds);
    [[nodiscard]] qint64 duration() const { return m_duration; }
    void setDuration(qint64 seconds);
    [[nodiscard]] qint64 shownPosition() const;
    [[nodiscard]] bool pending() const { return m_pending.has_value(); }
    [[nodiscard]] std::optional<qint64> pendingTarget() const { return m_pending; }
    [[nodiscard]] std::optional<qint64> committedTarget() const { return m_committed; }
    [[nodiscard]] QString leftText() const;
    [[nodiscard]] QString rightText() const;
    [[nodiscard]] qint64 sliderTo() const { return m_duration < 1 ? 1 : m_duration; }
    // QML reads whole seconds as int.
    [[nodiscard]] int positionInt() const { return int(m_position); }
    void setPositionInt(int seconds) { setPosition(seconds); }
    [[nodiscard]] int durationInt() const { return int(m_duration); }
    void setDurationInt(int seconds) { setDuration(seconds); }
    [[nodiscard]] int shownPositionInt() const { return int(shownPosition()); }
    [[nodiscard]] int sliderToInt() const { return int(sliderTo()); }

    // Left and Rewind nudge back, Right and Fast Forward forward; true when the nudge was taken
    // (the key then goes no further).
    Q_INVOKABLE bool handleKey(int key);
    // Moves the target one step; false (nothing happens) while the length is not positive.
    Q_INVOKABLE bool nudge(int direction);

Q_SIGNALS:
    void changed();
    void seekRequested(int seconds);
    // The viewer is active: the controls stay up.
    void activity();

private:
    void commit();
    void settle();
    void cancel(Clock::TimerId& timer);

    qint64 m_position{0};
    qint64 m_duration{0};
    std::optional<qint64> m_pending;
    std::optional<qint64> m_committed;
    int m_nudges{0};
    Clock::TimerId m_commitTimer{0};
    Clock::TimerId m_settleTimer{0};
};

} // namespace tarvo::features::player
