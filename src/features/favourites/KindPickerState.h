#pragma once

// The question of the new-group button: what the group will hold ("channel", "movie" or
// "series"), or nothing when the user cancels.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tarvo::features::favourites {

class KindPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the favourites manage page")
public:
    explicit KindPickerState(QObject* parent = nullptr) : QObject(parent) {}
    [[nodiscard]] const std::optional<QString>& kind() const { return m_kind; }
    // The first answer counts; an empty kind is a cancel.
    Q_INVOKABLE void choose(const QString& kind);

Q_SIGNALS:
    void finished();

private:
    std::optional<QString> m_kind;
    bool m_done{false};
};

// Shows the question on the root navigator; none when cancelled or when no page can be shown.
QCoro::Task<std::optional<QString>> askGroupKind();

} // namespace tarvo::features::favourites
