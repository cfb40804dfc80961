#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace tarvo::ui {

class ChannelLogoTileState;

// The stand under a TV set: a neck and a flat lens-shaped foot, filled in one colour.
class TvStand : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit TvStand(QQuickItem* parent = nullptr);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void paint(QPainter* painter) override;
Q_SIGNALS:
    void colorChanged();

private:
    QColor m_color{0x26, 0x2B, 0x31};
};

// Paints the part of a logo that holds its drawing, centred in the box and never enlarged.
class CroppedLogo : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvo::ui::ChannelLogoTileState* tile READ tile WRITE setTile NOTIFY tileChanged)
public:
    explicit CroppedLogo(QQuickItem* parent = nullptr);
    [[nodiscard]] ChannelLogoTileState* tile() const { return m_tile; }
    void setTile(ChannelLogoTileState* tile);
    void paint(QPainter* painter) override;
Q_SIGNALS:
    void tileChanged();

private:
    QPointer<ChannelLogoTileState> m_tile;
};

} // namespace tarvo::ui
