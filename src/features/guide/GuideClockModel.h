#pragma once

// The clock in the title bar of the player's guide page: the local time as the clock setting
// writes it and the date as "EEE, d MMM", refreshed every 20 s while it exists.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::guide {

class GuideClockModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)

public:
    static constexpr qint64 kRefreshMs = 20'000;

    explicit GuideClockModel(QObject* parent = nullptr);
    ~GuideClockModel() override;

    [[nodiscard]] QString timeText() const { return m_time; }
    [[nodiscard]] QString dateText() const { return m_date; }

Q_SIGNALS:
    void changed();

private:
    void refresh();

    QString m_time;
    QString m_date;
    quint64 m_timer{0};
};

} // namespace tarvo::features::guide
