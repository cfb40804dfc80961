#pragma once

// The selection of a settings list in multi-select mode: whether the mode is on, and the chosen
// ids in the order they were chosen. The page that owns it decides which ids exist and what Hide
// and Show do; nothing is saved.

#include <QObject>
#include <QSet>
#include <QStringList>

namespace tarvo::features::settings {

class BulkSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] bool active() const { return m_active; }
    // A copy of the chosen ids in the order they were chosen.
    [[nodiscard]] QStringList ids() const { return m_ids; }
    [[nodiscard]] int count() const { return int(m_ids.size()); }
    [[nodiscard]] bool isSelected(const QString& id) const { return m_set.contains(id); }

    // Starts the mode with exactly these ids chosen, in this order.
    void begin(const QStringList& ids);
    // Removes the id when chosen, else adds it at the end.
    void toggle(const QString& id);
    // Chooses exactly these ids; the mode is left as it is.
    void selectAll(const QStringList& ids);
    void selectNone();
    // Ends the mode with nothing chosen.
    void cancel();

Q_SIGNALS:
    // After every operation.
    void changed();

private:
    void assign(const QStringList& ids);

    bool m_active{false};
    QStringList m_ids;
    QSet<QString> m_set;
};

} // namespace tarvo::features::settings
