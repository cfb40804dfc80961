/*
 * Paints one row of the time grid from a RowPaint snapshot taken from the grid state. A new grid,
 * a new row number or the grid's rowChanged signal leads to refresh(), which stores a fresh
 * snapshot and asks for a repaint; paint() then draws from that copy without asking the grid.
 * Changes of font, colour or text go through looksChanged and repaint the same snapshot. Clicks go
 * back to the grid as a row and an x position, so this class does not work out which block was
 * hit.
 */
#include "EpgRowItem.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace tarvo::features::guide {

namespace {

constexpr qreal kInsetY = 2;
constexpr qreal kGapRight = 2;
constexpr qreal kRadius = 4;
constexpr qreal kOutline = 2.5;
constexpr qreal kTextPad = 8;

// Up to two lines of `text` in `width`, the second cut with an ellipsis when more follows.
QStringList twoLines(const QString& text, const QFont& font, qreal width) {
    QStringList lines;
    // A block narrower than its padding gives a negative width here; the empty list makes paint()
    // skip the text.
    if (width <= 0) return lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // The last line takes the rest of the text, cut to fit.
            lines.append(
                QFontMetricsF(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // One line can still be too wide: the layout wraps between words, so a single long word runs
    // past the width.
    if (lines.size() == 1 && QFontMetricsF(font).horizontalAdvance(lines[0]) > width)
        lines[0] = QFontMetricsF(font).elidedText(lines[0], Qt::ElideRight, width);
    return lines;
}

} // namespace

EpgRowItem::EpgRowItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
    setImplicitSize(kGridWidth, kRowHeight);
    connect(this, &EpgRowItem::looksChanged, this, [this] { update(); });
}

void EpgRowItem::setGrid(EpgGridState* grid) {
    if (grid == m_grid) return;
    // Without this the old grid's signal would go on refreshing the item.
    disconnect(m_rowConnection);
    m_grid = grid;
    // A negative row in the signal stands for the whole grid, so it refreshes whatever m_row is.
    if (m_grid)
        m_rowConnection = connect(m_grid, &EpgGridState::rowChanged, this, [this](int row) {
            if (row < 0 || row == m_row) refresh();
        });
    Q_EMIT gridChanged();
    refresh();
}

void EpgRowItem::setRow(int row) {
    if (row == m_row) return;
    m_row = row;
    Q_EMIT rowChanged();
    refresh();
}

void EpgRowItem::setFont(const QFont& font) {
    if (font == m_font) return;
    m_font = font;
    Q_EMIT looksChanged();
}

void EpgRowItem::refresh() {
    // With no grid, or with the initial row -1, a default RowPaint replaces the last one, so no
    // old blocks stay. The QPointer makes a destroyed grid count as none.
    m_paint = m_grid && m_row >= 0 ? m_grid->rowPaint(m_row) : RowPaint{};
    update();
}

void EpgRowItem::paint(QPainter* painter) {
    ++m_paints;
    const qreal h = height();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setFont(m_font);
    const QFontMetricsF metrics(m_font);
    for (const RowBlock& b : m_paint.blocks) {
        // A block at 100 with width 60 is filled from 100 to 158, which leaves a 2 px gap before
        // the next. The lower bound of 1 keeps a very short programme visible.
        const QRectF box(b.left, kInsetY, std::max<qreal>(b.width - kGapRight, 1), h - 2 * kInsetY);
        const QColor fill = b.airing == AiringState::OnAir   ? m_onAir
                            : b.airing == AiringState::Ended ? m_ended
                                                             : m_future;
        if (b.focused) {
            // The accent glow: rings of fading accent around the block.
            for (int i = 3; i >= 1; --i) {
                QColor glow = m_onAir;
                // The widest ring comes first, with alpha 0.125, then about 0.17 and 0.25; as they
                // overlap, the glow is strongest next to the block.
                glow.setAlphaF(0.5 / (i + 1));
                painter->setPen(Qt::NoPen);
                painter->setBrush(glow);
                painter->drawRoundedRect(box.adjusted(-i * 2, -i * 1.0, i * 2, i * 1.0), kRadius + i, kRadius + i);
            }
        }
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(box, kRadius, kRadius);
        if (b.focused) {
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(Qt::white, kOutline));
            // A pen is centred on its path, so the path moves in by half the 2.5 px width to keep
            // the outline inside the box.
            painter->drawRoundedRect(box.adjusted(kOutline / 2, kOutline / 2, -kOutline / 2, -kOutline / 2), kRadius,
                                     kRadius);
        }
        const qreal textWidth = box.width() - 2 * kTextPad;
        const QStringList lines = twoLines(b.title, m_font, textWidth);
        if (lines.isEmpty()) continue;
        painter->setPen(b.airing == AiringState::Ended ? m_dimText : QColor(Qt::white));
        const qreal lineHeight = metrics.height();
        // With a line height of 20, two lines start 20 px above the centre and one line starts 10
        // px above it.
        qreal y = box.center().y() - lineHeight * lines.size() / 2;
        for (const QString& line : lines) {
            painter->drawText(QRectF(box.left() + kTextPad, y, textWidth, lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            y += lineHeight;
        }
    }
    if (m_paint.noData) {
        painter->setPen(m_dimText);
        painter->drawText(QRectF(12, 0, width() - 12, h), Qt::AlignLeft | Qt::AlignVCenter, m_noDataText);
    }
    if (m_paint.cursorMarkerX) {
        const QRectF box(*m_paint.cursorMarkerX, kInsetY, kSlotWidth - kGapRight, h - 2 * kInsetY);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(Qt::white, kOutline));
        painter->drawRoundedRect(box.adjusted(kOutline / 2, kOutline / 2, -kOutline / 2, -kOutline / 2), kRadius,
                                 kRadius);
        painter->setPen(m_dimText);
        painter->drawText(box, Qt::AlignCenter, QStringLiteral("\u2014"));
    }
    painter->setPen(QPen(m_rule, 0.5));
    painter->drawLine(QPointF(0, h - 0.25), QPointF(width(), h - 0.25));
    // Filled last, so the line lies over the blocks, the marker and the rule.
    if (m_paint.nowX) painter->fillRect(QRectF(*m_paint.nowX, 0, 2, h), m_nowLine);
    Q_EMIT painted();
}

// The release is delivered here only if the press was accepted.
void EpgRowItem::mousePressEvent(QMouseEvent* event) { event->accept(); }

void EpgRowItem::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A release after dragging off the item is no click. The x is in the same item coordinates
    // that the blocks are painted in.
    if (m_grid && contains(event->position())) m_grid->clickAt(m_row, event->position().x());
}

} // namespace tarvo::features::guide
