/*
 * Copies the active palette's colours into a theme value beside a few fixed ones; a theme built
 * before a palette change keeps its old colours.
 */
#include "core/theme/TarvoTheme.h"

#include "core/theme/TarvoPalette.h"

namespace tarvo::theme {

TarvoTheme TarvoTheme::dark() {
    const TarvoPalette& p = TarvoColors::active();
    TarvoTheme t;
    t.primary = p.accent;
    t.onPrimary = p.onAccent;
    t.secondary = p.accentHover;
    t.onSecondary = Qt::black;
    t.error = QColor::fromRgba(0xFFE53935);
    t.onError = Qt::black;
    t.surface = p.bgSecondary;
    t.onSurface = Qt::white;
    t.background = QColor::fromRgba(0xFF121212);
    t.onBackground = Qt::white;
    t.scaffoldBackground = p.bgPrimary;
    t.divider = p.bgTertiary;
    t.focus = p.accent;
    // Alters only the copy in focus, so primary keeps the accent's own alpha.
    t.focus.setAlphaF(0.3f);
    return t;
}

} // namespace tarvo::theme
