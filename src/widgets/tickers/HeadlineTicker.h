#pragma once

#include "core/utils/Clock.h"

#include <QFont>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace tarvo::ui {

// The measured shape of one crawl: the blank lead-in, the (possibly doubled) crawl text, its
// width, and where each headline starts within one cycle of all headlines.
struct CrawlLayout {
    qreal lead{0};
    QString text;
    qreal loopWidth{0};
    std::vector<qreal> starts;
    qreal cycleWidth{0};
};

inline const QString kHeadlineSeparator = QStringLiteral("     \u00B7     ");

// `measure` gives a text's width on one line.
[[nodiscard]] CrawlLayout layoutCrawl(const QStringList& headlines, qreal boxWidth, qreal fontSize,
                                      const std::function<qreal(const QString&)>& measure);
// One 50 ms step: 2.2 px on, and one copy back once the second copy has taken the first's place.
[[nodiscard]] qreal nextCrawlOffset(qreal offset, const CrawlLayout& layout);
// The headline at the left edge, or -1 while the lead-in is still passing.
[[nodiscard]] int leadingHeadline(qreal offset, const CrawlLayout& layout);

// An endless right-to-left crawl of headlines separated by dots at 44 px/s, fading out at the
// right edge, that reports which headline reaches the left edge.
class HeadlineTicker : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList headlines READ headlines WRITE setHeadlines NOTIFY headlinesChanged)
    Q_PROPERTY(qreal fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY fontSizeChanged)
    // Asks for `leading` reports (they cost a measurement per headline).
    Q_PROPERTY(bool reportLeading READ reportLeading WRITE setReportLeading NOTIFY reportLeadingChanged)
    Q_PROPERTY(qreal offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(qreal loopWidth READ loopWidth NOTIFY offsetChanged)
public:
    static constexpr qint64 kTickMs = 50;
    static constexpr qreal kStepPx = 2.2;

    explicit HeadlineTicker(QQuickItem* parent = nullptr);
    ~HeadlineTicker() override;

    [[nodiscard]] QStringList headlines() const { return m_headlines; }
    void setHeadlines(const QStringList& headlines);
    [[nodiscard]] qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal size);
    [[nodiscard]] QString fontFamily() const { return m_font.family(); }
    void setFontFamily(const QString& family);
    [[nodiscard]] bool reportLeading() const { return m_reportLeading; }
    void setReportLeading(bool on);
    [[nodiscard]] qreal offset() const { return m_offset; }
    [[nodiscard]] qreal loopWidth() const { return m_layout.loopWidth; }
    [[nodiscard]] const CrawlLayout& crawl() const { return m_layout; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void headlinesChanged();
    void fontSizeChanged();
    void reportLeadingChanged();
    void offsetChanged();
    void leading(int index);

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void relayout();
    void schedule();
    void tick();

    QStringList m_headlines;
    qreal m_fontSize{14};
    QFont m_font;
    bool m_reportLeading{false};
    CrawlLayout m_layout;
    qreal m_offset{0};
    int m_lastLeading{-1};
    Clock::TimerId m_timer{0};
    bool m_running{false};
};

} // namespace tarvo::ui
