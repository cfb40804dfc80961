/*
 * Computes episode card sizes from a layout width and two line heights. The arithmetic sits in
 * stateless functions, and the QML singleton feeds them the line heights of the current text
 * styles on each read, so nothing is cached that could go stale.
 */
#include "widgets/cards/EpisodeCardMetrics.h"

#include "widgets/theme/QmlType.h"

#include <QJSEngine>

#include <algorithm>
#include <cmath>

namespace tarvo::ui {

double EpisodeCardSizes::thumbWidthOf(double layoutWidth) {
    return layoutWidth >= kWideLayoutWidth ? kWideThumbWidth : kNarrowThumbWidth;
}

double EpisodeCardSizes::plotBoxOf(double smallLineHeight) { return std::ceil(smallLineHeight * kPlotLines); }

double EpisodeCardSizes::textBlockOf(double smallLineHeight, double titleLineHeight) {
    return smallLineHeight + kLineGap + titleLineHeight + kLineGap + plotBoxOf(smallLineHeight);
}

// With line heights 15 and 20 the text block is 15 + 3 + 20 + 3 + 30 = 71. At width 820 the
// thumbnail is 76.5 high and wins, giving 76.5 + 14 = 90.5, raised to 91; below 820 it is 63, so
// the text wins and the card is 85.
int EpisodeCardSizes::heightOf(double layoutWidth, double smallLineHeight, double titleLineHeight) {
    const double content = std::max(textBlockOf(smallLineHeight, titleLineHeight), thumbHeightOf(layoutWidth));
    return static_cast<int>(std::ceil(content + 2 * kPadding + 2 * kBorder));
}

EpisodeCardMetrics::EpisodeCardMetrics(QObject* parent) : QObject(parent), m_type(new QmlType(this)) {
    connect(m_type, &QmlType::stylesChanged, this, [this] {
        // Raised before the signal, so bindings that re-evaluate on it read the new number.
        ++m_revision;
        Q_EMIT changed();
    });
}

EpisodeCardMetrics* EpisodeCardMetrics::create(QQmlEngine*, QJSEngine*) {
    auto* metrics = new EpisodeCardMetrics(nullptr);
    // The object has no parent, so the engine is made its owner and deletes it.
    QJSEngine::setObjectOwnership(metrics, QJSEngine::JavaScriptOwnership);
    return metrics;
}

// The line heights the card's texts are drawn with (whole pixels at the current scale).
double EpisodeCardMetrics::smallLine() const { return m_type->bodySmall().lineHeight; }
double EpisodeCardMetrics::titleLine() const { return m_type->titleMedium().lineHeight; }

int EpisodeCardMetrics::wideHeight() const {
    return EpisodeCardSizes::heightOf(EpisodeCardSizes::kWideLayoutWidth, smallLine(), titleLine());
}
// Width 0 stands for any width under the wide limit, since width matters only through the choice
// between two thumbnail sizes.
int EpisodeCardMetrics::narrowHeight() const { return EpisodeCardSizes::heightOf(0, smallLine(), titleLine()); }
double EpisodeCardMetrics::plotBoxHeight() const { return EpisodeCardSizes::plotBoxOf(smallLine()); }

int EpisodeCardMetrics::heightOf(double layoutWidth) const {
    return EpisodeCardSizes::heightOf(layoutWidth, smallLine(), titleLine());
}
double EpisodeCardMetrics::thumbWidthOf(double layoutWidth) const {
    return EpisodeCardSizes::thumbWidthOf(layoutWidth);
}
bool EpisodeCardMetrics::isWide(double layoutWidth) const { return layoutWidth >= EpisodeCardSizes::kWideLayoutWidth; }

} // namespace tarvo::ui
