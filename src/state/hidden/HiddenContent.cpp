/*
 * Keeps the lists of hidden ids in the preferences, some per playlist and some shared, and answers
 * which ids a given playlist hides. An edit tells the sync sink, if there is one, and then goes
 * through store(), which publishes the list, writes it and bumps a shared revision. The
 * by-playlist snapshot rebuilds on that revision and reads the preferences afresh, so the write
 * has to come before the bump. Rewrites made elsewhere arrive through the preferences' change
 * signal and also bump the revision.
 */
#include "state/hidden/HiddenContent.h"

#include "core/utils/Log.h"
#include "data/database/SyncSignal.h"

#include <QJsonArray>

namespace tarvo::state {

namespace {

// None means missing or not an array, which differs from an empty list: a stored empty list is a
// set of its own and blocks inheritance and defaults. Non-strings and repeats are dropped and the
// order is kept, so ["a", 3, "a", "b"] gives a, b.
std::optional<QStringList> storedList(const Preferences& prefs, const QString& key) {
    const auto v = prefs.value(key);
    if (!v || !v->isArray()) return std::nullopt;
    QStringList out;
    for (const auto& item : v->toArray())
        if (item.isString() && !out.contains(item.toString())) out << item.toString();
    return out;
}

QSet<QString> toSet(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

} // namespace

int HiddenRevisionNotifier::bump() {
    // The number is raised before the signal, so listeners read the new one; the caller gets the
    // old one.
    const int before = m_state++;
    Q_EMIT stateChanged();
    return before;
}

// The starting list is the stored one, even if empty, else a non-empty legacy list, which is
// copied under the own key, else the defaults. Defaults are not written until the first edit: with
// "shared_with_me" and "shorts" hidden by default, showing "shorts" stores just "shared_with_me",
// and from then on the defaults no longer apply. The preferences are held by reference and must
// outlive the notifier.
HiddenSetNotifier::HiddenSetNotifier(Preferences& prefs, HiddenSyncSink* sync, HiddenRevisionNotifier& revision,
                                     QString key, QString legacyKey, QStringList defaults)
    : m_prefs(prefs), m_sync(sync), m_revision(&revision), m_key(std::move(key)), m_state(std::move(defaults)) {
    // The store answers from memory, so the set is loaded before anyone can edit it: an edit can
    // never be overwritten by a load that finishes after it.
    if (auto own = storedList(m_prefs, m_key)) {
        m_state = *own;
    } else if (!legacyKey.isEmpty() && legacyKey != m_key) {
        // The legacy entry stays, so every playlist without a set of its own inherits it once.
        if (auto legacy = storedList(m_prefs, legacyKey); legacy && !legacy->isEmpty()) store(*legacy);
    }
    // A set rewritten outside this notifier (the one-time move of a playlist's category ids to new
    // ones, a restore) is taken up at once: the next edit would otherwise write the old set back.
    QObject::connect(&m_prefs, &Preferences::valueChanged, this, [this](const QString& key) {
        if (key != m_key) return;
        // An entry that was removed or is no longer an array counts as an empty list here; the
        // defaults do not return.
        const QStringList now = storedList(m_prefs, m_key).value_or(QStringList{});
        // This also stops the echo of the notifier's own writes: store() sets m_state before
        // writing, so the lists are equal and the revision is not bumped twice.
        if (now == m_state) return;
        m_state = now;
        Q_EMIT stateChanged();
        if (m_revision) m_revision->bump();
    });
}

void HiddenSetNotifier::store(QStringList next) {
    m_state = std::move(next);
    Q_EMIT stateChanged();
    // Must precede the bump: readers woken by the revision read the list from the preferences, not
    // from this notifier.
    m_prefs.setValue(m_key, QJsonArray::fromStringList(m_state));
    if (m_revision) m_revision->bump();
    // Reached by edits and by the copying of a legacy list, but not by rewrites picked up through
    // valueChanged, which do not pass through store().
    SyncSignal::markUser();
}

void HiddenSetNotifier::hide(const QString& id) {
    if (m_state.contains(id)) return;
    QStringList next = m_state;
    next << id;
    if (m_sync) m_sync->stamp(m_key, {id}, std::nullopt);
    store(std::move(next));
}

void HiddenSetNotifier::hideAll(const QStringList& ids) {
    QStringList next = m_state;
    // A set beside the list: a bulk hide of thousands of channels stays linear.
    QSet<QString> seen(m_state.begin(), m_state.end());
    for (const auto& id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            next << id;
        }
    // The copy can only grow, so an equal size means every id was already hidden; nothing is
    // stamped, written or announced.
    if (next.size() == m_state.size()) return;
    if (m_sync) m_sync->stamp(m_key, ids, std::nullopt);
    store(std::move(next));
}

// Reports the removal to SyncSignal as a side effect, even when it then returns none. The result
// tells the caller only whether a deletion can be queued for the service.
std::optional<HiddenEntryIdentity> HiddenSetNotifier::recordRemoval(const QString& id) {
    const auto entry = hiddenEntryIdentity(id, m_key);
    if (!entry) return std::nullopt;
    SyncSignal::userRemoving(SyncSignal::hiddenKey(entry->contentType, entry->contentId, entry->playlistId));
    // The service matches a removal by its playlist: one from an unscoped list cannot travel.
    if (entry->playlistId.isEmpty() || entry->contentId.isEmpty()) return std::nullopt;
    return entry;
}

void HiddenSetNotifier::show(const QString& id) {
    if (!m_state.contains(id)) return;
    QStringList next = m_state;
    next.removeAll(id);
    // recordRemoval runs before m_sync is tested, so the removal is signalled even without a sink;
    // only the queued deletion needs one.
    if (const auto entry = recordRemoval(id); entry && m_sync)
        m_sync->queuePendingDeletion(entry->contentId, entry->contentType, QStringLiteral("hidden"), entry->playlistId);
    // Hiding stamps the ids that were added, while showing passes the complete list that remains.
    if (m_sync) m_sync->stamp(m_key, {}, next);
    store(std::move(next));
}

void HiddenSetNotifier::clear() {
    if (m_state.isEmpty()) return;
    // Every id shown again is a removal the other devices must hear of; otherwise the next pull
    // hides them all here once more.
    QList<HiddenEntryIdentity> removals;
    for (const QString& id : m_state)
        if (auto entry = recordRemoval(id)) removals.append(std::move(*entry));
    // The deletions are handed over in one batch, leaving out the ids for which recordRemoval gave
    // no identity.
    if (m_sync && !removals.isEmpty()) m_sync->queueHiddenDeletions(removals);
    if (m_sync) m_sync->stamp(m_key, {}, QStringList{});
    // Writes an empty list instead of removing the entry. With the entry gone, the next start
    // would inherit the legacy list or take the defaults again.
    store({});
}

std::unique_ptr<HiddenSetNotifier> makeScopedHiddenSet(Ref& ref, const QString& baseKey,
                                                       const std::optional<QString>& playlistId) {
    const QString key = hiddenSetKey(baseKey, playlistId.value_or(QString()));
    log::line(u"HIDDENREAD", QStringLiteral("key=") + key);
    // The unscoped base key doubles as the legacy key, so a playlist without a set of its own
    // starts from the shared list.
    return std::make_unique<HiddenSetNotifier>(*ref.read(preferencesProvider), ref.read(hiddenSyncProvider),
                                               ref.read(hiddenRevisionProvider), key, baseKey);
}

// A playlist's own set replaces the unscoped one and is not merged with it: with {a} unscoped and
// {b} for p1, p1 hides only b, and an empty own set hides nothing. The returned reference lives no
// longer than this object.
const QSet<QString>& HiddenByPlaylist::forPlaylist(const QString& playlistId) const {
    if (!playlistId.isEmpty()) {
        if (auto it = byPlaylist.find(playlistId); it != byPlaylist.end()) return it->second;
    }
    return unscoped;
}

bool HiddenByPlaylist::hides(const QString& playlistId, const QString& id) const {
    return !id.isEmpty() && forPlaylist(playlistId).contains(id);
}

int HiddenByPlaylist::totalIds() const {
    int n = static_cast<int>(unscoped.size());
    // An id hidden in two playlists counts twice.
    for (const auto& [_, ids] : byPlaylist) n += static_cast<int>(ids.size());
    return n;
}

HiddenByPlaylist readHiddenByPlaylist(const Preferences& prefs, const QString& baseKey) {
    HiddenByPlaylist out;
    // With the separator in the prefix, another base key that merely starts with the same text
    // does not match.
    const QString prefix = baseKey + kHiddenScopeSeparator;
    for (const auto& key : prefs.keys()) {
        if (!key.startsWith(prefix)) continue;
        const QString playlistId = key.mid(prefix.size());
        // An empty id would be unreachable in the map, since forPlaylist sends empty ids to the
        // unscoped set.
        if (playlistId.isEmpty()) continue;
        // A corrupt entry is skipped alone; the other playlists are still read.
        if (auto list = storedList(prefs, key)) out.byPlaylist.emplace(playlistId, toSet(*list));
    }
    if (auto bare = storedList(prefs, baseKey)) out.unscoped = toSet(*bare);
    log::line(u"HIDDENALL", baseKey + QStringLiteral(" playlists=") + QString::number(out.playlistCount()) +
                                QStringLiteral(" ids=") + QString::number(out.totalIds()));
    return out;
}

} // namespace tarvo::state

namespace tarvo::state {

// Null by default, so the notifiers test the sink before each use and edits then stay on this
// device.
const Provider<HiddenSyncSink*> hiddenSyncProvider{"hiddenSyncProvider",
                                                   [](Ref&) -> HiddenSyncSink* { return nullptr; }};

const NotifierProvider<HiddenRevisionNotifier> hiddenRevisionProvider{
    "hiddenRevisionProvider", [](Ref&) { return std::make_unique<HiddenRevisionNotifier>(); }};

const NotifierProvider<HiddenSetNotifier> hiddenLiveCategoriesProvider{
    "hiddenLiveCategoriesProvider", [](Ref& ref) {
        // Selects just the playlist id. When it changes, the cell builds a new notifier on that
        // playlist's key.
        return makeScopedHiddenSet(ref, kHiddenLiveCategories, ref.select(activePlaylistProvider, [](const auto& a) {
            return activePlaylistId(a);
        }));
    }};

const NotifierProvider<HiddenSetNotifier> hiddenChannelsProvider{
    "hiddenChannelsProvider", [](Ref& ref) {
        return makeScopedHiddenSet(ref, kHiddenChannels, ref.select(activePlaylistProvider, [](const auto& a) {
            return activePlaylistId(a);
        }));
    }};

const NotifierProvider<HiddenSetNotifier> hiddenVodCategoriesProvider{
    "hiddenVodCategoriesProvider",
    [](Ref& ref) { return makeScopedHiddenSet(ref, kHiddenVodCategories, ref.watch(vodPlaylistIdProvider)); }};

const NotifierProvider<HiddenSetNotifier> hiddenSeriesCategoriesProvider{
    "hiddenSeriesCategoriesProvider",
    [](Ref& ref) { return makeScopedHiddenSet(ref, kHiddenSeriesCategories, ref.watch(vodPlaylistIdProvider)); }};

const NotifierProvider<HiddenSetNotifier> hiddenDiscoverProvider{
    "hiddenDiscoverProvider", [](Ref& ref) {
        // One list for every playlist: the key is not scoped, and the empty legacy key switches
        // inheritance off.
        return std::make_unique<HiddenSetNotifier>(*ref.read(preferencesProvider), ref.read(hiddenSyncProvider),
                                                   ref.read(hiddenRevisionProvider), kHiddenDiscover, QString());
    }};

const NotifierProvider<HiddenSetNotifier> hiddenHomeBeltsProvider{
    "hiddenHomeBeltsProvider", [](Ref& ref) {
        return std::make_unique<HiddenSetNotifier>(
            *ref.read(preferencesProvider), ref.read(hiddenSyncProvider), ref.read(hiddenRevisionProvider),
            kHiddenHomeBelts, QString(), QStringList{QStringLiteral("shared_with_me"), QStringLiteral("shorts")});
    }};

const Family<QString, Provider<HiddenByPlaylist>> hiddenByPlaylistProvider{
    "hiddenByPlaylistProvider", [](const QString& baseKey) {
        return [baseKey](Ref& ref) {
            (void)ref.watch(hiddenRevisionProvider);
            // The preferences are read without being watched; the revision watched above is what
            // makes this snapshot follow edits, whichever list they were made in.
            return readHiddenByPlaylist(*ref.read(preferencesProvider), baseKey);
        };
    }};

} // namespace tarvo::state
