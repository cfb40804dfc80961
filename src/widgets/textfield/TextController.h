#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::ui {

// The text being edited, owned by the screen that shows the field; the field, the on-screen
// keyboard and the device-keyboard dialog all edit it in place.
class TextController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit TextController(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString& text) {
        if (m_text == text) return;
        m_text = text;
        Q_EMIT textChanged();
    }
    Q_INVOKABLE void clear() { setText(QString()); }

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
};

} // namespace tarvo::ui
