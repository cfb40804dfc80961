#pragma once

// The meeting point of the main scaffold and its overlays.
//
// 1. `ScaffoldHooks` is what the scaffold's lifecycle calls. The overlays' controller
//    (`ScaffoldOverlays`, created by MainScaffold.qml as the item laid over the tabs) installs
//    itself as the current hooks while it lives; the scaffold's timers and lifecycle call
//    `tarvo::app::scaffoldHooks()`, which answers a do-nothing object while no overlays exist, so
//    the scaffold never checks for null. Scaffold tests install a recording fake with
//    `ScopedScaffoldHooks`.
//      - friends poll tick (60 s):  pollShares(); checkDueReminders(); armRecordingSoon();
//      - leaving the foreground:    cancelRecordingSoon();
//      - update poll / resume when the last result is old: recheckUpdate(); every result it gets
//        reaches the listener the scaffold set with setUpdateListener() (the scaffold keeps the
//        "last update check" time and offers each version once, 3 s after it was first seen,
//        by calling offerUpdate());
//      - return to the foreground:  pollShares(); checkDueReminders(); resumed();
//
// 2. The seams below are what the overlays need from subsystems built later (guide reminders,
//    recordings, sharing, the active playlist's provider account, the player). Each is a state
//    cell whose default answers a null object (nothing found, nothing running, nothing to share),
//    so the overlays run before those subsystems exist. The app runner, once a subsystem lands,
//    overrides the cell in the app container (`container.overrideValue(recordingsSeamProvider,
//    &theRecorderSide)`) before the first screen is built; tests override them with fakes.

#include "core/SelfUpdate.h"
#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarvo::app {

// ---- what the scaffold calls --------------------------------------------------------------------

class ScaffoldHooks {
public:
    virtual ~ScaffoldHooks() = default;

    // One pass over the due reminders (popups shown one after the other).
    virtual void checkDueReminders() {}
    // Recomputes the one-shot notice 45 s before the next scheduled recording.
    virtual void armRecordingSoon() {}
    // Drops the pending recording-soon notice (the next armRecordingSoon sets it again).
    virtual void cancelRecordingSoon() {}
    // Re-fetches the friends list and the share inbox; new requests and shares raise banners.
    virtual void pollShares() {}
    // Runs the update check once; its result goes to the update listener.
    virtual void recheckUpdate() {}
    // Where the results of update checks go (the scaffold's listener). Kept process-wide, not by
    // the installed hooks, so it holds whichever of the scaffold and its overlays comes first.
    void setUpdateListener(std::function<void(const UpdateInfo&)> listener);
    // Hands a check's result to the listener (the overlays call it).
    static void deliverUpdateCheck(const UpdateInfo& info);
    // Raises the update overlay for this update (the scaffold's pending update).
    virtual void offerUpdate(const UpdateInfo& update) { (void)update; }
    // The application is back in the foreground: a deferred installation continues.
    virtual void resumed() {}
    // A snack bar over the scaffold, for a page that closed before it could show its own.
    virtual void snack(const QString& text) { (void)text; }
};

// The hooks installed now; never null (a do-nothing object while none is installed).
[[nodiscard]] ScaffoldHooks& scaffoldHooks();
// Installs (nullptr: removes) the current hooks; the previous value is returned.
ScaffoldHooks* installScaffoldHooks(ScaffoldHooks* hooks);

class ScopedScaffoldHooks {
public:
    explicit ScopedScaffoldHooks(ScaffoldHooks* hooks) : m_previous(installScaffoldHooks(hooks)) {}
    ~ScopedScaffoldHooks() { installScaffoldHooks(m_previous); }
    ScopedScaffoldHooks(const ScopedScaffoldHooks&) = delete;
    ScopedScaffoldHooks& operator=(const ScopedScaffoldHooks&) = delete;

private:
    ScaffoldHooks* m_previous;
};

// ---- seams of later subsystems --------------------------------------------------------------------

// The guide's side of reminders and the player's "watch" and "record" from a reminder.
class GuideRemindersSeam {
public:
    virtual ~GuideRemindersSeam() = default;
    // Whether the channel (or its live category) is hidden in that playlist. Default: the channel id
    // is in the hidden channels.
    virtual QCoro::Task<bool> channelHidden(QString playlistId, QString channelId, QSet<QString> hiddenChannels,
                                            QSet<QString> hiddenCategories);
    // The channel of the active playlist with that id; none when it cannot be found.
    virtual QCoro::Task<std::optional<LiveChannel>> findChannel(QString playlistId, QString channelId);
    // True when adult content is hidden for the profile and the channel counts as adult.
    virtual QCoro::Task<bool> adultFilteredOut(LiveChannel channel);
    // The stored reminders changed (the guide's reminder lists refresh).
    virtual void remindersChanged() {}
    // Opens the player on the channel, replacing one that is open.
    virtual void watch(const LiveChannel& channel) { (void)channel; }
};

// A row of the recorder's schedule.
struct ScheduledRecordingRow {
    qint64 id{0};
    QString title;
    QString streamUrl;
    qint64 startMs{0}; // epoch milliseconds
    qint64 durationMs{0};
    QString playlistId;
    bool operator==(const ScheduledRecordingRow&) const = default;
};

// A record-now in progress.
struct ActiveRecordingRow {
    qint64 id{0}; // the recorder's row id (the same id space as scheduled rows)
    QString streamId;
    QString title;
    QString playlistId;
    QString relayUrl; // the timeshift relay; empty for none
    std::optional<qint64> startMs;
    bool operator==(const ActiveRecordingRow&) const = default;
};

// The recorder's side of the scaffold: the schedule, what runs, and the actions.
class RecordingsSeam {
public:
    virtual ~RecordingsSeam() = default;
    // The schedule sorted by start; throws when it cannot be read.
    virtual QCoro::Task<std::vector<ScheduledRecordingRow>> schedule() { co_return {}; }
    // The schedule as last loaded (empty while not loaded) and the active record-nows.
    [[nodiscard]] virtual std::vector<ScheduledRecordingRow> loadedSchedule() const { return {}; }
    [[nodiscard]] virtual std::vector<ActiveRecordingRow> activeRecordings() const { return {}; }
    // The record-now started last, if it still runs.
    [[nodiscard]] virtual std::optional<ActiveRecordingRow> currentRecording() const { return std::nullopt; }
    // Scheduled rows running at the epoch-ms time.
    [[nodiscard]] virtual std::vector<ScheduledRecordingRow> runningScheduled(qint64 nowMs) const;
    // Takes the recorder's running record-nows into the active list.
    virtual QCoro::Task<void> adoptRunning() { co_return; }
    virtual QCoro::Task<void> stopRecordNow(qint64 id) {
        (void)id;
        co_return;
    }
    virtual QCoro::Task<void> stopScheduled(qint64 id) {
        (void)id;
        co_return;
    }
    // Starts recording the channel now; true when it started.
    virtual QCoro::Task<bool> startRecordNow(LiveChannel channel) {
        (void)channel;
        co_return false;
    }
    // The translation key of why the last start failed.
    [[nodiscard]] virtual QString lastFailureKey() const { return QStringLiteral("recording_failed"); }
    // True when the active account allows one stream at a time (the record confirmation says so).
    [[nodiscard]] virtual bool singleStreamLine() const { return false; }
    // Calls `onChange` (while `context` lives) whenever the schedule or the active list changes.
    virtual void subscribe(QObject* context, std::function<void()> onChange) {
        (void)context;
        (void)onChange;
    }
    // Opens the player on a running recording's relay; completes when that player has closed.
    virtual QCoro::Task<void> playRelay(ActiveRecordingRow recording) {
        (void)recording;
        co_return;
    }
    // The Live tab lands on that channel and previews it.
    virtual void previewOnLive(const QString& streamId) { (void)streamId; }
    // After the bar took over recorder rows: when a player is open on a provider line that the
    // recordings now fill, closes it and waits for its decoder; true when it did.
    virtual QCoro::Task<bool> closePlayerIfLineFull() { co_return false; }
    // Opens the player on a recording just started from the channel, keeping the channel's live
    // address as the recording's live address.
    virtual void watchRecordingOf(const ActiveRecordingRow& recording, const LiveChannel& channel) {
        (void)recording;
        (void)channel;
    }
    // The live preview gives the provider line up (before recording) or takes it back.
    virtual void releaseLivePreview() {}
    virtual void restoreLivePreview() {}
    // Finds the channel a scheduled stream address plays, among the active playlist's channels.
    virtual QCoro::Task<std::optional<LiveChannel>> channelForStream(QString streamUrl);
    // Opens the share-to-friend sheet for a channel.
    virtual void shareChannel(const LiveChannel& channel) { (void)channel; }
};

struct FriendEntry {
    QString name;
    QString shareCode;
    // The trimmed name, or "TarvoTV user" when it is empty.
    [[nodiscard]] QString displayName() const;
};

struct FriendList {
    std::vector<FriendEntry> friends;
    std::vector<FriendEntry> incoming;
    std::vector<FriendEntry> outgoing;
};

struct SharedEntry {
    QString kind; // "movie", "series", "channel", …
    QString title;
    bool seen{false};
    QString senderName;
};

struct ShareInboxValue {
    std::vector<SharedEntry> items;
    int unseen{0};
};

// The sharing service: each fetch answers the new value, or none when it failed.
class SharesSeam {
public:
    virtual ~SharesSeam() = default;
    virtual QCoro::Task<std::optional<FriendList>> fetchFriends() { co_return std::nullopt; }
    virtual QCoro::Task<std::optional<ShareInboxValue>> fetchInbox() { co_return std::nullopt; }
};

// The provider account of the active playlist: its "exp_date" in epoch seconds (none when unknown),
// or no account at all (M3U playlists, or before the account probe answered).
struct ActiveAccount {
    std::optional<qint64> expiryEpoch;
    [[nodiscard]] std::optional<qint64> expiryEpochValue() const { return expiryEpoch; }
};

class AccountSeam {
public:
    virtual ~AccountSeam() = default;
    [[nodiscard]] virtual std::optional<ActiveAccount> activeAccount() const { return std::nullopt; }
    // Calls `onChange` (while `context` lives) whenever the account may have changed.
    virtual void subscribe(QObject* context, std::function<void()> onChange) {
        (void)context;
        (void)onChange;
    }
    // Opens the playlists section (add or switch a playlist).
    virtual void openPlaylists() {}
};

// The update service: the check, the download/installation and the system browser.
class UpdateSeam {
public:
    virtual ~UpdateSeam() = default;
    virtual QCoro::Task<UpdateInfo> check();
    [[nodiscard]] virtual bool canInstall() const { return ApkInstaller::canInstall(); }
    virtual void openInstallSettings() { ApkInstaller::openInstallSettings(); }
    [[nodiscard]] virtual qint64 freeBytes() const { return ApkInstaller::freeBytes(); }
    virtual bool makeRoom(qint64 bytes) { return ApkInstaller::makeRoom(bytes); }
    // True when the installer was started (or held by the exit confirmation).
    virtual QCoro::Task<bool> downloadAndInstall(QString url, WindowsInstaller::Progress onProgress);
    virtual bool openInBrowser(const QString& url);
};

// The seams' cells. The defaults are process-wide null objects (the update seam's default is the
// real self-update service).
[[nodiscard]] GuideRemindersSeam* nullGuideReminders();
[[nodiscard]] RecordingsSeam* nullRecordings();
[[nodiscard]] SharesSeam* nullShares();
[[nodiscard]] AccountSeam* nullAccount();
[[nodiscard]] UpdateSeam* systemUpdate();

extern const state::Provider<GuideRemindersSeam*> guideRemindersSeamProvider;
extern const state::Provider<RecordingsSeam*> recordingsSeamProvider;
extern const state::Provider<SharesSeam*> sharesSeamProvider;
extern const state::Provider<AccountSeam*> accountSeamProvider;
extern const state::Provider<UpdateSeam*> updateSeamProvider;

} // namespace tarvo::app
