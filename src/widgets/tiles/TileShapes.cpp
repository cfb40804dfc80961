/*
 * Paints two small tile items, a stand drawn from fractions of its size and a logo cut out of the
 * picture its tile state holds. Setters and the tile's changed signal only schedule a repaint;
 * paint() then reads the current values.
 */
#include "TileShapes.h"

#include "ChannelLogoTileState.h"
#include "LogoProbe.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvo::ui {

TvStand::TvStand(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void TvStand::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void TvStand::paint(QPainter* painter) {
    const qreal w = width();
    const qreal h = height();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    QPainterPath neck;
    neck.moveTo(0.43 * w, 0);
    neck.lineTo(0.57 * w, 0);
    neck.lineTo(0.62 * w, 0.5 * h);
    neck.lineTo(0.38 * w, 0.5 * h);
    neck.closeSubpath();
    painter->drawPath(neck);
    // Both arcs share their end points. A quadratic curve goes halfway to its control point, so
    // the upper one peaks at 0.75 of the height.
    QPainterPath foot;
    foot.moveTo(0.06 * w, h);
    foot.quadTo(0.5 * w, 1.02 * h, 0.94 * w, h);
    foot.quadTo(0.5 * w, 0.5 * h, 0.06 * w, h);
    foot.closeSubpath();
    painter->drawPath(foot);
}

CroppedLogo::CroppedLogo(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void CroppedLogo::setTile(ChannelLogoTileState* tile) {
    if (tile == m_tile) return;
    // Without this, the previous tile would go on triggering repaints here.
    if (m_tile) disconnect(m_tile, nullptr, this, nullptr);
    m_tile = tile;
    // The lambda is needed because update() takes a defaulted rectangle, which the signal does not
    // supply.
    if (m_tile) connect(m_tile, &ChannelLogoTileState::changed, this, [this] { update(); });
    Q_EMIT tileChanged();
    update();
}

void CroppedLogo::paint(QPainter* painter) {
    if (!m_tile || m_tile->cropImage().isNull()) return;
    const QRectF source = m_tile->cropRect();
    const auto target = croppedLogoTarget(QSizeF(width(), height()), source);
    // An empty crop rectangle or an item without size ends here.
    if (!target) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawImage(*target, m_tile->cropImage(), source);
}

} // namespace tarvo::ui
