#pragma once

// The user's hidden sets (live categories, channels, film and series categories of a playlist,
// rows of the discover view, belts of Home): a notifier cell per kind for the playlist in view,
// a family cell reading one kind for every playlist at once, and the process-wide revision that
// tells readers to recompute.

#include "state/app/AppCells.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenKeys.h"
#include "state/prefs/PrefHolders.h"
#include "state/scope/Scopes.h"

#include <QSet>
#include <QStringList>

#include <map>

namespace tarvo::state {

// The cross-device sync's side of hiding and showing (the account service implements it).
class HiddenSyncSink {
public:
    virtual ~HiddenSyncSink() = default;
    // Marks the ids as changed now under `key`; with keepOnly, forgets marks of ids not in it.
    virtual void stamp(const QString& key, const QStringList& ids, const std::optional<QStringList>& keepOnly) = 0;
    // Queues the removal of a hidden entry on the service.
    virtual void queuePendingDeletion(const QString& contentId, const QString& contentType, const QString& kind,
                                      const QString& playlistId) = 0;
    // The removals of many hidden entries at once ("hidden" tombstones), stored in one write.
    virtual void queueHiddenDeletions(const QList<HiddenEntryIdentity>& entries) {
        for (const HiddenEntryIdentity& e : entries)
            queuePendingDeletion(e.contentId, e.contentType, QStringLiteral("hidden"), e.playlistId);
    }
};

// Null until the account service is wired in: hiding then leaves no sync marks.
extern const Provider<HiddenSyncSink*> hiddenSyncProvider;

// Counts the changes of the stored hidden sets in this container (each store, and a sync that
// wrote the sets itself); readers of the stored sets watch it.
class HiddenRevisionNotifier : public Notifier {
    Q_OBJECT
public:
    [[nodiscard]] int state() const { return m_state; }
    // Adds 1 and gives the value before.
    int bump();

private:
    int m_state{0};
};

extern const NotifierProvider<HiddenRevisionNotifier> hiddenRevisionProvider;

// One kind's set for one storage key, in insertion order.
class HiddenSetNotifier : public Notifier {
    Q_OBJECT
public:
    // legacyKey: the bare base key of a per-playlist kind whose set is copied to a playlist that
    // has none of its own yet; empty for none.
    // revision: the container's hidden revision, bumped on every store.
    HiddenSetNotifier(Preferences& prefs, HiddenSyncSink* sync, HiddenRevisionNotifier& revision, QString key,
                      QString legacyKey, QStringList defaults = {});

    [[nodiscard]] const QStringList& state() const { return m_state; }
    [[nodiscard]] bool contains(const QString& id) const { return m_state.contains(id); }
    [[nodiscard]] const QString& key() const { return m_key; }

    void setHidden(const QString& id, bool hidden) { hidden ? hide(id) : show(id); }
    void hide(const QString& id);
    void hideAll(const QStringList& ids);
    void show(const QString& id);
    // Shows every id again; each counts as shown one by one for the other devices.
    void clear();

private:
    void store(QStringList next);
    // What the cross-device sync must hear of `id` shown again: none for lists it does not
    // carry. The removal is remembered for the next pull here.
    std::optional<HiddenEntryIdentity> recordRemoval(const QString& id);

    Preferences& m_prefs;
    HiddenSyncSink* m_sync;
    QPointer<HiddenRevisionNotifier> m_revision;
    QString m_key;
    QStringList m_state;
};

// Builds the notifier of a per-playlist kind for the given playlist id (none: the bare key).
[[nodiscard]] std::unique_ptr<HiddenSetNotifier> makeScopedHiddenSet(Ref& ref, const QString& baseKey,
                                                                     const std::optional<QString>& playlistId);

extern const NotifierProvider<HiddenSetNotifier> hiddenLiveCategoriesProvider;
extern const NotifierProvider<HiddenSetNotifier> hiddenChannelsProvider;
// Film and series categories follow the VOD playlist (which itself falls back to the active one).
extern const NotifierProvider<HiddenSetNotifier> hiddenVodCategoriesProvider;
extern const NotifierProvider<HiddenSetNotifier> hiddenSeriesCategoriesProvider;
extern const NotifierProvider<HiddenSetNotifier> hiddenDiscoverProvider;
extern const NotifierProvider<HiddenSetNotifier> hiddenHomeBeltsProvider;

// One kind read for every playlist.
struct HiddenByPlaylist {
    std::map<QString, QSet<QString>> byPlaylist;
    QSet<QString> unscoped;

    // The playlist's own set, else the unscoped set.
    [[nodiscard]] const QSet<QString>& forPlaylist(const QString& playlistId) const;
    [[nodiscard]] bool hides(const QString& playlistId, const QString& id) const;
    [[nodiscard]] int totalIds() const;
    [[nodiscard]] int playlistCount() const { return static_cast<int>(byPlaylist.size()); }
    bool operator==(const HiddenByPlaylist&) const = default;
};

[[nodiscard]] HiddenByPlaylist readHiddenByPlaylist(const Preferences& prefs, const QString& baseKey);

// Keyed by the base key; recomputed on every hidden revision.
extern const Family<QString, Provider<HiddenByPlaylist>> hiddenByPlaylistProvider;

} // namespace tarvo::state
