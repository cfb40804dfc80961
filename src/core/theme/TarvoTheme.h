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

    [[nodiscard]] static TarvoTheme dark();
};

} // namespace tarvo::theme
