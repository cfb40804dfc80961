/*
 * Moves an update through optional slots: pending while offered, deferred while the install
 * permission is missing, permission-retry after it was refused, and failed after an unsuccessful
 * download. Each user action copies the update out of its slot and empties the slot before going
 * on, so a second press does nothing. All installation paths meet in runUpdate(), which checks the
 * permission, makes room, downloads and records a failure. The service is looked up through the
 * container and may be replaced there.
 */
#include "app/scaffold/overlays/UpdateFlow.h"

#include "app/scaffold/overlays/OverlayText.h"
#include "core/utils/Log.h"
#include "state/cells/Cell.h"

#include <cmath>

namespace tarvo::app {

namespace {
constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kInstallHeadroom = 550 * kMiB;

// Whole MiB, rounded down by integer division: 1.9 MiB prints as "1MB".
QString mib(qint64 bytes) { return QString::number(bytes / kMiB) + QStringLiteral("MB"); }
} // namespace

UpdateFlow::UpdateFlow(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {}

UpdateSeam& UpdateFlow::seam() const {
    // Without a container, or with a cell that holds null, the system service is used, so callers
    // get a valid reference.
    UpdateSeam* seam = m_container ? m_container->read(updateSeamProvider) : nullptr;
    return seam ? *seam : *systemUpdate();
}

QString UpdateFlow::title() const {
    auto text = overlayTr("update_available");
    if (m_pending && !m_pending->versionName.isEmpty()) text += QStringLiteral(" · ") + m_pending->versionName;
    return text;
}

QString UpdateFlow::message() const {
    if (m_pending && !m_pending->notes.isEmpty()) return m_pending->notes;
    return overlayTr("update_ready");
}

QString UpdateFlow::progressText() const {
    if (!m_progress) return overlayTr("starting");
    // The fraction is rounded to the nearest percent: 0.456 gives "46%".
    return QString::number(std::lround(*m_progress * 100.0)) + u'%';
}

void UpdateFlow::offer(const UpdateInfo& update) {
    // An available update replaces one that is already pending.
    if (!update.available) return;
    m_pending = update;
    Q_EMIT changed();
}

void UpdateFlow::later() {
    if (!m_pending) return;
    m_pending.reset();
    Q_EMIT changed();
}

void UpdateFlow::confirm() {
    if (!m_pending) return;
    // Copied because reset() destroys the stored value. The signal goes out before runUpdate(), so
    // the offer closes before the progress dialog or the permission request appears.
    const UpdateInfo update = *m_pending;
    m_pending.reset();
    Q_EMIT changed();
    runUpdate(update);
}

void UpdateFlow::retry() {
    if (!m_failed) return;
    const UpdateInfo update = *m_failed;
    m_failed.reset();
    Q_EMIT changed();
    runUpdate(update);
}

void UpdateFlow::giveUp() {
    if (!m_failed) return;
    const UpdateInfo update = *m_failed;
    m_failed.reset();
    Q_EMIT changed();
    // Not being able to open a browser leaves nothing better to do.
    (void)seam().openInBrowser(update.url);
}

void UpdateFlow::recheck() { runCheck(); }

QCoro::Task<void> UpdateFlow::runCheck() {
    // The flow may be destroyed while the check is awaited; the guarded pointer then turns null
    // and the result is dropped.
    QPointer self(this);
    auto task = seam().check();
    const UpdateInfo info = co_await task;
    if (self) ScaffoldHooks::deliverUpdateCheck(info);
}

void UpdateFlow::resumed() {
    if (!m_deferred) return;
    const UpdateInfo update = *m_deferred;
    // Emptied before the permission test, so returning to the foreground again does not repeat the
    // request. After a refusal the update waits in the retry slot for the snack bar's action.
    m_deferred.reset();
    if (seam().canInstall()) {
        runUpdate(update);
        return;
    }
    m_permissionRetry = update;
    Q_EMIT snackRequested(overlayTr("update_needs_permission"), QStringLiteral("try_again"), true);
}

void UpdateFlow::tryDeferredAgain() {
    if (!m_permissionRetry) return;
    const UpdateInfo update = *m_permissionRetry;
    m_permissionRetry.reset();
    // The permission is tested again there; if it is still missing, the update goes back to the
    // deferred slot.
    runUpdate(update);
}

QCoro::Task<void> UpdateFlow::runUpdate(UpdateInfo update) {
    QPointer self(this);
    auto& service = seam();
    if (!service.canInstall()) {
        m_deferred = update;
        service.openInstallSettings();
        Q_EMIT snackRequested(overlayTr("allow_install_unknown"), QString(), false);
        co_return;
    }

    if (update.size > 0) {
        // For a 100 MiB download this asks for 217 + 550 = 767 MiB. Multiplying before dividing
        // keeps the fraction that integer division would lose.
        const qint64 need = update.size * 217 / 100 + kInstallHeadroom;
        const qint64 before = service.freeBytes();
        // A negative free-space value never triggers a clean-up. The outcome of makeRoom() is only
        // logged, and the download starts either way.
        if (before >= 0 && before < need) {
            const bool reclaimed = service.makeRoom(need);
            const qint64 after = service.freeBytes();
            log::line(u"UPDATEROOM", {{u"need", mib(need)},
                                      {u"free", mib(before) + QStringLiteral(" -> ") + mib(after)},
                                      {u"reclaimed", reclaimed ? QStringLiteral("true") : QStringLiteral("false")}});
        } else {
            log::line(u"UPDATEROOM",
                      {{u"need", mib(need)}, {u"free", mib(before) + QStringLiteral(" — enough, nothing reclaimed")}});
        }
    }

    // No value means unknown progress, so the dialog begins with the starting text and not with
    // the last percentage.
    m_progress.reset();
    m_downloading = true;
    Q_EMIT changed();

    bool started = false;
    try {
        auto download = service.downloadAndInstall(update.url, [self](std::optional<double> fraction) {
            // Reports that come after the flow is gone or the download has ended are ignored, so
            // they cannot bring back old progress.
            if (!self || !self->m_downloading) return;
            // Clamped to 0..1, so 1.02 shows as 100%; a report without a fraction returns the
            // dialog to unknown progress.
            self->m_progress = fraction ? std::optional<double>(qBound(0.0, *fraction, 1.0)) : std::nullopt;
            Q_EMIT self->changed();
        });
        started = co_await download;
    } catch (const std::exception& e) {
        log::line(u"UPDATE", {{u"download", QStringLiteral("failed")}, {u"reason", QString::fromUtf8(e.what())}});
        // An exception ends like a plain false result, so both lead to the failure screen.
        started = false;
    } catch (...) {
        log::caught(u"UpdateFlow.runUpdate");
        started = false;
    }
    // A scaffold removed during the download: no dialog to close, no screen, no browser.
    if (!self) co_return;
    m_downloading = false;
    m_progress.reset();
    // Kept whole, because retry() downloads it again and giveUp() needs its address.
    if (!started) m_failed = update;
    Q_EMIT changed();
}

} // namespace tarvo::app
