#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// QML face of the channel look rules (ChannelLook.h) for the tiles and avatars.
class TileLook : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChannelLooks)
    QML_SINGLETON
    // Bumped whenever resolved channel logos arrive; bindings that call canonicalLogo read it.
    Q_PROPERTY(int logoRevision READ logoRevision NOTIFY logoRevisionChanged)
public:
    explicit TileLook(QObject* parent = nullptr);

    [[nodiscard]] int logoRevision() const;
    // {u, d} of the resolved logo for the name; null (and a lookup queued) when none is known.
    Q_INVOKABLE [[nodiscard]] QVariant canonicalLogo(const QString& name) const;

    Q_INVOKABLE [[nodiscard]] QString stripCountry(const QString& name) const;
    Q_INVOKABLE [[nodiscard]] QColor colorFor(const QString& name) const;
    Q_INVOKABLE [[nodiscard]] QColor towardBlack(const QColor& c, double fraction) const;
    Q_INVOKABLE [[nodiscard]] QString avatarInitials(const QString& name) const;
    // The short letters of the large logo panel ("" when none can be made).
    Q_INVOKABLE [[nodiscard]] QString logoInitials(const QString& name) const;
    Q_INVOKABLE [[nodiscard]] QString genreIcon(const QString& name) const;
    // {phase, ax, ay, rot, periodMs}: the same for the same name on every run.
    Q_INVOKABLE [[nodiscard]] QVariantMap motion(const QString& name) const;
    Q_INVOKABLE [[nodiscard]] bool logoUrlLooksReal(const QString& url) const;

Q_SIGNALS:
    void logoRevisionChanged();
};

} // namespace tarvo::ui
