/*
 * Ties card items to places, each a rail and a key, in two tables that must agree: m_nodesByRail
 * leads from a place to its item, and m_owners leads from an item back to its place. attach and
 * forget maintain them, sync prunes them against the keys a list now shows, and focus reports are
 * translated into a place through m_owners. Repairs do not loop in place: seat, hold and
 * restoreStep each queue one step through the host, and that step queues the next with its
 * counters as arguments. Without a host nothing is queued, so setHost has to come before a repair.
 */
#include "features/favourites/hub/HubFocusMemory.h"

#include <QSet>

#include <algorithm>

namespace tarvo::features::favourites {

HubFocusMemory::HubFocusMemory(QObject* parent) : QObject(parent) {}

HubFocusMemory::~HubFocusMemory() = default;

void HubFocusMemory::attach(const QString& rail, const QString& key, QObject* node) {
    if (m_disposed || !node) return;
    auto& nodes = m_nodesByRail[rail];
    auto it = std::find_if(nodes.begin(), nodes.end(), [&](const auto& entry) { return entry.first == key; });
    if (it != nodes.end()) {
        // Attaching the same item to the same place again changes nothing, so cards may repeat the
        // call.
        if (it->second == node) return;
        // The replaced item loses its owner entry, so when it is destroyed later forget returns
        // early and cannot clear the slot that now belongs to the new item.
        if (it->second) m_owners.remove(it->second.data());
        it->second = node;
    } else {
        nodes.emplace_back(key, node);
    }
    if (const auto old = m_owners.constFind(node); old != m_owners.cend() && !(*old == Place{rail, key})) {
        // A reused card now shows another item: it leaves its old place.
        auto& oldNodes = m_nodesByRail[old->rail];
        // Only the item is cleared. The entry keeps its key and its position, so a later attach
        // for that key fills the same slot again.
        for (auto& entry : oldNodes)
            if (entry.first == old->key && entry.second == node) entry.second = nullptr;
    }
    m_owners.insert(node, {rail, key});
    // An item can be attached many times under changing keys; the unique connection keeps forget
    // from running once per attach.
    connect(node, &QObject::destroyed, this, &HubFocusMemory::forget, Qt::UniqueConnection);
}

// The item is already being destroyed here, so its address serves only as a lookup key and must
// not be dereferenced.
void HubFocusMemory::forget(QObject* node) {
    if (!m_owners.contains(node)) return;
    const auto owner = m_owners.take(node);
    auto it = m_nodesByRail.find(owner.rail);
    if (it == m_nodesByRail.end()) return;
    for (auto& entry : *it)
        if (entry.first == owner.key) entry.second = nullptr;
}

QObject* HubFocusMemory::nodeOf(const QString& rail, const QString& key) const {
    const auto it = m_nodesByRail.constFind(rail);
    if (it == m_nodesByRail.cend()) return nullptr;
    for (const auto& entry : *it)
        if (entry.first == key) return entry.second.data();
    return nullptr;
}

// Walks from the object up through its parents, so focus on a control inside a card counts as
// focus on that card. Without a host the walk does not start, and even a card itself yields
// nothing.
std::optional<HubFocusMemory::Place> HubFocusMemory::ownerOf(QObject* object) const {
    for (QObject* at = object; at && m_host; at = m_host->parentOf(at)) {
        if (const auto it = m_owners.constFind(at); it != m_owners.cend()) return *it;
    }
    return std::nullopt;
}

bool HubFocusMemory::isOurs(QObject* object) const { return object && m_owners.contains(object); }

bool HubFocusMemory::focusInside(QObject* node) const {
    if (!m_host || !node) return false;
    for (QObject* at = m_host->primaryFocus(); at; at = m_host->parentOf(at))
        if (at == node) return true;
    return false;
}

// A focus outside the cards, or no focus, clears the remembered place only while the page is in
// front.
void HubFocusMemory::onPrimaryFocus(QObject* focus) {
    if (m_disposed || !m_host) return;
    if (const auto owner = ownerOf(focus)) {
        m_lastFocused = owner;
        return;
    }
    // Focus that moves into a page or sheet over the hub leaves the memory as it was.
    if (m_host->isFront()) m_lastFocused.reset();
}

// Drops the entries whose keys are gone and, if one of them had the focus, sends the focus to
// whatever now stands at the same index. With keys a, b, c and b vanishing, the index is 1 and the
// new list a, c gives c.
void HubFocusMemory::sync(const QString& rail, const QStringList& keys) {
    if (m_disposed) return;
    const QStringList previous = m_keysByRail.value(rail);
    // Stored before the early returns, because pick, rememberTap and restoreStep read these keys
    // even when the rail has no attached card.
    m_keysByRail.insert(rail, keys);
    auto it = m_nodesByRail.find(rail);
    if (it == m_nodesByRail.end() || it->empty()) return;
    const QSet<QString> kept(keys.cbegin(), keys.cend());
    std::optional<QString> vanishedFocus;
    bool heldItself = false;
    QObject* primary = m_host ? m_host->primaryFocus() : nullptr;
    std::vector<std::pair<QString, QPointer<QObject>>> remaining;
    for (auto& entry : *it) {
        if (kept.contains(entry.first)) {
            remaining.push_back(entry);
            continue;
        }
        QObject* node = entry.second.data();
        if (node) m_owners.remove(node);
        // The first vanished key that had the focus decides. The loop still runs on, since later
        // entries must be kept or lose their owners too.
        if (vanishedFocus) continue;
        const bool itself = node && primary == node;
        // The remembered place counts as well: the focus may have left the card already, or a page
        // may cover the hub.
        const bool inFocus = itself || (node && focusInside(node)) || m_lastFocused == Place{rail, entry.first};
        if (inFocus) {
            vanishedFocus = entry.first;
            heldItself = itself || (node && focusInside(node));
        }
    }
    *it = std::move(remaining);
    if (!vanishedFocus) return;
    m_lastFocused.reset();
    // A key that the previous list did not contain gives -1, which becomes the first position.
    const int index = std::max(0, int(previous.indexOf(*vanishedFocus)));
    // Only a real focus on the card or inside it is moved at once. A merely remembered one, a
    // covered page or a refused focus goes through reseat, which waits for frames.
    if (heldItself && m_host && m_host->isFront()) {
        QObject* target = nullptr;
        if (const auto place = pick(rail, index)) target = nodeOf(place->rail, place->key);
        if (!target) target = m_host->fallback();
        if (target && m_host->focusNode(target)) {
            hold(target, kHoldFrames, 0);
            return;
        }
    }
    reseat(rail, index);
}

std::optional<HubFocusMemory::Place> HubFocusMemory::pick(const QString& rail, int index) const {
    const QStringList keys = keysOf(rail);
    if (keys.isEmpty()) return neighbourOf(rail);
    // An index past the end lands on the last card: index 5 in a rail of three keys gives position
    // 2.
    return Place{rail, keys.at(std::clamp(index, 0, int(keys.size()) - 1))};
}

// Looks through the later rails first, then the earlier ones from the nearest back. With rails A,
// B, C, D and B empty, the order is C, D, A. A rail missing from the order has no neighbour.
std::optional<HubFocusMemory::Place> HubFocusMemory::neighbourOf(const QString& rail) const {
    const int at = int(m_railOrder.indexOf(rail));
    if (at < 0) return std::nullopt;
    for (int i = at + 1; i < m_railOrder.size(); ++i)
        if (const QStringList keys = keysOf(m_railOrder.at(i)); !keys.isEmpty())
            return Place{m_railOrder.at(i), keys.first()};
    for (int i = at - 1; i >= 0; --i)
        if (const QStringList keys = keysOf(m_railOrder.at(i)); !keys.isEmpty())
            return Place{m_railOrder.at(i), keys.first()};
    return std::nullopt;
}

void HubFocusMemory::reseat(const QString& rail, int index) {
    if (m_disposed) return;
    // The place is picked anew on each attempt, so keys that change between frames are taken into
    // account.
    seat([this, rail, index] { return pick(rail, index); }, kSeatRetries, 0, true);
}

// Tries to focus the target once per frame. budget counts retries while the page is in front, so
// 12 allows 13 attempts before the fallback; waits counts frames spent covered, and when those run
// out the repair ends without moving the focus.
void HubFocusMemory::seat(Target target, int budget, int waits, bool requestFrame) {
    if (!m_host) return;
    // The queued step can outlive this object, so it checks a guarded pointer before touching a
    // member.
    QPointer<HubFocusMemory> self(this);
    m_host->afterFrame(
        [self, target = std::move(target), budget, waits] {
            if (!self || self->m_disposed || !self->m_host) return;
            HubFocusHost& host = *self->m_host;
            if (!host.isFront()) {
                // Waiting for the page to come back costs no frames of its own.
                if (waits < kFrontWaitFrames) self->seat(target, budget, waits + 1, false);
                return;
            }
            const std::optional<Place> place = target();
            QObject* node = place ? self->nodeOf(place->rail, place->key) : nullptr;
            if (node && host.focusNode(node)) {
                self->hold(node, kHoldFrames, 0);
                return;
            }
            // A card that is not built or attached yet gets a few more frames.
            if (place && budget > 0) {
                self->seat(target, budget - 1, waits, true);
                return;
            }
            self->focusFallback();
        },
        requestFrame);
}

void HubFocusMemory::focusFallback() {
    if (!m_host) return;
    if (QObject* node = m_host->fallback()) m_host->focusNode(node);
}

// Watches a card just focused and takes the focus back if it slips to nothing, to a scope or to
// another card. Undisturbed, the steps see steady at 0, 1 and 2 and the fourth stops at 3; each
// slip restarts that count, while budget bounds the whole.
void HubFocusMemory::hold(QPointer<QObject> node, int budget, int steady) {
    if (!m_host) return;
    QPointer<HubFocusMemory> self(this);
    m_host->afterFrame(
        [self, node, budget, steady] {
            if (!self || self->m_disposed || !self->m_host) return;
            if (budget <= 0 || steady >= kHoldSteady) return;
            HubFocusHost& host = *self->m_host;
            if (!host.isFront() || !node || !host.inTree(node)) return;
            QObject* primary = host.primaryFocus();
            if (primary == node.data()) {
                self->hold(node, budget - 1, steady + 1);
                return;
            }
            // The user, or another part of the page, took the focus somewhere real: leave it.
            if (primary && !host.isScope(primary) && !self->isOurs(primary)) return;
            host.focusNode(node);
            self->hold(node, budget - 1, 0);
        },
        true);
}

void HubFocusMemory::rememberTap(const QString& rail, const QString& key) {
    // The index is kept for the case that the card is gone on return; it is -1 when the rail does
    // not list the key.
    m_lastTap = Tap{rail, key, int(keysOf(rail).indexOf(key))};
}

void HubFocusMemory::forgetTap(const QString& rail, const QString& key) {
    if (m_lastTap && m_lastTap->rail == rail && m_lastTap->key == key) m_lastTap.reset();
}

void HubFocusMemory::restore() {
    const std::optional<Tap> tap = m_lastTap;
    // Cleared before the steps start, so a second restore without a new tap does nothing.
    m_lastTap.reset();
    if (!tap || m_disposed) return;
    restoreStep(*tap, kRestoreFrames, 0, false);
}

void HubFocusMemory::restoreStep(Tap tap, int tries, int steady, bool scrolled) {
    if (!m_host) return;
    QPointer<HubFocusMemory> self(this);
    m_host->afterFrame(
        [self, tap, tries, steady, scrolled] {
            if (!self || self->m_disposed || !self->m_host) return;
            HubFocusHost& host = *self->m_host;
            if (!self->keysOf(tap.rail).contains(tap.key)) {
                // The opened card left its list in the meantime, so the focus goes to the card now
                // at its old index.
                self->reseat(tap.rail, std::max(0, tap.index));
                return;
            }
            QObject* node = self->nodeOf(tap.rail, tap.key);
            if (!node || !host.inTree(node)) {
                if (tries >= 1) self->restoreStep(tap, tries - 1, 0, scrolled);
                return;
            }
            if (host.primaryFocus() == node) {
                // The scrolled flag travels with the steps, so the card is scrolled into view once
                // and not on each steady frame.
                if (!scrolled) host.reveal(node);
                if (steady > 2 || tries < 1) return;
                self->restoreStep(tap, tries - 1, steady + 1, true);
                return;
            }
            // The result is not used here; the next step checks who holds the focus and starts
            // counting steady frames only then.
            host.focusNode(node);
            if (tries >= 1) self->restoreStep(tap, tries - 1, 0, scrolled);
        },
        true);
}

void HubFocusMemory::dispose() {
    if (m_disposed) return;
    // The flag is never reset. Steps still queued at the host see it and return, and later attach
    // and sync calls are ignored.
    m_disposed = true;
    // The cards are the views' items: the memory only lets go of them.
    for (auto it = m_owners.cbegin(); it != m_owners.cend(); ++it)
        disconnect(it.key(), &QObject::destroyed, this, &HubFocusMemory::forget);
    m_nodesByRail.clear();
    m_owners.clear();
    m_keysByRail.clear();
    m_lastFocused.reset();
    m_lastTap.reset();
}

} // namespace tarvo::features::favourites
