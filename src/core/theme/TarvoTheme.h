#pragma once

#include "core/theme/TarvoType.h"

#include <QColor>

namespace tarvo::theme {

// The one dark theme of the app, built from the palette active at the time of the call. Controls
// take their colours and shapes from here rather than from literals.
struct TarvoTheme {
    // Colour scheme.
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface, background, onBackground;
    QColor scaffoldBackground, divider, focus;

    // Component shapes (pixels).
    int cardRadius{8};
    int chipRadius{4};
    int buttonRadius{24};
    int buttonMinHeight{48};
    int textFieldRadius{8};
    int textFieldBorder{1};
    int textFieldFocusedBorder{2};
    int popupRadius{16}; // pop-up cards over the scaffold (reminders, updates, recordings)

    [[nodiscard]] static TarvoTheme dark();
};

// The steps of space between and around elements (pixels); one-off geometry stays with its element.
struct TarvoSpacing {
    static constexpr int xs = 4;
    static constexpr int sm = 8;
    static constexpr int md = 12;
    static constexpr int lg = 16;
    static constexpr int xl = 24; // also the inset of pop-ups and banners from the window's edges
};

} // namespace tarvo::theme
