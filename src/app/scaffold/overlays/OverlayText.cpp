/*
 * Text helpers for the overlays: key lookup, filling a marker and formatting a recording's length.
 */
#include "app/scaffold/overlays/OverlayText.h"

#include "core/i18n/LocaleController.h"

namespace tarvo::app {

QString overlayTr(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

QString fillFirst(QString text, const QString& marker, const QString& value) {
    const auto at = text.indexOf(marker);
    // Without the marker the text comes back unchanged.
    if (at >= 0) text.replace(at, marker.size(), value);
    return text;
}

QString recordingElapsed(qint64 elapsedMs) {
    // Drops part seconds: 3,729,999 ms gives 3,729 s, so h = 1, m = 62 % 60 = 2 and s = 9.
    const qint64 seconds = qMax<qint64>(0, elapsedMs / 1000);
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds / 60) % 60;
    const qint64 s = seconds % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h == 0) return two(m) + u':' + two(s);
    return QString::number(h) + u':' + two(m) + u':' + two(s);
}

} // namespace tarvo::app
