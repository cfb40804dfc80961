#pragma once

#include "widgets/belts/BeltRules.h"

#include <QMetaObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

namespace tarvo::ui {

class RootNavigator;

// The root of a belt: when focus enters it from outside it rewinds the row (unless the page
// above was just closed), seats focus on the leftmost laid-out item and brings the belt into
// view; it also moves focus between the header's controls and the row.
class BeltFocusReveal : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* header READ header WRITE setHeader NOTIFY partsChanged)
    Q_PROPERTY(QQuickItem* row READ row WRITE setRow NOTIFY partsChanged)
    Q_PROPERTY(bool returning READ returning NOTIFY returningChanged)
public:
    static constexpr int kRevealMs = 180;

    explicit BeltFocusReveal(QQuickItem* parent = nullptr);
    ~BeltFocusReveal() override;

    [[nodiscard]] QQuickItem* header() const { return m_header; }
    void setHeader(QQuickItem* item);
    [[nodiscard]] QQuickItem* row() const { return m_row; }
    void setRow(QQuickItem* item);
    [[nodiscard]] bool returning() const { return m_guard.returning(); }

    // Down on the header: the leftmost item of the row takes focus; true when it did.
    Q_INVOKABLE bool focusRow();
    // Up on the row: the header's first control takes focus; true when it did.
    Q_INVOKABLE bool focusHeader();
    // A page above this belt's page was closed (also driven by the navigator itself).
    Q_INVOKABLE void pageAboveClosed();

    [[nodiscard]] QQuickItem* leftmostItem() const;

Q_SIGNALS:
    void partsChanged();
    void returningChanged();
    // Focus arrived and the entry steps ran (tests and screens may watch it).
    void entered(bool rewound);

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void watchWindow(QQuickWindow* window);
    void onActiveFocusItemChanged();
    bool hasFocusInside() const;
    void afterNextFrame(std::function<void()> fn);
    void enterStepOne();
    void enterStepTwo(bool rewound);
    void rewindRow();
    void revealBelt();
    void watchNavigator();
    void onDepthChanged();

    QPointer<QQuickItem> m_header;
    QPointer<QQuickItem> m_row;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_focusConn;
    QPointer<RootNavigator> m_nav;
    QMetaObject::Connection m_navConn;
    bool m_wasCurrent{true};
    bool m_inside{false};
    // The item focus entered on: the entry seats the first item only while focus is still there,
    // so a key pressed during the entry's two frames is not undone.
    QPointer<QQuickItem> m_enteredOn;
    BeltReturnGuard m_guard;
};

} // namespace tarvo::ui
