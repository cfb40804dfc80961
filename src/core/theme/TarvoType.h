#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace tarvo::theme {

// The three typefaces of the look.
inline constexpr const char* kBodyFamily = "Inter";          // body, title and label
inline constexpr const char* kDisplayFamily = "Manrope";     // display
inline constexpr const char* kMonoFamily = "JetBrains Mono"; // monospace

// A text style: typeface, size and weight in pixels, a fixed line height, letter spacing and the
// colour it is drawn in.
struct TextStyle {
    QString family;
    int pixelSize{14};
    int weight{400}; // CSS-style 100..900
    int lineHeightPx{20};
    qreal letterSpacing{0.0}; // pixels; 0 is the face's normal spacing
    QColor color;

    [[nodiscard]] QFont font() const;
    [[nodiscard]] qreal lineHeightFactor() const { return qreal(lineHeightPx) / qreal(pixelSize); }
};

// The fixed set of text styles. Each getter builds the style on the call, so its colour is the
// active palette's at that moment.
class TarvoType {
public:
    [[nodiscard]] static TextStyle displayLarge();
    [[nodiscard]] static TextStyle displayMedium();
    [[nodiscard]] static TextStyle displaySmall();
    [[nodiscard]] static TextStyle titleLarge();
    [[nodiscard]] static TextStyle titleMedium();
    [[nodiscard]] static TextStyle bodyLarge();
    [[nodiscard]] static TextStyle bodyMedium();
    [[nodiscard]] static TextStyle bodySmall();
    [[nodiscard]] static TextStyle labelSmall();
    [[nodiscard]] static TextStyle mono();

    // The first nine styles under their names (mono is used directly).
    [[nodiscard]] static QList<std::pair<QString, TextStyle>> textTheme();
    [[nodiscard]] static QStringList families();
};

// Whether a typeface resolved to itself or to a fallback face.
struct TypefaceCheck {
    QString family;
    QString resolved;
    bool available{false};
};

// Checks that each family resolves on this machine and logs one THEME line per family that
// falls back to another face. Needs a QGuiApplication.
QList<TypefaceCheck> checkTypefaces(const QStringList& families = TarvoType::families());

// Makes the program's typefaces reach for a face that covers a whole script before the system's
// own fallback, for scripts the typefaces lack: without it a letter the first fallback face lacks
// (Urdu's heh goal in DejaVu Sans, say) is drawn from another face and no longer joins its
// neighbours. Faces that are not installed are skipped. Call once, before text is laid out.
void useScriptFaces();

} // namespace tarvo::theme
