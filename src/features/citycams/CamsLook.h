#pragma once

// The fixed look of the side features' tiles, the same in every palette.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::citycams {

class CamsLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor sky READ sky CONSTANT)
    Q_PROPERTY(QColor tileFill READ tileFill CONSTANT)
public:
    using QObject::QObject;
    [[nodiscard]] static QColor sky() { return QColor(0x38, 0xBD, 0xF8); }
    [[nodiscard]] static QColor tileFill() { return QColor(0x0D, 0x17, 0x24); }
};

} // namespace tarvo::features::citycams
