#pragma once

// The clock of the navigation bars: the time in the user's 12/24-hour format and the date with a
// short weekday below 1,300 px of screen width, a long one from there; redrawn every 10 s.

#include "core/utils/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::app {

class NavClockModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString timeText READ timeText NOTIFY tick)
    Q_PROPERTY(QString dateText READ dateText NOTIFY tick)
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY tick)
public:
    static constexpr qint64 kTickMs = 10'000;
    static constexpr double kLongWeekdayWidth = 1300;

    explicit NavClockModel(QObject* parent = nullptr);
    ~NavClockModel() override;

    // Fixed English in every language, like the rest of the bar's clock.
    [[nodiscard]] static QString formatTime(const QTime& time, bool use24Hour);
    [[nodiscard]] static QString formatDate(const QDate& date, bool longWeekday);

    [[nodiscard]] QString timeText() const;
    [[nodiscard]] QString dateText() const;
    [[nodiscard]] double screenWidth() const { return m_screenWidth; }
    void setScreenWidth(double width);

Q_SIGNALS:
    void tick();

private:
    void schedule();

    QDateTime m_now;
    double m_screenWidth{0};
    Clock::TimerId m_timer{0};
};

} // namespace tarvo::app
