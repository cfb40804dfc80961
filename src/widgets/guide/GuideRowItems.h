#pragma once

// Delegate roots for the guide's lists whose texts change on every step between channels. Their
// texts are C++ properties: a string property declared in QML is kept on the script heap, so each
// step made a script string of every title and description the view holds (and collections
// followed).

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::ui {

// A row of the schedule column: the model's "time", "title" and "description" roles.
class GuideProgrammeRowItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString time READ time WRITE setTime NOTIFY timeChanged REQUIRED FINAL)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged REQUIRED FINAL)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged REQUIRED FINAL)
    // Whether the description is not empty (read without making a script string of it).
    Q_PROPERTY(bool hasDescription READ hasDescription NOTIFY descriptionChanged FINAL)
public:
    using QQuickItem::QQuickItem;

    [[nodiscard]] const QString& time() const { return m_time; }
    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] const QString& description() const { return m_description; }
    [[nodiscard]] bool hasDescription() const { return !m_description.isEmpty(); }
    void setTime(const QString& time);
    void setTitle(const QString& title);
    void setDescription(const QString& description);

Q_SIGNALS:
    void timeChanged();
    void titleChanged();
    void descriptionChanged();

private:
    void assign(QString& member, const QString& value, void (GuideProgrammeRowItem::*changed)());

    QString m_time;
    QString m_title;
    QString m_description;
};

} // namespace tarvo::ui
