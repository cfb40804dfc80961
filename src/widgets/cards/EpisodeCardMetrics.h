#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

class QmlType;

// The sizes of an episode row card, known without laying a card out: every card of a list has
// the same height, so the list places its rows by index at a fixed extent.
struct EpisodeCardSizes {
    static constexpr double kWideLayoutWidth = 820; // the detail pages' wide layout from here on
    static constexpr double kWideThumbWidth = 136;
    static constexpr double kNarrowThumbWidth = 112;
    static constexpr double kLineGap = 3; // between the code line, the title and the plot
    static constexpr double kPadding = 6; // inner margin on every side
    static constexpr double kBorder = 1;  // the surface's border, on both sides
    static constexpr int kPlotLines = 2;

    [[nodiscard]] static double thumbWidthOf(double layoutWidth);
    [[nodiscard]] static double thumbHeightOf(double layoutWidth) { return thumbWidthOf(layoutWidth) * 9.0 / 16.0; }
    // Two plot lines, raised to a whole pixel.
    [[nodiscard]] static double plotBoxOf(double smallLineHeight);
    // The code line, the title line and the plot box with their gaps.
    [[nodiscard]] static double textBlockOf(double smallLineHeight, double titleLineHeight);
    // The taller of the text block and the thumbnail, plus the margins and the border, raised to
    // a whole pixel.
    [[nodiscard]] static int heightOf(double layoutWidth, double smallLineHeight, double titleLineHeight);
};

// QML face of the sizes at the current text styles (so at the user's text scale). Bindings read
// `wideHeight`/`narrowHeight` (chosen with isWide), or call heightOf(width) next to `revision`,
// so that they follow a change of the text scale.
class EpisodeCardMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(int wideHeight READ wideHeight NOTIFY changed)
    Q_PROPERTY(int narrowHeight READ narrowHeight NOTIFY changed)
    Q_PROPERTY(double plotBoxHeight READ plotBoxHeight NOTIFY changed)
public:
    // No default argument: Qt 6.4 would build the singleton with it and skip create().
    explicit EpisodeCardMetrics(QObject* parent);
    static EpisodeCardMetrics* create(QQmlEngine* qml, QJSEngine* js);

    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] int wideHeight() const;
    [[nodiscard]] int narrowHeight() const;
    [[nodiscard]] double plotBoxHeight() const;

    Q_INVOKABLE [[nodiscard]] int heightOf(double layoutWidth) const;
    Q_INVOKABLE [[nodiscard]] double thumbWidthOf(double layoutWidth) const;
    Q_INVOKABLE [[nodiscard]] bool isWide(double layoutWidth) const;

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] double smallLine() const;
    [[nodiscard]] double titleLine() const;

    QmlType* m_type;
    int m_revision{0};
};

} // namespace tarvo::ui
