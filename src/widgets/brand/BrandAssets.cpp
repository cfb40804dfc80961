/*
 * Turns an existing file's path into a loadable URL: ":/a.png" becomes "qrc:/a.png", a disk path a
 * file URL.
 */
#include "BrandAssets.h"

#include <QFile>

namespace tarvo::ui {

QUrl BrandAssets::logoUrlFor(const QString& resourcePath) {
    if (!QFile::exists(resourcePath)) return {};
    if (resourcePath.startsWith(QLatin1Char(':'))) return QUrl(QStringLiteral("qrc") + resourcePath);
    return QUrl::fromLocalFile(resourcePath);
}

} // namespace tarvo::ui
