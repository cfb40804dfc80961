#pragma once

#include "core/utils/QueuedOnce.h"
// The adult filter's state: whether adult content is visible for the current profile now, how
// strictly a kid profile is filtered, and the adult category ids of the active playlist (kept
// growing by a back-off heal when one of its category lists fails to load).

#include "data/domain/AdultContent.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/cells/Cell.h"

#include <QSet>

#include <functional>
#include <optional>

namespace tarvo::state {

// An unlock of adult content: for the one profile that entered its PIN, never a kid profile.
struct AdultUnlock {
    QString profileId;
    qint64 atMs{0}; // ms since the epoch
    bool operator==(const AdultUnlock&) const = default;
};

// The unlock in force; none while locked. Held in memory only: every start is locked.
extern const StateProvider<std::optional<AdultUnlock>> adultUnlockedAtProvider;

// A kid profile is filtered strictly; no profile is not.
extern const Provider<bool> adultStrictProvider;

// Hidden without a profile and always for a kid profile; else visible while this profile is
// unlocked. The profile's stored adult column plays no part.
[[nodiscard]] AdultVisibility adultVisibilityFor(const AsyncValue<std::optional<db::Profile>>& profile,
                                                 const std::optional<AdultUnlock>& unlock);

extern const Provider<AdultVisibility> adultVisibilityProvider;

// Hides adult content again at once in every filtered list.
void lockAdult(Container& container);
// Unlocks adult content for the current profile; nothing for a kid profile or while no profile
// is known.
void markAdultUnlocked(Container& container);

// Ends an unlock as soon as the current profile is another one or a kid profile, so that
// switching back does not open adult content again without the PIN. Lives as long as the
// container's screens.
class AdultUnlockScope : public QObject {
    Q_OBJECT
public:
    explicit AdultUnlockScope(Container& container, QObject* parent = nullptr);

private:
    void check();
    Container& m_container;
    QueuedOnce m_checkLater{this, [this] { check(); }};
};

// Whether one build of a cell is still current; work that outlives the build's first wait holds
// it instead of the build's Ref. Ends (alive false, end hooks run) when the build is disposed.
class BuildLife {
public:
    [[nodiscard]] static std::shared_ptr<BuildLife> of(Ref& ref);
    [[nodiscard]] bool alive() const { return m_alive; }
    void onEnd(std::function<void()> fn) { m_onEnd.push_back(std::move(fn)); }

private:
    void end();
    bool m_alive{true};
    std::vector<std::function<void()>> m_onEnd;
};

// Retries `step` after 30, 60, 120, 240 and then 480 s, at most eight times, until it reports
// success; stops when `life` ends. The step gets a test of that.
using HealStep = std::function<QCoro::Task<bool>(std::function<bool()> alive)>;
void healAdultIds(const std::shared_ptr<BuildLife>& life, HealStep step);

void buildAdultCategoryIds(Ref& ref, StreamSink<QSet<QString>> sink);

// The adult category ids of the active playlist (live, film and series categories in one set);
// empty while there is no source. A list that fails to load is retried by the heal, which
// pushes the grown set in place.
extern const StreamProvider<QSet<QString>> adultCategoryIdsProvider;

using PlaylistAdultIds = std::optional<QSet<QString>>;

// How long another playlist's catalogue and each of its category lists are waited for.
inline constexpr qint64 kOtherRepositoryLimitMs = 10'000;
inline constexpr qint64 kOtherCategoryListLimitMs = 20'000;

void buildAdultIdsForPlaylist(Ref& ref, const QString& playlistId, StreamSink<PlaylistAdultIds> sink);
void buildAdultVodIdsForPlaylist(Ref& ref, const QString& playlistId, StreamSink<PlaylistAdultIds> sink);

// Keyed by a playlist id: that playlist's adult category ids, or none when they cannot be read.
// The active playlist's are adultCategoryIdsProvider's; any other playlist's come from its own
// catalogue: none without one, when it is not there within 10 s, or when one of its three
// category lists fails or takes over 20 s. A failed read is retried on the heal's back-off,
// which replaces the value in place.
extern const Family<QString, StreamProvider<PlaylistAdultIds>> adultCategoryIdsForPlaylistProvider;
// The same, but none for an M3U playlist (it has no film or series categories of its own).
extern const Family<QString, StreamProvider<PlaylistAdultIds>> adultVodCategoryIdsForPlaylistProvider;

// A playlist's adult category ids, waited for at most `limitMs` of clock time; none when they
// cannot be read or are not known by then. The wait watches them, so their later arrival
// rebuilds the waiting cell.
QCoro::Task<PlaylistAdultIds> adultIdsWithin(std::shared_ptr<Ref> ref, QString playlistId, qint64 limitMs);

QCoro::Task<QSet<QString>> buildHighResCategoryIds(std::shared_ptr<Ref> ref);

// On low-memory devices, the active playlist's film and series categories whose names carry a
// high-resolution marker (readers hide them there); elsewhere none.
extern const FutureProvider<QSet<QString>> highResCategoryIdsProvider;

// The ids of the active playlist while they are loading count as none.
[[nodiscard]] QSet<QString> adultIdsOrNone(const AsyncValue<QSet<QString>>& ids);

// A playlist's adult category ids as far as they are known now, watched (their arrival rebuilds
// the reader): empty while they load or when they cannot be read. Lists of saved items (favourites,
// group members) judge each item by its own playlist's ids with it, without waiting.
[[nodiscard]] QSet<QString> knownAdultIdsFor(Ref& ref, const QString& playlistId);

} // namespace tarvo::state
