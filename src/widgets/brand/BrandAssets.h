#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// Where the product logo picture is, when this build carries one. An Image pointed at a missing
// resource prints a warning that the error capture would keep as a crash line, so the logo asks
// here first and draws its wordmark without trying.
class BrandAssets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl logoUrl READ logoUrl CONSTANT)
public:
    static inline const QString kLogoResource = QStringLiteral(":/qt/qml/TarvoTV/assets/logo.png");

    explicit BrandAssets(QObject* parent = nullptr) : QObject(parent) {}
    static BrandAssets* create(QQmlEngine*, QJSEngine*) { return new BrandAssets; }

    // The resource's URL, or an empty URL when the file is not there.
    [[nodiscard]] static QUrl logoUrlFor(const QString& resourcePath);
    [[nodiscard]] QUrl logoUrl() const { return logoUrlFor(kLogoResource); }
};

} // namespace tarvo::ui
