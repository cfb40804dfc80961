/*
 * Turns a text into a grid of dark and light modules once, when the text changes, and paints from
 * that stored grid. A text that cannot be encoded leaves a width of 0, which paint() takes as
 * nothing to draw beyond the white face.
 */
#include "QrCodeItem.h"

#include <QPainter>

#include <qrencode.h>

namespace tarvo::features::devices {

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(false); }

void QrCodeItem::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    m_width = 0;
    m_dark.clear();
    if (!text.isEmpty()) {
        const QByteArray utf8 = text.toUtf8();
        // Version 0 lets libqrencode pick the smallest symbol that fits; it returns null on
        // failure, so the width stays 0.
        if (QRcode* code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M)) {
            m_width = code->width;
            m_dark.resize(m_width * m_width);
            // Only the lowest bit of each byte tells dark from light.
            for (int i = 0; i < m_width * m_width; ++i) m_dark[i] = (code->data[i] & 1) != 0;
            QRcode_free(code);
        }
    }
    Q_EMIT textChanged();
    update();
}

bool QrCodeItem::dark(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_width) return false;
    return m_dark[y * m_width + x];
}

void QrCodeItem::paint(QPainter* painter) {
    const QRectF area = boundingRect();
    painter->fillRect(area, Qt::white);
    if (m_width <= 0) return;
    // The code is a centred square: 25 modules in 300 x 200 give 8 px cells, left 50, top 0.
    const qreal side = std::min(area.width(), area.height());
    const qreal cell = side / m_width;
    const qreal left = (area.width() - side) / 2;
    const qreal top = (area.height() - side) / 2;
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    // The extra half pixel overlaps neighbours, so fractional cell sizes leave no white seams.
    for (int y = 0; y < m_width; ++y)
        for (int x = 0; x < m_width; ++x)
            if (m_dark[y * m_width + x])
                painter->drawRect(QRectF(left + x * cell, top + y * cell, cell + 0.5, cell + 0.5));
}

} // namespace tarvo::features::devices
