#pragma once

// One cross-device sync pass: the service's deletions since the stored cursor, the playlists of
// linked devices, the queued tombstones, then (unless tombstones are still undelivered) the push
// of this device's favourites, groups, members and hidden lists, the push of its playlist
// styles, and the pull and merge of the household's state (SyncMerge) with the shared orders and
// hidden lists. A pass never throws; a refused or failed one answers the empty outcome.
//
// One object per state container (its cell below), so a rebuilt container starts from a clean
// run state; passes of one object never overlap.

#include "core/Preferences.h"
#include "data/database/AppDatabase.h"
#include "data/repositories/TarvonetRepository.h"
#include "data/sync/SyncMerge.h"
#include "state/cells/Cell.h"
#include "state/sync/PendingDeletions.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::state {

struct SyncOutcome {
    int favouritesAdded{0};
    int groupsAdded{0};
    int membersAdded{0};
    int skipped{0};
    bool reached{false};
    int removed{0};
    QStringList playlistsAdded;
    int hiddenAdded{0};
    int ordersApplied{0};

    [[nodiscard]] bool changedAnything() const {
        return favouritesAdded + groupsAdded + membersAdded > 0 || removed > 0 || hiddenAdded > 0 ||
               ordersApplied > 0 || !playlistsAdded.isEmpty();
    }
    [[nodiscard]] SyncOutcome withRemoved(int removedCount, QStringList added) const {
        SyncOutcome copy = *this;
        copy.removed = removedCount;
        copy.playlistsAdded = std::move(added);
        return copy;
    }
};

class CrossDeviceSync : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kAutoSpacingMs = 600'000;
    static constexpr int kMaxHeldPasses = 6;
    static constexpr int kMaxOwedFailures = 20;
    static constexpr int kRowCeiling = 4'000;

    struct Services {
        std::shared_ptr<db::AppDatabase> database;
        std::shared_ptr<tarvonet::TarvonetRepository> repository;
        QPointer<Preferences> prefs;
        std::shared_ptr<PendingDeletions> tombstones;
        // A hidden list changed (the hidden revision goes up).
        std::function<void()> hiddenChanged;
        // A preference the category order or the pins read was replaced.
        std::function<void()> categoriesChanged;
        // Another device removed history rows.
        std::function<void()> historyRemoved;
    };

    explicit CrossDeviceSync(Services services, QObject* parent = nullptr);

    QCoro::Task<SyncOutcome> run(bool automatic = false);

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool pushOwed() const { return m_pushOwed; }
    [[nodiscard]] int pushFailures() const { return m_pushFailures; }
    [[nodiscard]] int heldPasses() const { return m_heldPasses; }
    [[nodiscard]] int changes() const { return m_changes; }
    [[nodiscard]] int lastRemovedCount() const { return m_lastRemoved; }

    // The rows a push of this device would send now (favourites, groups and their members of the
    // current profile, hidden entries), so settings keep the user below the service's ceiling
    // shared by all linked devices; the ceiling itself when they cannot be counted.
    QCoro::Task<int> rowsInUse();

    // The kinds of `later` holding a tombstone that `earlier` did not.
    [[nodiscard]] static QSet<QString> kindsThatGrew(const TombstoneSnapshot& earlier, const TombstoneSnapshot& later);

    // Whether a refused push of that many rows is tried again on the next pass.
    [[nodiscard]] static bool pushStillOwed(int rows) { return rows <= kRowCeiling; }

    // Seen on the database worker after each row a pull inserted (tests stop a pull there).
    void setMergeHook(std::function<void(int)> hook) { m_mergeHook = std::move(hook); }

Q_SIGNALS:
    // After every pass whose outcome changed anything.
    void changed();

private:
    // The other devices' deletions since the stored cursor; the number of rows removed here.
    QCoro::Task<int> applyDeletions();
    // Sends the queued tombstones kind by kind; true when nothing stays queued.
    QCoro::Task<bool> flushPendingDeletions();
    QCoro::Task<bool> push();
    QCoro::Task<> pushPlaylistStyles();
    QCoro::Task<SyncOutcome> pull();
    QCoro::Task<SyncOutcome> pass(bool automatic);
    void countFailedPush();

    Services m_services;
    std::function<void(int)> m_mergeHook;
    bool m_busy{false};
    std::optional<qint64> m_lastAutomaticMs;
    int m_heldPasses{0};
    int m_pushFailures{0};
    bool m_pushOwed{false};
    int m_lastRemoved{0};
    int m_changes{0};
};

// The container's sync, over its database, service gateway and preferences.
extern const Provider<std::shared_ptr<CrossDeviceSync>> crossDeviceSyncProvider;
// The container's tombstone queue.
extern const Provider<std::shared_ptr<PendingDeletions>> syncTombstonesProvider;

} // namespace tarvo::state
