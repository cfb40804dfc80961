#pragma once

// A QR code of a text, drawn as dark modules on the item's white face (libqrencode, error
// correction M). Empty or too long a text draws the white face alone.

#include <QQuickPaintedItem>
#include <QVector>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::devices {

class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(QrCode)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Modules per side (0 when nothing is encoded).
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)

public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString& text);
    [[nodiscard]] int modules() const { return m_width; }
    // Whether the module at (x, y) is dark.
    [[nodiscard]] bool dark(int x, int y) const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    int m_width{0};
    QVector<bool> m_dark;
};

} // namespace tarvo::features::devices
