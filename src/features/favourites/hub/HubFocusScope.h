#pragma once

// The hub page's side of its focus memory: answers what the focus is on, runs the memory's
// repairs one per drawn frame, tells whether the page is the top-most route, and gives the focus
// back to the card last opened when a page pushed over the hub is closed (a closed dialog or
// sheet does not count). It also places the focus when it moves from the chips into the body.

#include "features/favourites/hub/HubFocusMemory.h"

#include <QPointer>
#include <QQuickItem>

#include <functional>
#include <vector>

namespace tarvo::ui {
class RootNavigator;
}

namespace tarvo::features::favourites {

class HubFocusScope : public QQuickItem, public HubFocusHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvo::features::favourites::HubFocusMemory* memory READ memory WRITE setMemory NOTIFY memoryChanged)
    // Where the focus goes when no card can take it (the selected tab's chip).
    Q_PROPERTY(QQuickItem* fallbackItem READ fallbackItem WRITE setFallbackItem NOTIFY fallbackItemChanged)
    // The item whose focusable descendants are the body's cards.
    Q_PROPERTY(QQuickItem* body READ body WRITE setBody NOTIFY bodyChanged)
    // Right to left: the body's first card is the one furthest right.
    Q_PROPERTY(bool mirrored MEMBER m_mirrored NOTIFY mirroredChanged)
public:
    explicit HubFocusScope(QQuickItem* parent = nullptr);
    ~HubFocusScope() override;

    [[nodiscard]] HubFocusMemory* memory() const { return m_memory; }
    void setMemory(HubFocusMemory* memory);
    [[nodiscard]] QQuickItem* fallbackItem() const { return m_fallback; }
    void setFallbackItem(QQuickItem* item);
    [[nodiscard]] QQuickItem* body() const { return m_body; }
    void setBody(QQuickItem* item);

    // Focuses the body's top-left card; false when there is none.
    Q_INVOKABLE bool focusBodyFirst();
    // No card of the body lies wholly above the focused card.
    Q_INVOKABLE [[nodiscard]] bool atBodyTop() const;
    // Whether the page is the top-most route now.
    Q_INVOKABLE [[nodiscard]] bool front() const { return isFront(); }
    // Runs `fn` once the next frame has been drawn (QML's after-frame steps).
    Q_INVOKABLE void afterFrame(const QJSValue& fn);

    // HubFocusHost
    [[nodiscard]] bool isFront() const override;
    bool focusNode(QObject* node) override;
    [[nodiscard]] QObject* primaryFocus() const override;
    [[nodiscard]] QObject* parentOf(QObject* object) const override;
    [[nodiscard]] bool isScope(QObject* object) const override;
    [[nodiscard]] bool inTree(QObject* node) const override;
    [[nodiscard]] QObject* fallback() const override { return m_fallback.data(); }
    void afterFrame(std::function<void()> step, bool requestFrame) override;
    void reveal(QObject* node) override;

Q_SIGNALS:
    void memoryChanged();
    void fallbackItemChanged();
    void bodyChanged();
    void mirroredChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void watchWindow(QQuickWindow* window);
    void watchNavigator();
    void onFrame();
    void onRoutes();

    QPointer<HubFocusMemory> m_memory;
    QPointer<QQuickItem> m_fallback;
    QPointer<QQuickItem> m_body;
    QPointer<QQuickWindow> m_window;
    QPointer<ui::RootNavigator> m_navigator;
    std::vector<std::function<void()>> m_steps;
    bool m_wasFront{true};
    bool m_coveredByPage{false};
    bool m_mirrored{false};
};

} // namespace tarvo::features::favourites
