#pragma once

// The process-wide dirty flag of the cross-device sync, and the memory of what the user removed
// since the last sync pass (so a pass that pulls remote lists does not bring it back).
// Main thread only; no instances.

#include <QSet>
#include <QString>

#include <functional>

namespace tarvo {

class SyncSignal {
public:
    static constexpr int kMaxRemoved = 500;

    // A local change waits for the sync. Ignored while a pass is applying remote state.
    static void mark();
    // A user edit: remembered once while applying and turned into one mark when applying ends.
    static void markUser();

    [[nodiscard]] static bool dirty();
    // Only the cross-device sync clears the flag, when it starts pushing.
    static void clearDirty();

    [[nodiscard]] static bool applying();
    static void setApplying(bool applying);

    // Listener called synchronously by each effective mark (the sync restarts a timer there).
    static void setOnMark(std::function<void()> listener);

    static void userRemoving(const QString& key);
    [[nodiscard]] static bool isUserRemoved(const QString& key);
    // The keys remembered now, for work that runs off the main thread.
    [[nodiscard]] static QSet<QString> removedKeys();
    static void passEnded();

    [[nodiscard]] static QString favouriteKey(const QString& profileId, const QString& contentType,
                                              const QString& contentId, const QString& playlistId);
    [[nodiscard]] static QString groupKey(const QString& profileId, const QString& contentType, const QString& name);
    [[nodiscard]] static QString memberKey(const QString& groupId, const QString& contentId, const QString& playlistId);
    [[nodiscard]] static QString hiddenKey(const QString& contentType, const QString& contentId,
                                           const QString& playlistId);

    // Back to the initial state (tests, and a rebuilt state container).
    static void resetForTests();
};

} // namespace tarvo
