#pragma once

// Keeps the focused card of the favourites hub across everything that rebuilds its lists: each
// card's item is known by its rail and hub key, so a rebuilt card is found again, and when a
// focused card vanishes the focus goes to the card that took its place, else to the nearest rail
// that still has cards, else to the owner's fallback. It also remembers the card last opened, to
// give it the focus back when the page above the hub closes. The repairs run one step per drawn
// frame, through the host, which also answers what the focus is on.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo::features::favourites {

// What the memory needs of the page that owns it; the page's C++ side implements it over the
// window, tests over plain objects.
class HubFocusHost {
public:
    virtual ~HubFocusHost() = default;
    // Whether the page is the top-most route (false while a page or sheet covers it).
    [[nodiscard]] virtual bool isFront() const = 0;
    // Moves the focus to the node; true when it holds it afterwards.
    virtual bool focusNode(QObject* node) = 0;
    // What holds the primary focus now, or null.
    [[nodiscard]] virtual QObject* primaryFocus() const = 0;
    [[nodiscard]] virtual QObject* parentOf(QObject* object) const = 0;
    // A focus scope (a container that only passes the focus on), not a control.
    [[nodiscard]] virtual bool isScope(QObject* object) const = 0;
    // Still in the page's tree and able to take the focus.
    [[nodiscard]] virtual bool inTree(QObject* node) const = 0;
    // Where the focus goes when no card can take it.
    [[nodiscard]] virtual QObject* fallback() const = 0;
    // Runs `step` once the next frame has been drawn; asks for a frame when `requestFrame`.
    virtual void afterFrame(std::function<void()> step, bool requestFrame) = 0;
    // Scrolls the node into view.
    virtual void reveal(QObject* node) = 0;
};

class HubFocusMemory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the hub's screen state")
public:
    static constexpr int kSeatRetries = 12;
    static constexpr int kHoldFrames = 20;
    static constexpr int kHoldSteady = 3;
    static constexpr int kRestoreFrames = 30;
    static constexpr int kFrontWaitFrames = 1200;

    explicit HubFocusMemory(QObject* parent = nullptr);
    ~HubFocusMemory() override;

    void setHost(HubFocusHost* host) { m_host = host; }
    void setRailOrder(QStringList order) { m_railOrder = std::move(order); }

    // A card's item for (rail, key); a later item for the same pair replaces it, and an item that
    // goes is forgotten. Cards call it when they are made and when their key changes.
    Q_INVOKABLE void attach(const QString& rail, const QString& key, QObject* node);
    [[nodiscard]] QObject* nodeOf(const QString& rail, const QString& key) const;
    // Whether the object is one of the cards' items.
    [[nodiscard]] bool isOurs(QObject* object) const;

    [[nodiscard]] QStringList keysOf(const QString& rail) const { return m_keysByRail.value(rail); }
    // Every list reports the keys it shows, in order, on every change (also when empty). Call it
    // before the view's rows change, so a focused card that leaves still holds the focus.
    void sync(const QString& rail, const QStringList& keys);
    // Puts the focus on the rail's card at `index` once the page can take it.
    void reseat(const QString& rail, int index);
    Q_INVOKABLE void rememberTap(const QString& rail, const QString& key);
    Q_INVOKABLE void forgetTap(const QString& rail, const QString& key);
    // Gives the focus back to the card last opened (after a page above the hub closed).
    void restore();
    void dispose();
    // The host reports every change of the primary focus.
    void onPrimaryFocus(QObject* focus);

    struct Place {
        QString rail;
        QString key;
        bool operator==(const Place&) const = default;
    };
    struct Tap {
        QString rail;
        QString key;
        int index{-1};
    };
    [[nodiscard]] std::optional<Place> lastFocused() const { return m_lastFocused; }
    [[nodiscard]] std::optional<Tap> lastTap() const { return m_lastTap; }
    [[nodiscard]] bool disposed() const { return m_disposed; }

private Q_SLOTS:
    void forget(QObject* node);

private:
    using Target = std::function<std::optional<Place>()>;
    [[nodiscard]] std::optional<Place> ownerOf(QObject* object) const;
    [[nodiscard]] bool focusInside(QObject* node) const;
    [[nodiscard]] std::optional<Place> pick(const QString& rail, int index) const;
    [[nodiscard]] std::optional<Place> neighbourOf(const QString& rail) const;
    void seat(Target target, int budget, int waits, bool requestFrame);
    void hold(QPointer<QObject> node, int budget, int steady);
    void restoreStep(Tap tap, int tries, int steady, bool scrolled);
    void focusFallback();

    HubFocusHost* m_host{nullptr};
    QStringList m_railOrder;
    // rail -> ordered (key, node): insertion order matters for which vanished key counts first.
    QHash<QString, std::vector<std::pair<QString, QPointer<QObject>>>> m_nodesByRail;
    QHash<QObject*, Place> m_owners;
    QHash<QString, QStringList> m_keysByRail;
    std::optional<Place> m_lastFocused;
    std::optional<Tap> m_lastTap;
    bool m_disposed{false};
};

} // namespace tarvo::features::favourites
