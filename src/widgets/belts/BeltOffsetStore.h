#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::ui {

// Keeps a belt's scroll offset per page under the belt's key ("belt-" + title), so a belt that
// is built again on the same page (scrolled out of a lazy list and back) opens where it was.
// The page is the nearest route of the root navigator above `item`, else the window's content.
// Offsets go with their page.
class BeltOffsetStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY changed)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY changed)
public:
    explicit BeltOffsetStore(QObject* parent = nullptr);

    [[nodiscard]] QQuickItem* item() const { return m_item; }
    void setItem(QQuickItem* item);
    [[nodiscard]] QString key() const { return m_key; }
    void setKey(const QString& key);

    Q_INVOKABLE void save(qreal offset);
    // The stored offset, or NaN when none was stored for this page and key.
    Q_INVOKABLE [[nodiscard]] qreal restore() const;

    // The page an item belongs to for storage.
    [[nodiscard]] static QObject* pageOf(const QQuickItem* item);

Q_SIGNALS:
    void changed();

private:
    QPointer<QQuickItem> m_item;
    QString m_key;
};

} // namespace tarvo::ui
