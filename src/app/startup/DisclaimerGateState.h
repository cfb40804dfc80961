#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo {
class Preferences;
}

namespace tarvo::app {

// Whether the first-run notice was acknowledged ("seen_disclaimer_v1"). Unknown until the
// preference was read; once acknowledged it stays so for the run, whatever the store says.
class DisclaimerGateState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Seen seen READ seen NOTIFY seenChanged)
public:
    enum class Seen { Unknown, No, Yes };
    Q_ENUM(Seen)
    static inline const QString kPrefKey = QStringLiteral("seen_disclaimer_v1");

    // Reads the app's preferences store (tests hand one in through load()).
    explicit DisclaimerGateState(QObject* parent = nullptr);

    [[nodiscard]] Seen seen() const { return m_seen; }
    void load(Preferences& prefs);
    // The user acknowledged: on at once, then stored (a failed write only means the notice
    // shows again next start).
    Q_INVOKABLE void acknowledge();

Q_SIGNALS:
    void seenChanged();

private:
    void setSeen(Seen seen);
    Preferences* m_prefs{nullptr};
    Seen m_seen{Seen::Unknown};
};

} // namespace tarvo::app
