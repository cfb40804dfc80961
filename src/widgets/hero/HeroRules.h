#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace tarvo::ui {

// HeroLayout's functions for the carousel's QML (singleton `HeroRules`).
class HeroRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit HeroRules(QObject* parent = nullptr) : QObject(parent) {}

    // "wide", "landscape" or "portrait" for a window of that size.
    Q_INVOKABLE [[nodiscard]] QString shapeFor(double windowWidth, double windowHeight) const;
    // {subtitle, lines, progress, description}.
    Q_INVOKABLE [[nodiscard]] QVariantMap slotHeights(bool isShort, bool hasSubtitle, bool hasProgress) const;
    Q_INVOKABLE [[nodiscard]] double blockScale(double available, double needed) const;
    Q_INVOKABLE [[nodiscard]] double textBudget(double posterWidth, double scale, double width, double leftInset,
                                                double maxWidth) const;
    Q_INVOKABLE [[nodiscard]] double blockHeight(bool isShort, bool hasSubtitle, bool hasProgress) const;
    Q_INVOKABLE [[nodiscard]] double blockWidth(bool isShort, double overlayWidth) const;
    Q_INVOKABLE [[nodiscard]] double leftInset(bool isShort) const;
    Q_INVOKABLE [[nodiscard]] double liveActionMinWidth(bool isShort, double blockWidth, int count) const;
    Q_INVOKABLE [[nodiscard]] bool hasRealRating(const QString& rating) const;
    // Decode widths of the slide's pictures on this device.
    Q_INVOKABLE [[nodiscard]] int backdropDecodeWidth(bool wide) const;
    Q_INVOKABLE [[nodiscard]] int posterDecodeWidth() const;
    Q_INVOKABLE [[nodiscard]] int assetDecodeWidth() const;
    // Scrolls the nearest vertical scroll view around `item` back to its top over 250 ms.
    Q_INVOKABLE void scrollPageToTop(QQuickItem* item) const;
};

} // namespace tarvo::ui
