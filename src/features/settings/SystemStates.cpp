/*
 * Carries out the actions of the About page and supplies the licence table. The update check and
 * the data deletion are coroutines started detached from the view's calls; each has a busy flag
 * against a second run and reports through message, changed and flowDone. The page can close
 * during any wait, so after each one they test a guarded pointer before touching a member. Asking,
 * installing and opening an address go through replaceable functions, which must be set before the
 * action that uses them starts.
 */
#include "SystemStates.h"

#include "ContentRules.h"
#include "core/SelfUpdate.h"
#include "core/ServiceAddress.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/device/DeviceRepository.h"
#include "data/repositories/PlaylistRepository.h"
#include "data/repositories/TarvonetRepository.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/app/UiContext.h"
#include "state/cells/SettledValue.h"
#include "state/notifications/NotificationBadge.h"
#include "state/settings/SettingsPages.h"
#include "widgets/navigation/RootNavigator.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

namespace {

// Adapts the installer to the Install signature. The arguments are taken by value because a
// coroutine's references could dangle once the caller has moved on.
QCoro::Task<bool> installWithUpdater(QString url, std::function<void(std::optional<double>)> onProgress) {
    auto installing = ApkInstaller::downloadAndInstall(std::move(url), std::move(onProgress));
    const bool ok = co_await std::move(installing);
    co_return ok;
}

bool openInBrowser(const QString& address) {
    // Strict parsing rejects a malformed address instead of repairing it, and one without a scheme
    // is refused before the desktop is asked.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && QDesktopServices::openUrl(url);
}

void backToFirstPage() {
    // Pops until the navigator reports that nothing more can go; without a root navigator it does
    // nothing.
    if (auto* nav = ui::RootNavigator::root())
        while (nav->pop()) {
        }
}

} // namespace

// The base is joined as it stands, so it must not end in a slash.
QString privacyPageAddress(const QString& serviceBase) { return serviceBase + u"/privacy.html"_s; }
QString termsPageAddress(const QString& serviceBase) { return serviceBase + u"/terms.html"_s; }

AboutState::AboutState(QObject* parent) : AboutState(ui::appContainer(), parent) {}

// Starts reading the device id at once, so the view first sees an empty id and then one changed
// signal when the reading ends.
AboutState::AboutState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container), m_install(installWithUpdater), m_open(openInBrowser) {
    runDetached(loadDeviceId(), u"settingsDeviceId"_s);
}

QString AboutState::versionName() { return QCoreApplication::applicationVersion(); }

QString AboutState::progressText() const {
    if (!m_progress) return {};
    // Takes a fraction from 0 to 1: 0.456 becomes 45.6 and shows as "46%".
    return QString::number(std::lround(*m_progress * 100.0)) + u'%';
}

QCoro::Task<> AboutState::loadDeviceId() {
    QPointer<AboutState> self(this);
    if (!m_container) co_return;
    const auto devices = m_container->read(state::deviceRepositoryProvider);
    QString raw;
    try {
        auto reading = devices->getOrCreateRawId();
        raw = co_await std::move(reading);
    } catch (...) {
        log::caught(u"settings device id");
    }
    if (!self) co_return;
    // An exception leaves `raw` empty, so a failed reading and an empty id end in the same state.
    m_deviceIdFailed = raw.isEmpty();
    m_deviceId = aboutDeviceId(raw);
    Q_EMIT changed();
}

// Flag and progress change together under one signal, so the view does not see a new flag with an
// old percentage.
void AboutState::setDownloading(bool on, std::optional<double> progress) {
    m_downloading = on;
    m_progress = progress;
    Q_EMIT changed();
}

void AboutState::checkForUpdates() {
    if (m_checking) return;
    runDetached(checkForUpdatesTask(), u"settingsUpdateCheck"_s);
}

QCoro::Task<> AboutState::checkForUpdatesTask() {
    // Checked here as well as in checkForUpdates, because the task is public and can be awaited
    // directly.
    if (m_checking || !m_container) co_return;
    QPointer<AboutState> self(this);
    QPointer<state::Container> container = m_container;
    m_checking = true;
    // Every way out that still has the object goes through this; an exit that skipped it would
    // leave m_checking set and block later checks.
    const auto finish = [&] {
        if (!self) return;
        m_checking = false;
        Q_EMIT flowDone();
    };
    Q_EMIT message(i18n::trKey(u"checking_updates"_s));
    // Drops the earlier result first, so that pressing the button asks again instead of repeating
    // an old answer.
    container->invalidate(state::updateCheckProvider);
    std::optional<UpdateInfo> info;
    try {
        auto waiting = state::settledValue(container, state::SettleBound{}, state::updateCheckProvider);
        info = co_await std::move(waiting);
    } catch (...) {
        log::caught(u"settings updateCheck");
    }
    if (!self) co_return;
    // Empty when the wait threw or ended without a value; both count as a failed check, not as
    // being up to date.
    if (!info) {
        Q_EMIT message(i18n::trKey(u"update_check_failed"_s));
        finish();
        co_return;
    }
    if (!info->available) {
        Q_EMIT message(i18n::trKey(u"up_to_date"_s));
        finish();
        co_return;
    }
    Question q;
    q.title = i18n::trKey(u"update_available"_s) + u' ' + info->versionName;
    q.body = info->notes;
    q.choices = {{u"later"_s, i18n::trKey(u"later"_s), u"plain"_s},
                 {u"update"_s, i18n::trKey(u"update"_s), u"filled"_s}};
    q.focusValue = u"update"_s;
    auto asking = m_ask(std::move(q));
    const std::optional<QString> answer = co_await std::move(asking);
    if (!self) co_return;
    // A dismissed question gives no value, which also differs from "update", so it ends like
    // "later".
    if (answer != u"update"_s) {
        finish();
        co_return;
    }
    // Without the permission to install, the flow opens the system's setting and ends; the user
    // starts the check again after granting it.
    if (!ApkInstaller::canInstall()) {
        ApkInstaller::openInstallSettings();
        Q_EMIT message(i18n::trKey(u"allow_install_unknown"_s));
        finish();
        co_return;
    }
    // No progress value yet, so progressKnown stays false until the installer reports a fraction.
    setDownloading(true, std::nullopt);
    bool installed = false;
    try {
        // Inside the try, so an exception while making room skips the installer and is told as a
        // failed download.
        ApkInstaller::clearRunway(info->size);
        // Holds the guarded pointer and tests m_downloading, so a report that arrives late neither
        // touches a destroyed page nor brings the progress dialog back.
        auto installing = m_install(info->url, [self](std::optional<double> p) {
            if (self && self->m_downloading) self->setDownloading(true, p);
        });
        installed = co_await std::move(installing);
    } catch (...) {
        log::caught(u"settings downloadAndInstall");
    }
    if (!self) co_return;
    setDownloading(false, std::nullopt);
    if (!installed) Q_EMIT message(i18n::trKey(u"couldnt_download_update"_s));
    finish();
}

void AboutState::deleteMyData() {
    if (m_deleting) return;
    runDetached(deleteMyDataTask(), u"settingsDeleteMyData"_s);
}

QCoro::Task<> AboutState::deleteMyDataTask() {
    if (m_deleting || !m_container) co_return;
    QPointer<AboutState> self(this);
    QPointer<state::Container> container = m_container;
    m_deleting = true; // a second press while the question is up is ignored too
    auto asking = m_ask(Question::confirm(i18n::trKey(u"delete_my_data_confirm"_s),
                                          i18n::trKey(u"delete_my_data_message"_s), i18n::trKey(u"delete_my_data"_s),
                                          true));
    const std::optional<QString> answer = co_await std::move(asking);
    if (!self) co_return;
    // On refusal the flag drops without changed, since the view has not been told of it yet.
    if (answer != u"yes"_s || !container) {
        m_deleting = false;
        Q_EMIT flowDone();
        co_return;
    }
    // Only now does the view learn of m_deleting, so the progress layer appears after the
    // confirmation and not behind the question.
    Q_EMIT changed();
    const auto service = container->read(state::tarvonetRepositoryProvider);
    bool confirmed = false;
    try {
        // The service goes first: if it fails or does not confirm, the local data stays untouched
        // and the user can try again.
        auto deleting = service->deleteAllData();
        confirmed = co_await std::move(deleting);
    } catch (...) {
        log::caught(u"settings deleteAllData");
    }
    // Once the service has forgotten the data, every local step runs even when one fails, and a
    // failure is told: the user is not told the device is clean while something stayed on it.
    bool localFailed = false;
    if (confirmed && container) {
        const auto database = container->read(state::appDatabaseProvider);
        const auto playlists = container->read(state::playlistRepositoryProvider);
        std::optional<std::vector<db::Playlist>> all;
        try {
            auto reading = database->allPlaylists();
            all = co_await std::move(reading);
        } catch (...) {
            log::caught(u"settings deleteMyData playlists");
            localFailed = true;
        }
        if (all) {
            for (const auto& p : *all) {
                // Each playlist has its own try, so one that cannot be removed does not keep the
                // others on the device.
                try {
                    auto removing = playlists->remove(p.id);
                    co_await std::move(removing);
                } catch (...) {
                    log::caught(u"settings deleteMyData playlist");
                    localFailed = true;
                }
            }
            try {
                auto resetting = database->resetContent();
                co_await std::move(resetting);
            } catch (...) {
                log::caught(u"settings deleteMyData reset");
                localFailed = true;
            }
        }
        // Tested again because the container may have gone during the waits; invalidating makes
        // readers fetch a content repository that matches the emptied database.
        if (container) container->invalidate(state::contentRepoForActivePlaylistProvider);
    }
    if (!self) co_return;
    m_deleting = false;
    Q_EMIT changed();
    if (!confirmed) {
        Q_EMIT message(i18n::trKey(u"delete_data_failed"_s));
    } else if (localFailed) {
        Q_EMIT message(i18n::trKey(u"delete_data_local_failed"_s));
    } else {
        Q_EMIT message(i18n::trKey(u"data_deleted"_s));
        backToFirstPage();
    }
    // Going back to the first page can destroy this object, so the pointer is tested once more
    // before the last signal.
    if (self) Q_EMIT flowDone();
}

void AboutState::openAddress(const QString& address) {
    // Reports only failure; when the browser opens, the page stays silent.
    if (!m_open(address)) Q_EMIT message(i18n::trKey(u"couldnt_open_browser"_s));
}

void AboutState::openPrivacy() { openAddress(privacyPageAddress(serviceBaseUrl())); }
void AboutState::openTerms() { openAddress(termsPageAddress(serviceBaseUrl())); }

void AboutState::openLegalNotice() {
    if (!m_container) return;
    const state::OpenSettingsPage open = m_container->read(state::openLegalNoticeProvider);
    runDetached(open(), u"settingsLegalNotice"_s);
}

// Only signals: showing the licence page is left to the view.
void AboutState::openLicences() { Q_EMIT licencesWanted(); }

} // namespace tarvo::features::settings

namespace tarvo::features::settings {

// Delegates bind to these role names, so renaming one breaks the view; the `package` field goes
// out as "packageName".
std::vector<state::RowRole<LicenceRow>> LicenceRow::roles() {
    return {{"packageName", &LicenceRow::package}, {"licence", &LicenceRow::licence}};
}

// Kept by hand, so a library added, dropped or relicensed needs its row changed here.
std::vector<LicenceRow> licenceRows() {
    return {{u"Qt 6"_s, u"GNU LGPL v3"_s},
            {u"libmpv"_s, u"GNU LGPL v2.1 or later"_s},
            {u"FFmpeg"_s, u"GNU LGPL v2.1 or later"_s},
            {u"SQLite"_s, u"Public domain"_s},
            {u"SQLiteCpp"_s, u"MIT"_s},
            {u"QCoro"_s, u"MIT"_s},
            {u"simdjson"_s, u"Apache 2.0"_s},
            {u"Expat"_s, u"MIT"_s},
            {u"zlib"_s, u"zlib"_s},
            {u"OpenSSL"_s, u"Apache 2.0"_s},
            {u"QtKeychain"_s, u"BSD 3-Clause"_s},
            {u"libqrencode"_s, u"GNU LGPL v2.1 or later"_s},
            {u"Protocol Buffers"_s, u"BSD 3-Clause"_s},
            {u"Material Design Icons"_s, u"Apache 2.0"_s},
            {u"Inter, Manrope, JetBrains Mono"_s, u"SIL Open Font License 1.1"_s}};
}

// Filled once, which fits the constant `licences` property: the list does not change while the
// page lives.
LicencesState::LicencesState(QObject* parent) : QObject(parent) { m_rows.setRows(licenceRows()); }

} // namespace tarvo::features::settings
