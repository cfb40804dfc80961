#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace tarvo {

// A process-wide integer that only grows; readers react to the change, never to the number.
class ChangeCounter : public QObject {
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY changed)

public:
    [[nodiscard]] int value() const { return m_value; }
    void bump() {
        ++m_value;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    int m_value{0};
};

// Which repository scopes (playlist ids) found their provider down in the last two minutes,
// so catalogue screens can say so instead of showing an empty list as if it were the answer.
class ProviderHealth {
public:
    static constexpr qint64 kDownForMs = 120'000;

    static void markDown(const QString& scope);
    static void markUp(const QString& scope);
    [[nodiscard]] static bool isDown(const QString& scope);
    // Raised when a scope goes down and when a down mark is cleared.
    [[nodiscard]] static ChangeCounter& revision();
    // Forgets every mark (tests start from a clean process state).
    static void reset();
};

} // namespace tarvo
