#pragma once

// What the favourites hub's lists have in common: the key every hub item is known by, the tabs
// and their rails, the card geometry, the grid's columns and arrow keys, and the count, title and
// subtitle texts.

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace tarvo::features::favourites {

// The playlist id (empty when none), "|", the content id.
[[nodiscard]] QString hubKey(const std::optional<QString>& playlistId, const QString& contentId);

enum class HubTab : std::uint8_t { all, live, movies, series, recordings, groups };
inline constexpr int kHubTabCount = 6;
[[nodiscard]] QString hubTabName(HubTab tab);
// The translation key of the tab's label.
[[nodiscard]] QString hubTabLabelKey(HubTab tab);
// The rail of a tab's body: "tab-" and the tab's name.
[[nodiscard]] QString hubTabRail(HubTab tab);

// "3 movies", "1 show", "0 channels": the kind's singular text for exactly 1, else the plural
// one, with the English text where the language has none.
[[nodiscard]] QString groupCountLabel(const QString& contentType, int count);
// The title without a trailing file stamp ("_2024-05-01_2030", optionally "_part2"), trimmed;
// the whole title when nothing would be left.
[[nodiscard]] QString recordingTitle(const QString& title);
// Films and series by their display title, anything else by the name itself.
[[nodiscard]] QString favouriteTitle(const QString& kind, const std::optional<QString>& name);
// The poster tile's second line: the year (from the year field, else from the name) and the
// playlist label joined by " • "; none without either.
[[nodiscard]] std::optional<QString> posterSubtitle(const std::optional<QString>& label, const QString& name,
                                                    const std::optional<QString>& year);

// The hub's card geometry in logical pixels for a UI scale and a text scale.
struct HubSizes {
    double liveWidth{0};
    double liveHeight{0};
    double posterWidth{0};
    double posterHeight{0};
    double recordingWidth{0};
    double recordingHeight{0};
    double groupWidth{0};
    double groupHeight{0};

    [[nodiscard]] static HubSizes of(double uiScale, double textScale = 1.0);
    [[nodiscard]] static double posterHeightFor(double width, double textScale = 1.0);
    [[nodiscard]] static double liveHeightFor(double width, double textScale = 1.0);
    [[nodiscard]] static double recordingHeightFor(double width, double textScale = 1.0);
};
// One line of a text style under the text scale: its font size (14 when unset) scaled, times its
// line height (1.2 when unset).
[[nodiscard]] double hubLineHeight(double fontSize, double lineHeightFactor, double textScale = 1.0);

// The grid's columns for the width inside its side insets.
struct HubGridLayout {
    int columns{1};
    double tileWidth{0};
    double extraRightInset{0}; // width left over, added to the right inset
};
inline constexpr double kHubGridSpacing = 16;
[[nodiscard]] HubGridLayout hubGridLayout(double innerWidth, double minTile, double maxTile,
                                          double spacing = kHubGridSpacing);

// What an arrow key does in the grid.
enum class GridKeyResult : std::uint8_t {
    pass,   // not the grid's: the key goes on
    stay,   // consumed, focus stays
    move,   // focus to `target`
    upEdge, // Up on the first row: the grid's Up action decides
};
struct GridKeyAnswer {
    GridKeyResult result{GridKeyResult::pass};
    int target{-1};
    bool operator==(const GridKeyAnswer&) const = default;
};
[[nodiscard]] GridKeyAnswer hubGridKey(int index, int count, int columns, int qtKey);

// The rules above for the views (QML singleton `HubRules`).
class HubRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum KeyResult { Pass = 0, Stay = 1, Move = 2, UpEdge = 3 };
    Q_ENUM(KeyResult)

    explicit HubRules(QObject* parent = nullptr) : QObject(parent) {}

    // {columns, tileWidth, extraRightInset}
    Q_INVOKABLE [[nodiscard]] static QVariantMap gridLayout(double innerWidth, double minTile, double maxTile);
    // {result, target}
    Q_INVOKABLE [[nodiscard]] static QVariantMap gridKey(int index, int count, int columns, int qtKey);
    Q_INVOKABLE [[nodiscard]] static QString countLabel(const QString& contentType, int count);
    Q_INVOKABLE [[nodiscard]] static double posterHeightFor(double width);
    Q_INVOKABLE [[nodiscard]] static double liveHeightFor(double width);
    Q_INVOKABLE [[nodiscard]] static double recordingHeightFor(double width);
    // The inset of the hub pages on a TV device: {left, top, right, bottom}; zeros elsewhere.
    Q_INVOKABLE [[nodiscard]] static QVariantMap overscan(double width, double height, bool tv);
};

} // namespace tarvo::features::favourites
