/*
 * Keeps one in-memory record of whether local edits await the sync and which items the user
 * removed since the last pass. Edits arrive through mark or markUser, which raise the flag and
 * call the listener, unless remote state is being applied. Removals are stored as text keys built
 * by the key functions, so recording and lookup must build them from the same parts. Nothing here
 * locks, and passEnded forgets the removals but leaves the flag alone.
 */
#include "data/database/SyncSignal.h"

#include <QHash>
#include <QStringList>

#include <list>

namespace tarvo {

namespace {

struct State {
    bool dirty{false};
    bool applying{false};
    bool deferredUserMark{false};
    std::function<void()> onMark;
    // Insertion order with O(1) membership: the oldest key is dropped first.
    std::list<QString> removedOrder;
    QHash<QString, std::list<QString>::iterator> removed;
};

State& state() {
    static State s;
    return s;
}

QString joinKey(std::initializer_list<QString> parts) {
    QStringList list(parts);
    return list.join(QLatin1Char('|'));
}

} // namespace

void SyncSignal::mark() {
    State& s = state();
    if (s.applying) return;
    s.dirty = true;
    // Runs on every effective mark, even when the flag was already set.
    if (s.onMark) s.onMark();
}

void SyncSignal::markUser() {
    State& s = state();
    if (s.applying) {
        s.deferredUserMark = true;
        return;
    }
    mark();
}

bool SyncSignal::dirty() { return state().dirty; }
void SyncSignal::clearDirty() { state().dirty = false; }
bool SyncSignal::applying() { return state().applying; }

void SyncSignal::setApplying(bool applying) {
    State& s = state();
    s.applying = applying;
    // Both flags are reset before mark(): with applying still true it would return early and the
    // user's edit would be lost.
    if (!applying && s.deferredUserMark) {
        s.deferredUserMark = false;
        mark();
    }
}

void SyncSignal::setOnMark(std::function<void()> listener) { state().onMark = std::move(listener); }

void SyncSignal::userRemoving(const QString& key) {
    State& s = state();
    // A repeated key keeps its original age and does not move to the back.
    if (s.removed.contains(key)) return;
    s.removedOrder.push_back(key);
    s.removed.insert(key, std::prev(s.removedOrder.end()));
    while (s.removed.size() > kMaxRemoved) {
        // With 500 keys held, a 501st evicts the oldest. The hash entry goes first because its key
        // is read from the list node that pop_front destroys.
        s.removed.remove(s.removedOrder.front());
        s.removedOrder.pop_front();
    }
}

bool SyncSignal::isUserRemoved(const QString& key) { return state().removed.contains(key); }

QSet<QString> SyncSignal::removedKeys() {
    const State& s = state();
    return QSet<QString>(s.removedOrder.begin(), s.removedOrder.end());
}

void SyncSignal::passEnded() {
    State& s = state();
    s.removed.clear();
    s.removedOrder.clear();
}

QString SyncSignal::favouriteKey(const QString& profileId, const QString& contentType, const QString& contentId,
                                 const QString& playlistId) {
    return joinKey({QStringLiteral("fav"), profileId, contentType, contentId, playlistId});
}

QString SyncSignal::groupKey(const QString& profileId, const QString& contentType, const QString& name) {
    // " News " and "news" give the same key.
    return joinKey({QStringLiteral("group"), profileId, contentType, name.trimmed().toLower()});
}

QString SyncSignal::memberKey(const QString& groupId, const QString& contentId, const QString& playlistId) {
    return joinKey({QStringLiteral("member"), groupId, contentId, playlistId});
}

QString SyncSignal::hiddenKey(const QString& contentType, const QString& contentId, const QString& playlistId) {
    return joinKey({QStringLiteral("hidden"), contentType, contentId, playlistId});
}

// Drops the listener too, so setOnMark must be called again.
void SyncSignal::resetForTests() { state() = State{}; }

} // namespace tarvo
