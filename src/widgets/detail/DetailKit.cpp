/*
 * Computes which labelled action buttons shrink to icons, when a row swallows the Right key, and
 * how action ids and specs cross into QML. For folding, the QML entry point turns action maps into
 * ids and measured label widths, lets the pure rule choose, and returns names. For the Right key
 * it gathers the row's usable controls and compares their boxes in scene coordinates. The rules in
 * the `detail` namespace work on plain values and keep no state.
 */
#include "widgets/detail/DetailKit.h"

#include "core/theme/TarvoType.h"
#include "widgets/focus/FocusableBase.h"

#include <QFontMetricsF>
#include <QQuickItem>

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvo::ui {

namespace {

// Indexed by the value of DetailActionId, so both lists must keep the same order; a new id needs
// its name at the same place.
constexpr std::array<const char*, 8> kActionNames{"play",   "restart", "versions", "favourite",
                                                  "myList", "group",   "share",    "trailer"};

void collectFocusables(QQuickItem* item, QList<QQuickItem*>& out) {
    for (QQuickItem* child : item->childItems()) {
        // A hidden or disabled child is skipped with everything below it.
        if (!child->isVisible() || !child->isEnabled()) continue;
        if (qobject_cast<FocusableBase*>(child)) out.append(child);
        collectFocusables(child, out);
    }
}

} // namespace

QString detailActionName(DetailActionId id) {
    return QString::fromLatin1(kActionNames.at(static_cast<std::size_t>(id)));
}

// The match is exact and case-sensitive; an unknown name gives nothing.
std::optional<DetailActionId> detailActionFromName(const QString& name) {
    for (std::size_t i = 0; i < kActionNames.size(); ++i) {
        if (name == QLatin1String(kActionNames.at(i))) return static_cast<DetailActionId>(i);
    }
    return std::nullopt;
}

QVariantMap detailActionToVariant(const DetailActionSpec& spec) {
    return {{QStringLiteral("id"), detailActionName(spec.id)},
            {QStringLiteral("icon"), spec.icon},
            {QStringLiteral("label"), spec.label},
            {QStringLiteral("enabled"), spec.enabled},
            {QStringLiteral("primary"), spec.primary},
            {QStringLiteral("active"), spec.active},
            {QStringLiteral("autofocus"), spec.autofocus},
            {QStringLiteral("foldPriority"), spec.foldPriority},
            {QStringLiteral("restoreFocus"), spec.restoreFocus},
            {QStringLiteral("semanticLabel"), spec.semanticLabel.isEmpty() ? spec.label : spec.semanticLabel}};
}

namespace detail {

// A label 60.2 wide gives 61 + 58 = 119, plus 3 on each side = 125. With a minimum of 150 the same
// button takes 156, since the margin is added after the minimum; icon-only is 50.
double widthFor(double labelWidth, bool iconOnly, std::optional<double> minWidth) {
    if (iconOnly) return kIconOnlyWidth;
    double box = std::ceil(labelWidth) + kButtonChrome;
    if (minWidth && *minWidth > box) box = *minWidth;
    return box + 2 * kFocusMargin;
}

QFont labelFont(double textScale) {
    const theme::TextStyle style = theme::TarvoType::titleMedium();
    QFont font = style.font();
    // A font needs a pixel size above 0, so a tiny or zero text scale still gives 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.pixelSize * textScale))));
    font.setWeight(QFont::DemiBold);
    return font;
}

double labelWidth(const QString& label, double textScale) {
    if (label.isEmpty()) return 0;
    return QFontMetricsF(labelFont(textScale)).horizontalAdvance(label);
}

// Play, restart (priority 1) and share (priority 2), each with a label 60 wide, take 156 + 124 +
// 124, plus 8 for gaps and 2 = 414. With 350 to fill, share folds first and saves 74; 340 fits, so
// restart keeps its label.
QSet<DetailActionId> foldFor(const QList<FoldItem>& actions, double maxWidth, double screenWidth) {
    QSet<DetailActionId> folded;
    if (actions.isEmpty() || !std::isfinite(maxWidth) || !isWide(screenWidth)) return folded;
    QList<double> widths;
    double total = 0;
    for (const FoldItem& a : actions) {
        const auto min = a.id == DetailActionId::play ? std::optional<double>(kPlayMinWidth) : std::nullopt;
        widths.append(widthFor(a.labelWidth, false, min));
        total += widths.last();
    }
    total += static_cast<double>(actions.size() - 1) * kRowSpacing + 2;
    while (total > maxWidth) {
        qsizetype pick = -1;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const FoldItem& a = actions.at(i);
            if (a.foldPriority <= 0 || folded.contains(a.id)) continue;
            // On equal priority the later one wins.
            if (pick < 0 || a.foldPriority >= actions.at(pick).foldPriority) pick = i;
        }
        // Only buttons that never fold are left, so the row stays too wide.
        if (pick < 0) break;
        folded.insert(actions.at(pick).id);
        // Even an empty label takes 64 against 50 for the icon, so each fold narrows the row.
        total -= widths.at(pick) - kIconOnlyWidth;
    }
    return folded;
}

// With the focused box spanning 0 to 100, a control from 90 to 130 lets the key pass (centre 110),
// while one from 0 to 180 does not (centre 90).
bool rightKeyPasses(const QRectF& focused, const QList<QRectF>& others) {
    return std::any_of(others.begin(), others.end(),
                       [&](const QRectF& r) { return r.center().x() >= focused.right(); });
}

// A height of 900 gives 540; the limits take over below 700 and above about 1133.
double narrowHeroHeight(double screenHeight) { return std::clamp(0.6 * screenHeight, 420.0, 680.0); }

bool showsWidePoster(double screenWidth, const QString& poster) {
    return !poster.trimmed().isEmpty() && screenWidth >= 900;
}

} // namespace detail

QStringList DetailKit::foldFor(const QVariantList& actions, double maxWidth, double screenWidth,
                               double textScale) const {
    QList<detail::FoldItem> items;
    for (const QVariant& v : actions) {
        const QVariantMap m = v.toMap();
        const auto id = detailActionFromName(m.value(QStringLiteral("id")).toString());
        if (!id) continue;
        items.append({*id, detail::labelWidth(m.value(QStringLiteral("label")).toString(), textScale),
                      m.value(QStringLiteral("foldPriority")).toInt()});
    }
    QStringList out;
    // A QSet has no fixed order, so the names do not follow the row; use the result only to test
    // membership.
    for (const DetailActionId id : detail::foldFor(items, maxWidth, screenWidth)) out.append(detailActionName(id));
    return out;
}

bool DetailKit::consumesRight(QQuickItem* row, QQuickItem* focused) const {
    // Without a visible control in a window there is nothing to compare, and the key is left
    // alone.
    if (!row || !focused || !focused->isVisible() || !focused->window()) return false;
    QList<QQuickItem*> controls;
    collectFocusables(row, controls);
    QList<QRectF> others;
    for (QQuickItem* c : controls) {
        if (c == focused) continue;
        // Controls may sit under different parents, so only scene coordinates make their boxes
        // comparable.
        others.append(c->mapRectToScene(c->boundingRect()));
    }
    // With no other usable control in the row the list is empty and Right is consumed.
    return !detail::rightKeyPasses(focused->mapRectToScene(focused->boundingRect()), others);
}

} // namespace tarvo::ui
