/*
 * Remembers playback failures per stream and derives from them which streams lists should leave
 * out. Each change first makes sure the stored records are loaded, then edits a copy of the map,
 * publishes it and writes the whole map back as JSON. The suppressed set is computed from that map
 * and the clock, with a timer for the next cooldown that ends. A record outlives its cooldown, so
 * a stream that fails again after its pause continues its count and gets a longer one.
 */
#include "state/health/StreamHealth.h"

#include "core/Preferences.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "state/prefs/PrefHolders.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

constexpr qint64 kHourMs = 3'600'000;

qint64 numberField(const QJsonObject& o, const QString& name, qint64 fallback) {
    const QJsonValue v = o.value(name);
    if (v.isUndefined()) return fallback;
    // A field that is present but not a number, null included, throws; decodeStreamHealth then
    // gives up the whole load.
    if (!v.isDouble()) throw std::runtime_error("stream health: a number field holds something else");
    return static_cast<qint64>(v.toDouble());
}

qsizetype indexOf(const StreamHealthMap& map, const QString& key) {
    // A linear search is enough here because the notifier caps the map at kStreamHealthMaxRecords.
    for (qsizetype i = 0; i < map.size(); ++i)
        if (map.at(i).first == key) return i;
    return -1;
}

} // namespace

QString streamHealthKey(const QString& id, const std::optional<QString>& playlistId, const QString& kind) {
    return kind + u'|' + playlistId.value_or(QString()) + u'|' + id;
}

QJsonObject StreamHealth::toJson() const { return QJsonObject{{u"f"_s, f}, {u"t"_s, t}, {u"k"_s, k}}; }

StreamHealth StreamHealth::fromJson(const QJsonObject& o) {
    StreamHealth h;
    // The count is taken as stored, without enforcing 1 to 6. cooldownForMs copes with other
    // values (zero counts as one failure), and the next recordFailure clamps it.
    h.f = static_cast<int>(numberField(o, u"f"_s, 1));
    h.t = numberField(o, u"t"_s, 0);
    const QJsonValue kind = o.value(u"k");
    // The kind is read more leniently than the numbers: missing or null becomes "dead", and
    // another type is turned into text instead of throwing.
    h.k = kind.isUndefined() || kind.isNull() ? u"dead"_s : kind.toVariant().toString();
    return h;
}

qint64 cooldownForMs(int fails, const QString& kind) {
    if (kind == u"unsupported"_s) return 30 * 24 * kHourMs;
    if (fails <= 1) return 6 * kHourMs;
    if (fails == 2) return 24 * kHourMs;
    return 72 * kHourMs;
}

std::optional<StreamHealthMap> decodeStreamHealth(const QString& stored, qint64 nowMs) {
    if (stored.isEmpty()) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    if (!doc.isObject()) return std::nullopt;
    StreamHealthMap out;
    try {
        const QJsonObject root = doc.object();
        // QJsonObject iterates in key order, so a map read back is ordered by key and no longer by
        // insertion.
        for (auto it = root.begin(); it != root.end(); ++it) {
            // An entry that is not an object is skipped alone, unlike one with a malformed number,
            // which abandons the load.
            if (!it.value().isObject()) continue;
            StreamHealth record = StreamHealth::fromJson(it.value().toObject());
            if (nowMs - record.t >= kStreamHealthMaxAgeMs) continue;
            // A stamp ahead of this clock (a clock set back, another device's time) would keep the
            // stream out for longer than its cooldown: it counts from now instead.
            record.t = std::min(record.t, nowMs);
            out.append({it.key(), record});
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return out;
}

StreamHealthNotifier::StreamHealthNotifier(Preferences* prefs, QObject* parent) : Notifier(parent), m_prefs(prefs) {}

// Does not trigger the load: before it has run, a stored record is reported as none.
std::optional<StreamHealth> StreamHealthNotifier::recordOf(const QString& key) const {
    const qsizetype i = indexOf(m_state, key);
    if (i < 0) return std::nullopt;
    return m_state.at(i).second;
}

void StreamHealthNotifier::recordFailure(const QString& key, const QString& kind) {
    if (key.isEmpty()) return;
    // A change before the stored memory was read would be written over it: read it first.
    load();
    StreamHealthMap next = m_state;
    const qsizetype i = indexOf(next, key);
    const int previous = i < 0 ? 0 : next.at(i).second.f;
    // The count rises by one up to the maximum, so 2 becomes 3 and 6 stays 6. The time and the
    // kind are those of the latest failure, and that kind alone decides which cooldown rule
    // applies.
    const StreamHealth record{
        .f = std::clamp(previous + 1, 1, kStreamHealthMaxFails), .t = Clock::instance().nowMs(), .k = kind};
    if (i < 0) next.append({key, record});
    else next[i].second = record;
    if (next.size() > kStreamHealthMaxRecords) {
        // Oldest failures go first: with 1,001 records one is erased. The stable sort keeps a
        // newly appended record behind others with the same stamp, so it is not the one dropped in
        // a tie.
        std::stable_sort(next.begin(), next.end(),
                         [](const auto& a, const auto& b) { return a.second.t < b.second.t; });
        next.erase(next.begin(), next.begin() + (next.size() - kStreamHealthMaxRecords));
    }
    replace(std::move(next));
}

void StreamHealthNotifier::recordSuccess(const QString& key) {
    // Without this load a stored failure would not be found here and would come back when the
    // records are read later.
    load();
    const qsizetype i = indexOf(m_state, key);
    if (key.isEmpty() || i < 0) return;
    StreamHealthMap next = m_state;
    // The whole record goes, not just one failure: the next failure of this stream starts again at
    // 1.
    next.removeAt(i);
    replace(std::move(next));
}

void StreamHealthNotifier::clear() {
    // The stored records have to be in memory first; otherwise the map looks empty, the function
    // returns and they survive the clearing.
    load();
    if (m_state.isEmpty()) return;
    replace({});
}

void StreamHealthNotifier::load() {
    if (m_loaded) return;
    // Set before reading, so a listener that calls back in during the load returns at once, and a
    // missing or unreadable entry is not tried again. The memory then starts empty, and the next
    // change writes over that entry.
    m_loaded = true;
    if (!m_prefs) return;
    std::optional<StreamHealthMap> stored;
    try {
        const auto value = m_prefs->value(kStreamHealthPrefKey);
        if (!value || !value->isString()) return;
        stored = decodeStreamHealth(value->toString(), Clock::instance().nowMs());
    } catch (...) {
        log::caught(u"stream health load");
        return;
    }
    if (!stored) return;
    // What the player recorded before the load came is newer than what was stored.
    StreamHealthMap merged = *stored;
    for (const auto& [key, record] : m_state) {
        const qsizetype i = indexOf(merged, key);
        if (i < 0) merged.append({key, record});
        else merged[i].second = record;
    }
    while (merged.size() > kStreamHealthMaxRecords) {
        std::stable_sort(merged.begin(), merged.end(),
                         [](const auto& a, const auto& b) { return a.second.t < b.second.t; });
        merged.erase(merged.begin(), merged.begin() + (merged.size() - kStreamHealthMaxRecords));
    }
    if (merged == m_state) return;
    m_state = std::move(merged);
    // Loading announces the records but does not write them back; those dropped for their age
    // leave the preferences with the next change.
    Q_EMIT stateChanged();
}

void StreamHealthNotifier::replace(StreamHealthMap next) {
    m_state = std::move(next);
    // Listeners see the new map before it is stored. A failed write is only logged, so the change
    // still holds for this run.
    Q_EMIT stateChanged();
    persist();
}

void StreamHealthNotifier::persist() const {
    if (!m_prefs) return;
    try {
        QJsonObject root;
        for (const auto& [key, record] : m_state) root.insert(key, record.toJson());
        m_prefs->setValue(kStreamHealthPrefKey, QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)));
    } catch (...) {
        log::caught(u"stream health store");
    }
}

QSet<QString> suppressedKeysOf(const StreamHealthMap& map, qint64 nowMs) {
    QSet<QString> out;
    for (const auto& [key, record] : map) {
        const qint64 age = nowMs - record.t;
        // A negative age arises when the clock is set back while records are held; the stream
        // stays suppressed. At exactly 6 h after a first failure the age is no longer below the
        // cooldown and the key is released, which agrees with the strict comparison in
        // nextCooldownEnd.
        if (age < 0 || age < cooldownForMs(record.f, record.k)) out.insert(key);
    }
    return out;
}

std::optional<qint64> nextCooldownEnd(const StreamHealthMap& map, qint64 nowMs) {
    std::optional<qint64> earliest;
    for (const auto& [key, record] : map) {
        const qint64 end = record.t + cooldownForMs(record.f, record.k);
        if (end > nowMs && (!earliest || end < *earliest)) earliest = end;
    }
    return earliest;
}

} // namespace tarvo::state

namespace tarvo::state {

const NotifierProvider<StreamHealthNotifier> streamHealthProvider{
    "streamHealthProvider", [](Ref& ref) {
        // The cell takes ownership on return. If the notifier is destroyed before the queued load
        // runs, Qt discards the call.
        auto notifier = std::make_unique<StreamHealthNotifier>(ref.read(preferencesProvider));
        // Read on the next turn of the event loop, so that the reader that made the cell is not
        // held by the parse.
        QMetaObject::invokeMethod(notifier.get(), &StreamHealthNotifier::load, Qt::QueuedConnection);
        return notifier;
    }};

const Provider<QSet<QString>> suppressedStreamIdsProvider{
    "suppressedStreamIdsProvider", [](Ref& ref) -> QSet<QString> {
        const StreamHealthMap& map = ref.watch(streamHealthProvider).state();
        if (map.isEmpty()) return {};
        const qint64 now = Clock::instance().nowMs();
        QSet<QString> out = suppressedKeysOf(map, now);
        // With cooldowns ending in 2 h and 20 h the timer is set for 2 h; the rebuild then
        // releases the first key and sets a new timer for the remaining 18 h. Without a running
        // cooldown no timer is needed.
        if (const auto end = nextCooldownEnd(map, now)) {
            // One timer for the next expiry, gone with this build.
            QPointer<Container> container(&ref.container());
            // The callback holds a guarded pointer, since the container may be gone when the timer
            // fires.
            const Clock::TimerId timer = Clock::instance().callLater(*end - now, nullptr, [container] {
                if (container) container->invalidate(suppressedStreamIdsProvider);
            });
            ref.onDispose([timer] { Clock::instance().cancel(timer); });
        }
        return out;
    }};

} // namespace tarvo::state
