#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tarvo::ui {

// The largest tile width for an available height: (height - 40) x 0.554 within 120..200, and
// 200 for a height that is not a finite number above 0.
[[nodiscard]] double catalogTileWidth(double extent);

// The grid's column rule and key moves for QML (singleton `PosterGridRules`).
class PosterGridRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Step { Ignore, Stay, MoveTo, UpFromTop, LeaveDown };
    Q_ENUM(Step)

    explicit PosterGridRules(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE [[nodiscard]] double tileWidthFor(double availableHeight) const;
    Q_INVOKABLE [[nodiscard]] int columnsFor(double availableWidth, double availableHeight) const;
    Q_INVOKABLE [[nodiscard]] double cellWidth(double availableWidth, int columns) const;
    Q_INVOKABLE [[nodiscard]] double cellHeight(double cellWidth) const;
    // {step, target} for a Qt key on tile `focused` (-1: none) of `itemCount` in `columns`, of
    // which `pageRows` rows are in view.
    Q_INVOKABLE [[nodiscard]] QVariantMap move(int focused, int columns, int itemCount, int qtKey,
                                               int pageRows = 1) const;
};

} // namespace tarvo::ui
