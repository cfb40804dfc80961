#pragma once

#include "core/utils/Clock.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::ui {

// The step chain of a one-line text that does not fit: rest 3 s, slide to the end at about
// 16.7 px/s, rest 1.2 s, come back in 0.7 s, and again. Steps run on the app clock; a new
// text raises the generation so every step of the old chain does nothing.
class ScrollingTextDriver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Scroll range of the laid-out line (0 when it fits; negative before layout).
    Q_PROPERTY(qreal overflow READ overflow WRITE setOverflow NOTIFY overflowChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QString phase READ phase NOTIFY phaseChanged)
public:
    static constexpr qint64 kRestMs = 3000;
    static constexpr qint64 kEndRestMs = 1200;
    static constexpr qint64 kBackMs = 700;

    explicit ScrollingTextDriver(QObject* parent = nullptr);
    ~ScrollingTextDriver() override;

    // round(60 × overflow), kept within 3.5 s to 30 s.
    [[nodiscard]] static int slideMs(qreal overflow);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString& text);
    [[nodiscard]] qreal overflow() const { return m_overflow; }
    void setOverflow(qreal overflow);
    [[nodiscard]] bool shown() const { return m_shown; }
    void setShown(bool shown);
    // "idle", "resting" (at the start), "out", "end" (resting at the end), "back".
    [[nodiscard]] QString phase() const { return m_phase; }
    [[nodiscard]] int generation() const { return m_generation; }

    // After the first frame: starts the chain when the line overflows.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();

Q_SIGNALS:
    void textChanged();
    void overflowChanged();
    void shownChanged();
    void phaseChanged();
    // The view animates its scroll position; `easeOut` false is linear.
    void animate(qreal to, int durationMs, bool easeOut);
    void jump(qreal to);

private:
    void after(qint64 ms, void (ScrollingTextDriver::*step)(int));
    void scrollOut(int generation);
    void scrollBack(int generation);
    void setPhase(const QString& phase);
    [[nodiscard]] qreal laidOutOverflow() const { return m_overflow > 0 ? m_overflow : 0; }

    QString m_text;
    qreal m_overflow{-1};
    bool m_shown{true};
    QString m_phase{QStringLiteral("idle")};
    int m_generation{0};
    Clock::TimerId m_timer{0};
};

} // namespace tarvo::ui
