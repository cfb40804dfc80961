/*
 * Backs two QML singletons with fixed layout numbers: the radius getters read one shared
 * default-built theme value, the spacing getters the TarvoSpacing constants. The objects hold no
 * values of their own, so the getters give the same answer before and after a palette change.
 */
#include "QmlMetrics.h"

#include "core/theme/TarvoTheme.h"

#include <QJSEngine>

namespace tarvo::ui {

using theme::TarvoSpacing;
using theme::TarvoTheme;

namespace {
// The shapes do not depend on the palette; one theme value serves them all.
const TarvoTheme& shapes() {
    static const TarvoTheme theme;
    return theme;
}
} // namespace

QmlRadii* QmlRadii::create(QQmlEngine*, QJSEngine*) {
    auto* radii = new QmlRadii;
    // The engine's garbage collector owns the object from here on, so C++ code must neither delete
    // it nor keep the pointer.
    QJSEngine::setObjectOwnership(radii, QJSEngine::JavaScriptOwnership);
    return radii;
}

int QmlRadii::chip() { return shapes().chipRadius; }
int QmlRadii::card() { return shapes().cardRadius; }
int QmlRadii::popup() { return shapes().popupRadius; }
int QmlRadii::pill() { return shapes().buttonRadius; }

QmlSpacing* QmlSpacing::create(QQmlEngine*, QJSEngine*) {
    auto* spacing = new QmlSpacing;
    QJSEngine::setObjectOwnership(spacing, QJSEngine::JavaScriptOwnership);
    return spacing;
}

int QmlSpacing::xs() { return TarvoSpacing::xs; }
int QmlSpacing::sm() { return TarvoSpacing::sm; }
int QmlSpacing::md() { return TarvoSpacing::md; }
int QmlSpacing::lg() { return TarvoSpacing::lg; }
int QmlSpacing::xl() { return TarvoSpacing::xl; }

} // namespace tarvo::ui
