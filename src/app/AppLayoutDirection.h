#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarvo::app {

// Hands the interface language's writing direction to the application, so the toolkit's own
// parts (text fields, popups, Qt.application.layoutDirection) turn with the layout.
class AppLayoutDirection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY rightToLeftChanged)
public:
    explicit AppLayoutDirection(QObject* parent = nullptr);

    [[nodiscard]] bool rightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool rightToLeft);

Q_SIGNALS:
    void rightToLeftChanged();

private:
    bool m_rightToLeft{false};
};

} // namespace tarvo::app
