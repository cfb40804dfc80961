/*
 * Lays out, moves and paints an endless line of headlines. Property and width changes go through
 * relayout(), which rebuilds the measured layout; a chain of one-shot timers advances the offset,
 * and paint() draws from those two. The offset counts pixels travelled: it starts at 0 with the
 * text just beyond the right edge, passes the lead-in once, then stays within one loop width. An
 * empty layout leaves the timer ticking but moves and draws nothing.
 */
#include "HeadlineTicker.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace tarvo::ui {

CrawlLayout layoutCrawl(const QStringList& headlines, qreal boxWidth, qreal fontSize,
                        const std::function<qreal(const QString&)>& measure) {
    CrawlLayout out;
    if (headlines.isEmpty()) return out;
    out.lead = boxWidth;
    // The trailing separator also divides the last headline from the first where the copies meet.
    // The loop below doubles whole cycles: with a 400 px box and 14 px font, 40 characters count
    // as 308 px, short of 600, so they become 80 characters at 616 px.
    QString text = headlines.join(kHeadlineSeparator) + kHeadlineSeparator;
    // Two copies must always cover the box: keep the rough width at 1.5 boxes or more.
    while (!text.isEmpty() && text.size() * fontSize * 0.55 < 1.5 * out.lead) text += text;
    out.text = text;
    out.loopWidth = measure(text);
    qreal sum = 0;
    for (const auto& h : headlines) {
        out.starts.push_back(sum);
        // Each width includes the separator, so the starts cover one pass of the list even when
        // the text was doubled. Widths of 100, 150 and 120 give starts 0, 100, 250 and a cycle of
        // 370.
        sum += measure(h + kHeadlineSeparator);
    }
    out.cycleWidth = sum;
    return out;
}

qreal nextCrawlOffset(qreal offset, const CrawlLayout& layout) {
    qreal next = offset + HeadlineTicker::kStepPx;
    // With a lead of 400 and a loop of 600, 999 steps to 1001.2 and wraps to 401.2. The first copy
    // then sits at -1.2, exactly where the second would have been, so no jump shows and the
    // lead-in does not return.
    if (next >= layout.lead + layout.loopWidth) next -= layout.loopWidth;
    return next;
}

int leadingHeadline(qreal offset, const CrawlLayout& layout) {
    if (layout.cycleWidth <= 0 || layout.starts.empty()) return -1;
    qreal x = offset - layout.lead;
    if (x < 0) return -1;
    // Folds the distance into one cycle, since the text may hold several. With starts 0, 100, 250,
    // a cycle of 370 and a lead of 400, offset 800 gives 400, then 30, which is headline 0.
    x = std::fmod(x, layout.cycleWidth);
    int index = 0;
    for (int i = 0; i < static_cast<int>(layout.starts.size()); ++i) {
        if (layout.starts[static_cast<size_t>(i)] <= x) index = i;
    }
    return index;
}

HeadlineTicker::HeadlineTicker(QQuickItem* parent) : QQuickPaintedItem(parent) {
    m_font.setBold(true);
    m_font.setPixelSize(static_cast<int>(std::lround(m_fontSize)));
    setAntialiasing(true);
}

HeadlineTicker::~HeadlineTicker() {
    if (m_timer) Clock::instance().cancel(m_timer);
}

void HeadlineTicker::setHeadlines(const QStringList& headlines) {
    if (headlines == m_headlines) return;
    m_headlines = headlines;
    Q_EMIT headlinesChanged();
    relayout();
}

void HeadlineTicker::setFontSize(qreal size) {
    if (qFuzzyCompare(size, m_fontSize)) return;
    m_fontSize = size;
    // The font needs a whole pixel size of at least 1, while m_fontSize keeps its fraction for the
    // layout.
    m_font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    Q_EMIT fontSizeChanged();
    relayout();
}

void HeadlineTicker::setFontFamily(const QString& family) {
    if (family == m_font.family()) return;
    m_font.setFamily(family);
    Q_EMIT fontSizeChanged();
    relayout();
}

void HeadlineTicker::setReportLeading(bool on) {
    if (on == m_reportLeading) return;
    m_reportLeading = on;
    Q_EMIT reportLeadingChanged();
    relayout();
}

void HeadlineTicker::componentComplete() {
    QQuickPaintedItem::componentComplete();
    relayout();
    // Must be set before schedule(), which does nothing otherwise. Ticking starts even without
    // headlines, so ones set later begin to move without a restart.
    m_running = true;
    schedule();
}

void HeadlineTicker::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) relayout();
}

void HeadlineTicker::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    // A null window means the item has left its scene; clearing m_running as well keeps schedule()
    // from setting another timer.
    if (change == ItemSceneChange && value.window == nullptr && m_timer) {
        Clock::instance().cancel(m_timer);
        m_timer = 0;
        m_running = false;
    }
}

void HeadlineTicker::relayout() {
    // Without headlines the ticker takes no space.
    setImplicitHeight(m_headlines.isEmpty() ? 0 : m_fontSize * 1.45);
    if (m_headlines.isEmpty() || width() <= 0) {
        m_layout = {};
        update();
        return;
    }
    const QFontMetricsF metrics(m_font);
    auto measure = [&metrics](const QString& t) { return metrics.horizontalAdvance(t); };
    m_layout = layoutCrawl(m_headlines, width(), m_fontSize, measure);
    // Without starts leadingHeadline() returns -1, which is what keeps tick() from emitting
    // `leading`.
    if (!m_reportLeading) {
        m_layout.starts.clear();
        m_layout.cycleWidth = 0;
    }
    update();
}

void HeadlineTicker::schedule() {
    if (!m_running) return;
    m_timer = Clock::instance().callLater(kTickMs, this, [this] {
        // This timer has fired, so its id is cleared before anything could try to cancel it. The
        // next one is set only after the tick, so ticks do not pile up.
        m_timer = 0;
        tick();
        schedule();
    });
}

void HeadlineTicker::tick() {
    if (m_layout.loopWidth <= 0) return;
    m_offset = nextCrawlOffset(m_offset, m_layout);
    Q_EMIT offsetChanged();
    update();
    const int index = leadingHeadline(m_offset, m_layout);
    // Reports changes only: a single headline is announced once, not on every pass.
    if (index >= 0 && index != m_lastLeading) {
        m_lastLeading = index;
        Q_EMIT leading(index);
    }
}

void HeadlineTicker::paint(QPainter* painter) {
    if (m_layout.text.isEmpty() || width() <= 0 || height() <= 0) return;
    const QSize size(static_cast<int>(std::ceil(width())), static_cast<int>(std::ceil(height())));
    // The fade needs a layer of its own, as its mask would otherwise also cut into whatever the
    // target painter already holds.
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(m_font);
        p.setPen(Qt::white);
        // Centres ascent plus descent in the height: 20 px high with ascent 13 and descent 4 puts
        // the baseline at 14.5.
        const qreal baselineY = (height() + QFontMetricsF(m_font).ascent() - QFontMetricsF(m_font).descent()) / 2;
        // A blank of one box width, then the crawl text twice.
        const qreal x0 = m_layout.lead - m_offset;
        p.drawText(QPointF(x0, baselineY), m_layout.text);
        p.drawText(QPointF(x0 + m_layout.loopWidth, baselineY), m_layout.text);
        // Fully visible up to 88 % of the width, then fading out to the right edge.
        QLinearGradient fade(0, 0, width(), 0);
        fade.setColorAt(0.0, Qt::black);
        fade.setColorAt(0.88, Qt::black);
        fade.setColorAt(1.0, Qt::transparent);
        // DestinationIn keeps the text's colour and multiplies its alpha by the gradient's, so
        // black here only means opaque; at 94 % of the width the text is half faded.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(layer.rect(), fade);
    }
    painter->drawImage(QPointF(0, 0), layer);
}

} // namespace tarvo::ui
