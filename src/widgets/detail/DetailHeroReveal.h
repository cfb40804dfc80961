#pragma once

// On a TV, a focus move into a detail page's hero (its actions) scrolls the page back so the
// hero's top edge shows: the remote has no other way up to the poster and the title once the
// page was scrolled. The hero itself never takes the focus.

#include "core/utils/Clock.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration/qqmlintegration.h>

namespace tarvo::ui {

class DetailHeroReveal : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* hero READ hero WRITE setHero NOTIFY heroChanged)
    // Whether reveals run at all; by default the device's TV flag.
    Q_PROPERTY(bool tvDevice READ tvDevice WRITE setTvDevice NOTIFY tvDeviceChanged)
public:
    static constexpr int kSecondRevealMs = 220;
    static constexpr int kRevealMs = 160;

    explicit DetailHeroReveal(QObject* parent = nullptr);
    ~DetailHeroReveal() override;

    [[nodiscard]] QQuickItem* hero() const { return m_hero; }
    void setHero(QQuickItem* hero);
    [[nodiscard]] bool tvDevice() const { return m_tv; }
    void setTvDevice(bool on);

Q_SIGNALS:
    void heroChanged();
    void tvDeviceChanged();

private:
    void followWindow();
    void onFocusItem();
    [[nodiscard]] bool heroHoldsFocus() const;
    void reveal();
    void cancelSecondReveal();

    QPointer<QQuickItem> m_hero;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowConnection;
    QMetaObject::Connection m_focusConnection;
    bool m_tv{false};
    bool m_inside{false};
    Clock::TimerId m_secondReveal{0};
};

} // namespace tarvo::ui
