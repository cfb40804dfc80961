#pragma once

#include "core/utils/Clock.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::app {

// The splash screen's bar: it fills along the CSS ease-out curve over `durationMs` and stops at
// 95 %, so a wait that runs long never shows a finished bar. Time comes from the clock seam.
class SplashProgress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int durationMs READ durationMs WRITE setDurationMs NOTIFY durationMsChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY valueChanged)
public:
    static constexpr int kTickMs = 33;
    static constexpr double kCeiling = 0.95;

    explicit SplashProgress(QObject* parent = nullptr);
    ~SplashProgress() override;

    [[nodiscard]] bool running() const { return m_running; }
    // Starting begins at 0; stopping keeps the value reached.
    void setRunning(bool running);
    [[nodiscard]] int durationMs() const { return m_durationMs; }
    void setDurationMs(int ms);
    [[nodiscard]] double value() const { return m_value; }
    // The value as a whole percentage, e.g. "47%".
    [[nodiscard]] QString percentText() const;

    // The bar's fill after `elapsedMs` of `durationMs`: ease-out of the elapsed share, times 0.95.
    [[nodiscard]] static double fillAt(qint64 elapsedMs, qint64 durationMs);

Q_SIGNALS:
    void runningChanged();
    void durationMsChanged();
    void valueChanged();

private:
    void tick();
    void schedule();

    bool m_running{false};
    int m_durationMs{90'000};
    double m_value{0.0};
    qint64 m_startedAt{0};
    Clock::TimerId m_timer{0};
};

} // namespace tarvo::app
