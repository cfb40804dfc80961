#pragma once

// The pieces both title pages (film and series) share: the action ids, the description of one
// bar action, the width and folding rules that turn labelled buttons into icon-only ones when a
// wide screen's row would overflow, the Right-key rule of the button rows, and the two layout
// measures every detail screen uses. QML reaches them through the DetailKit singleton.

#include <QFont>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;
class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

enum class DetailActionId : std::uint8_t { play, restart, versions, favourite, myList, group, share, trailer };

// "play", "myList", …: keys buttons and names their focus nodes.
[[nodiscard]] QString detailActionName(DetailActionId id);
[[nodiscard]] std::optional<DetailActionId> detailActionFromName(const QString& name);

// One action of the bar. `enabled` stands for "has a select action": without one the button is
// drawn half-transparent and focus skips it.
struct DetailActionSpec {
    DetailActionId id{DetailActionId::play};
    QString icon;
    QString label;
    bool enabled{true};
    bool primary{false};
    bool active{false};
    bool autofocus{false};
    // 0 never folds; among the others the highest folds first.
    int foldPriority{0};
    // Focus goes back to the button once the action's task has ended.
    bool restoreFocus{false};
    QString semanticLabel; // empty: the label
    bool operator==(const DetailActionSpec&) const = default;
};

// The map QML reads for one bar button.
[[nodiscard]] QVariantMap detailActionToVariant(const DetailActionSpec& spec);

namespace detail {

inline constexpr double kWideFrom = 820;
inline constexpr double kWideInset = 40;
inline constexpr double kNarrowInset = 16;
inline constexpr double kPlayMinWidth = 150;
inline constexpr double kRowSpacing = 4;
// A normal button: 44 high, 14 inner space each side, icon 20, gap 8, 1 px border each side.
inline constexpr double kButtonChrome = 14 + 20 + 8 + 14 + 2;
inline constexpr double kFocusMargin = 3;
inline constexpr double kIconOnlyWidth = 44 + 2 * kFocusMargin;

[[nodiscard]] inline bool isWide(double screenWidth) { return screenWidth >= kWideFrom; }
[[nodiscard]] inline double inset(double screenWidth) { return isWide(screenWidth) ? kWideInset : kNarrowInset; }

// The width a normal-size button takes, its focus margin included, given its label's laid-out
// width (ignored when icon-only).
[[nodiscard]] double widthFor(double labelWidth, bool iconOnly = false, std::optional<double> minWidth = {});
// The label's one-line width in the button's label style, at the given text scale.
[[nodiscard]] double labelWidth(const QString& label, double textScale = 1.0);
[[nodiscard]] QFont labelFont(double textScale = 1.0);

struct FoldItem {
    DetailActionId id{DetailActionId::play};
    double labelWidth{0};
    int foldPriority{0};
};
// The actions drawn icon-only in a row of `maxWidth` on a screen `screenWidth` wide.
[[nodiscard]] QSet<DetailActionId> foldFor(const QList<FoldItem>& actions, double maxWidth, double screenWidth);

// Whether Right, pressed on the control whose box is `focused`, goes on to directional focus:
// only when another control of the row has its horizontal centre at or beyond its right edge.
[[nodiscard]] bool rightKeyPasses(const QRectF& focused, const QList<QRectF>& others);

// clamp(0.6 × screen height, 420, 680): the narrow hero's height.
[[nodiscard]] double narrowHeroHeight(double screenHeight);
// The wide hero shows the poster from 900 px on, when there is one.
[[nodiscard]] bool showsWidePoster(double screenWidth, const QString& poster);

} // namespace detail

// QML face of the rules above.
class DetailKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit DetailKit(QObject* parent = nullptr) : QObject(parent) {}
    static DetailKit* create(QQmlEngine*, QJSEngine*) { return new DetailKit; }

    Q_INVOKABLE [[nodiscard]] bool isWide(double screenWidth) const { return detail::isWide(screenWidth); }
    Q_INVOKABLE [[nodiscard]] double inset(double screenWidth) const { return detail::inset(screenWidth); }
    Q_INVOKABLE [[nodiscard]] double heroHeight(double screenHeight) const {
        return detail::narrowHeroHeight(screenHeight);
    }
    Q_INVOKABLE [[nodiscard]] bool showsPoster(double screenWidth, const QString& poster) const {
        return detail::showsWidePoster(screenWidth, poster);
    }
    // Action maps ({id, label, foldPriority}) → the names of the folded ones.
    Q_INVOKABLE [[nodiscard]] QStringList foldFor(const QVariantList& actions, double maxWidth, double screenWidth,
                                                  double textScale = 1.0) const;
    // True when Right is consumed: `row` holds the focused control and nothing lies beyond it.
    Q_INVOKABLE [[nodiscard]] bool consumesRight(QQuickItem* row, QQuickItem* focused) const;
};

} // namespace tarvo::ui
