/*
 * Passes the chosen writing direction to Qt's application-wide setting and signals when the stored
 * value changes.
 */
#include "AppLayoutDirection.h"

#include <QGuiApplication>

namespace tarvo::app {

AppLayoutDirection::AppLayoutDirection(QObject* parent) : QObject(parent) {}

void AppLayoutDirection::setRightToLeft(bool rightToLeft) {
    if (QGuiApplication::instance()) {
        QGuiApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    }
    // Compared only after applying, so a first call with false still sets left-to-right.
    if (rightToLeft == m_rightToLeft) return;
    m_rightToLeft = rightToLeft;
    Q_EMIT rightToLeftChanged();
}

} // namespace tarvo::app
