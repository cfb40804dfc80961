#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tarvo::ui {

// QML face of hasRealRating: callers show a RatingChip only when it says so.
class RatingRules : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Ratings)
    QML_SINGLETON
public:
    using QObject::QObject;
    // Null or undefined counts as no rating.
    Q_INVOKABLE [[nodiscard]] bool hasRealRating(const QVariant& rating) const;
};

} // namespace tarvo::ui
