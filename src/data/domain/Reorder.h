#pragma once

// The reorder moves of the manage screens, over implicitly shared lists. A move that changes
// nothing hands back the very list it was given (it shares its data: `sameList` is true), so a
// screen can tell a no-op from a move without comparing items; a move that changes something
// gives a list of its own.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace tarvo {

// True when `b` is `a` itself, not a list with the same items.
template <typename T>
[[nodiscard]] bool sameList(const QList<T>& a, const QList<T>& b) {
    return a.size() == b.size() && a.constData() == b.constData();
}

// Moves one item among the shown ones; positions count shown items only, and every hidden item
// keeps its index in the whole list.
template <typename T, typename Shown>
[[nodiscard]] QList<T> moveWithinVisible(const QList<T>& items, Shown&& shown, qsizetype from, qsizetype to) {
    QList<qsizetype> places;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (shown(items[i])) places.push_back(i);
    const qsizetype n = places.size();
    if (from < 0 || to < 0 || from >= n || to >= n || from == to) return items;
    QList<T> visible;
    visible.reserve(n);
    for (qsizetype slot : places) visible.push_back(items[slot]);
    visible.move(from, to);
    QList<T> out = items;
    out.detach();
    for (qsizetype k = 0; k < n; ++k) out[places[k]] = visible[k];
    return out;
}

// One item `delta` places on, in a list whose items are all shown; past either end: no move.
template <typename T>
[[nodiscard]] QList<T> moveBy(const QList<T>& items, qsizetype index, qsizetype delta) {
    return moveWithinVisible(
        items, [](const T&) { return true; }, index, index + delta);
}

// The stored items in the order of `keys` (a key's first place counts, keys of no item are passed
// over), then the items whose key is not in it, in their stored order. Always a new list.
template <typename T, typename KeyOf>
[[nodiscard]] QList<T> arrangeByKeys(const QList<T>& stored, const QStringList& keys, KeyOf&& keyOf) {
    QHash<QString, qsizetype> rank;
    rank.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (!rank.contains(keys[i])) rank.insert(keys[i], i);
    QList<std::pair<qsizetype, qsizetype>> known; // (rank, stored index)
    QList<qsizetype> unmatched;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const auto it = rank.constFind(keyOf(stored[i]));
        if (it != rank.constEnd()) known.push_back({*it, i});
        else unmatched.push_back(i);
    }
    std::stable_sort(known.begin(), known.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<T> out;
    out.reserve(stored.size());
    for (const auto& k : known) out.push_back(stored[k.second]);
    for (qsizetype i : unmatched) out.push_back(stored[i]);
    return out;
}

} // namespace tarvo
