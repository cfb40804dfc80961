/*
 * Keeps one process-wide pointer to the installed hooks and one process-wide update listener, and
 * supplies the default behaviour of the seams. Callers reach the hooks through scaffoldHooks(),
 * which falls back to an idle object, while update results travel through a static function to the
 * listener whichever hooks are installed. The provider cells at the end hand out shared default
 * seams, so code that reads a cell has an object to call before a subsystem overrides it.
 */
#include "app/scaffold/overlays/ScaffoldHooks.h"

#include "core/BuildConfig.h"

#include <QDesktopServices>
#include <QUrl>

namespace tarvo::app {

namespace {
// Not owned: whoever installs an object must take it out again before destroying it. Null means
// that none is installed.
ScaffoldHooks* g_hooks = nullptr;

// A function-local static is built on first use, so setting a listener does not depend on the
// initialization order of other source files.
std::function<void(const UpdateInfo&)>& updateListener() {
    static std::function<void(const UpdateInfo&)> listener;
    return listener;
}

class NullGuideReminders final : public GuideRemindersSeam {};
class NullRecordings final : public RecordingsSeam {};
class NullShares final : public SharesSeam {};
class NullAccount final : public AccountSeam {};
class SystemUpdate final : public UpdateSeam {};
} // namespace

ScaffoldHooks& scaffoldHooks() {
    static ScaffoldHooks idle;
    // The choice is made on each call, so a stored reference would miss a later install or
    // removal.
    return g_hooks ? *g_hooks : idle;
}

void ScaffoldHooks::setUpdateListener(std::function<void(const UpdateInfo&)> listener) {
    updateListener() = std::move(listener);
}

void ScaffoldHooks::deliverUpdateCheck(const UpdateInfo& info) {
    // A copy: the listener may replace itself while it runs.
    auto listener = updateListener();
    // An empty std::function throws when called; a result that arrives before a listener is set is
    // dropped.
    if (listener) listener(info);
}

// Returning the old pointer lets installs nest: each holder restores what it replaced, in reverse
// order.
ScaffoldHooks* installScaffoldHooks(ScaffoldHooks* hooks) {
    auto* previous = g_hooks;
    g_hooks = hooks;
    return previous;
}

// The arguments are taken by value because a coroutine may outlive its caller's temporaries; the
// copies live in its frame.
QCoro::Task<bool> GuideRemindersSeam::channelHidden(QString playlistId, QString channelId, QSet<QString> hiddenChannels,
                                                    QSet<QString> hiddenCategories) {
    (void)playlistId;
    (void)hiddenCategories;
    co_return hiddenChannels.contains(channelId);
}

QCoro::Task<std::optional<LiveChannel>> GuideRemindersSeam::findChannel(QString playlistId, QString channelId) {
    (void)playlistId;
    (void)channelId;
    co_return std::nullopt;
}

QCoro::Task<bool> GuideRemindersSeam::adultFilteredOut(LiveChannel channel) {
    (void)channel;
    co_return false;
}

std::vector<ScheduledRecordingRow> RecordingsSeam::runningScheduled(qint64 nowMs) const {
    std::vector<ScheduledRecordingRow> running;
    for (const auto& row : loadedSchedule()) {
        // The end is exclusive: a row with start 1000 and duration 500 runs at 1000 and at 1499
        // but not at 1500, so back-to-back rows do not overlap. A duration of zero never matches.
        if (row.startMs <= nowMs && nowMs < row.startMs + row.durationMs) running.push_back(row);
    }
    return running;
}

QCoro::Task<std::optional<LiveChannel>> RecordingsSeam::channelForStream(QString streamUrl) {
    (void)streamUrl;
    co_return std::nullopt;
}

QString FriendEntry::displayName() const {
    // Trimming comes first, so a name made only of spaces also gets the fallback.
    const auto trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("TarvoTV user") : trimmed;
}

QCoro::Task<UpdateInfo> UpdateSeam::check() {
    auto task = checkForUpdate(QString::fromUtf8(build::kBuildNumber));
    co_return co_await task;
}

QCoro::Task<bool> UpdateSeam::downloadAndInstall(QString url, WindowsInstaller::Progress onProgress) {
    auto task = ApkInstaller::downloadAndInstall(std::move(url), std::move(onProgress));
    co_return co_await task;
}

bool UpdateSeam::openInBrowser(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    // A relative address such as "example.com/app" parses as valid but has no scheme, so it is
    // refused here and never reaches the desktop services.
    if (!parsed.isValid() || parsed.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(parsed);
}

// Like the accessors below, this answers the same static object on each call; callers must not
// delete it.
GuideRemindersSeam* nullGuideReminders() {
    static NullGuideReminders seam;
    return &seam;
}
RecordingsSeam* nullRecordings() {
    static NullRecordings seam;
    return &seam;
}
SharesSeam* nullShares() {
    static NullShares seam;
    return &seam;
}
AccountSeam* nullAccount() {
    static NullAccount seam;
    return &seam;
}
UpdateSeam* systemUpdate() {
    static SystemUpdate seam;
    return &seam;
}

} // namespace tarvo::app

namespace tarvo::app {

// The default callbacks ignore their Ref, so these cells depend on no other cell.
const state::Provider<GuideRemindersSeam*> guideRemindersSeamProvider{"guideRemindersSeamProvider",
                                                                      [](state::Ref&) { return nullGuideReminders(); }};

const state::Provider<RecordingsSeam*> recordingsSeamProvider{"recordingsSeamProvider",
                                                              [](state::Ref&) { return nullRecordings(); }};

const state::Provider<SharesSeam*> sharesSeamProvider{"sharesSeamProvider", [](state::Ref&) { return nullShares(); }};

const state::Provider<AccountSeam*> accountSeamProvider{"accountSeamProvider",
                                                        [](state::Ref&) { return nullAccount(); }};

const state::Provider<UpdateSeam*> updateSeamProvider{"updateSeamProvider", [](state::Ref&) { return systemUpdate(); }};

} // namespace tarvo::app
