/*
 * Puts a test at the far end of the overlays' seams: the fakes answer from public fields the test
 * fills and note the calls made on them. OverlayFixture hands their addresses to a container, so
 * whatever reads a seam's provider there reaches the fake. LocalUpdateManifest stands apart from
 * the fixture and serves tests that go through the update service itself. It changes settings of
 * the whole process, so it has to be in scope for as long as the service is used.
 */
#pragma once

// Fakes of the seams the scaffold's overlays use (guide, recorder, sharing, account, update) and
// a container over an in-memory database that hands them out.

#include "app/scaffold/overlays/ExpiryNotice.h"
#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "core/Preferences.h"
#include "core/SelfUpdate.h"
#include "core/ServiceAddress.h"
#include "core/i18n/LocaleController.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/notifications/NotificationBadge.h"
#include "state/prefs/PrefHolders.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarvo::test {

using namespace tarvo::app;

// Milliseconds, chosen on a whole second: 1'760'000'000 s.
constexpr qint64 kStartMs = 1'760'000'000'000;

// The three lookups are independent: a channel listed in hidden or adult is still found by
// findChannel() if names has it, so a test can set each reason for skipping a reminder by itself.
class FakeGuide final : public GuideRemindersSeam {
public:
    QSet<QString> hidden;
    QMap<QString, QString> names; // channel id -> name; others are not found
    QSet<QString> adult;
    QStringList watched;
    int changes{0};
    // Only the channel id decides; the other arguments are ignored.
    QCoro::Task<bool> channelHidden(QString, QString channelId, QSet<QString>, QSet<QString>) override {
        co_return hidden.contains(channelId);
    }
    QCoro::Task<std::optional<LiveChannel>> findChannel(QString, QString channelId) override {
        if (!names.contains(channelId)) co_return std::nullopt;
        co_return LiveChannel(channelId, names.value(channelId));
    }
    QCoro::Task<bool> adultFilteredOut(LiveChannel channel) override { co_return adult.contains(channel.streamId()); }
    void remindersChanged() override { ++changes; }
    void watch(const LiveChannel& channel) override { watched << channel.streamId(); }
};

class FakeRecorder final : public RecordingsSeam {
public:
    std::vector<ScheduledRecordingRow> rows;
    std::vector<ActiveRecordingRow> active;
    QList<qint64> stoppedScheduled;
    QCoro::Task<std::vector<ScheduledRecordingRow>> schedule() override { co_return rows; }
    // Gives the same rows as schedule(), so the schedule counts as loaded from the start.
    [[nodiscard]] std::vector<ScheduledRecordingRow> loadedSchedule() const override { return rows; }
    [[nodiscard]] std::vector<ActiveRecordingRow> activeRecordings() const override { return active; }
    // Notes the id even when no row has it, and removes the matching row, so the next schedule()
    // no longer lists the recording.
    QCoro::Task<void> stopScheduled(qint64 id) override {
        stoppedScheduled << id;
        std::erase_if(rows, [id](const auto& r) { return r.id == id; });
        co_return;
    }
    // Any address that is not empty belongs to channel 7; an empty one has no channel.
    QCoro::Task<std::optional<LiveChannel>> channelForStream(QString url) override {
        if (url.isEmpty()) co_return std::nullopt;
        co_return LiveChannel(QStringLiteral("7"), QStringLiteral("News 24"));
    }
};

// Overrides nothing: sharing behaves as the seam's base class defines it.
class FakeShares final : public SharesSeam {};

class FakeAccount final : public AccountSeam {
public:
    // Empty until a test sets it, which means no active account.
    std::optional<ActiveAccount> account;
    int opened{0};
    [[nodiscard]] std::optional<ActiveAccount> activeAccount() const override { return account; }
    void openPlaylists() override { ++opened; }
};

// The real update service, except that the browser is only noted.
class BrowserNotingUpdate final : public UpdateSeam {
public:
    QStringList opened;
    bool openInBrowser(const QString& url) override {
        opened << url;
        // Reports success, so the caller goes on as if a browser had opened.
        return true;
    }
};

// A container over an in-memory database with the seams replaced by fakes.
class OverlayFixture : public ::testing::Test {
protected:
    OverlayFixture() {
        // Static, so it outlives every fixture. The locale controller is one object for the
        // process and is asked for here while these preferences are the current ones; otherwise it
        // could first be made over a test's own, which end with that test.
        static const std::unique_ptr<Preferences> localePrefs = Preferences::inMemory();
        Preferences::setInstance(localePrefs.get());
        (void)i18n::LocaleController::instance();
        // From here on the test's own preferences are current, before the container is made.
        Preferences::setInstance(prefs.get());
        container = std::make_unique<state::Container>();
        container->overrideValue(state::preferencesProvider, prefs.get());
        container->overrideWith(state::appDatabaseProvider, [](state::Ref& ref) {
            return state::openAppDatabase(ref, {QStringLiteral(":memory:")});
        });
        // The seams are passed as bare pointers to members. Those are declared before container
        // and so outlive it.
        container->overrideValue(guideRemindersSeamProvider, static_cast<GuideRemindersSeam*>(&guide));
        container->overrideValue(recordingsSeamProvider, static_cast<RecordingsSeam*>(&recorder));
        container->overrideValue(sharesSeamProvider, static_cast<SharesSeam*>(&shares));
        container->overrideValue(accountSeamProvider, static_cast<AccountSeam*>(&account));
        container->overrideValue(updateSeamProvider, static_cast<UpdateSeam*>(&update));
        // The scaffold over these overlays starts the catalogue warm-up and the bell's update
        // check: neither reaches out of the test.
        container->overrideWith(state::contentPrefetchProvider,
                                [](std::shared_ptr<state::Ref>) -> QCoro::Task<bool> { co_return true; });
        container->overrideWith(state::updateCheckProvider, [](std::shared_ptr<state::Ref>) -> QCoro::Task<UpdateInfo> {
            co_return UpdateInfo::none();
        });
    }
    // The container goes while the preferences and fakes it uses still exist. The global pointer
    // is cleared next, before prefs is destroyed, or it would dangle.
    ~OverlayFixture() override {
        container.reset();
        Preferences::setInstance(nullptr);
    }

    db::AppDatabase& database() { return *container->read(state::appDatabaseProvider); }

    // The first id alone gets the final true: {"a", "b"} stores a with true and b with false. The
    // ids must differ, and no other playlists may be stored, because the wait compares the size of
    // the whole list with the number of ids.
    void addPlaylists(const QStringList& ids) {
        for (const auto& id : ids) {
            await(database().upsertPlaylist(
                db::PlaylistsCompanion::insert(id, id, QStringLiteral("xtream"), 1, {}, {}, {}, id == ids.first())));
        }
        // The provider follows the database with a delay, and value() is null until it has a list,
        // hence the null check inside the wait.
        ASSERT_TRUE(waitUntil([&] {
            const auto* list = container->read(state::playlistsProvider).value();
            return list && list->size() == static_cast<size_t>(ids.size());
        }));
    }

    // Counts backwards from the fake clock: at 1'760'000'000 s, 90 gives a start of 1'759'999'910,
    // already due, while -3600 gives 1'760'003'600, an hour ahead.
    void addReminder(const QString& id, const QString& channel, qint64 secondsAgo, const QString& title) {
        await(database().addReminder(db::RemindersCompanion::insert(id, QStringLiteral("default"), channel,
                                                                    clock->nowSeconds() - secondsAgo, title)));
    }

    // Joins two queries, as a reminder may be upcoming, due or both. An id found by both is listed
    // once, and those from the first query come first.
    QStringList storedReminderIds() {
        QStringList ids;
        for (const auto& r : await(database().upcomingReminders(QStringLiteral("default"), 0))) ids << r.id;
        for (const auto& r : await(database().dueReminders(QStringLiteral("default"), clock->nowSeconds())))
            if (!ids.contains(r.id)) ids << r.id;
        return ids;
    }

    // Declared first, so the fake time is in place before the other members are made.
    ScopedFakeClock clock{kStartMs};
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    FakeGuide guide;
    FakeRecorder recorder;
    FakeShares shares;
    FakeAccount account;
    BrowserNotingUpdate update;
    std::unique_ptr<state::Container> container;
};

// The update service's manifest on a loopback HTTPS fake: the service address points at it and
// its certificate is trusted while this lives. The installer it names answers 404.
class LocalUpdateManifest {
public:
    // server is declared above the other members, so it is already running when this body asks for
    // its certificate and address.
    explicit LocalUpdateManifest(const QString& version, const QString& notes = {})
        : m_original(QSslConfiguration::defaultConfiguration()) {
        // Extends a copy of the default configuration, so the usual authorities stay and
        // m_original is left as it was for the destructor.
        QSslConfiguration conf = m_original;
        conf.addCaCertificates(QSslCertificate::fromData(server.certificatePem()));
        QSslConfiguration::setDefaultConfiguration(conf);
        setServiceBaseUrlOverride(QString::fromStdString(server.baseUrl()));
        installerUrl = server.url(QStringLiteral("/files/TarvoTV-Setup.exe")).toString();
        // sha256 has the 64 hex digits of a real digest, so the field is well formed.
        const QJsonObject manifest{{"versionCode", 999}, {"versionName", version}, {"url", installerUrl},
                                   {"notes", notes},     {"size", 4096},           {"sha256", QString(64, u'a')}};
        server.route("/apks/windows/version.json", FakeResponse::json(QJsonDocument(manifest).toJson().toStdString()));
        server.route("/files/TarvoTV-Setup.exe", FakeResponse::text("gone", 404));
        // Plays a machine the installer runs on; elsewhere no update would be offered at all.
        WindowsInstaller::setLauncher(&m_launcher);
        // The installer is staged below the temporary folder: a private one, removed afterwards.
        m_oldTmp = qgetenv("TMPDIR");
        // m_tmp was created with the members, so it lies in the former temporary folder and not
        // inside itself.
        qputenv("TMPDIR", m_tmp.path().toUtf8());
    }
    // Undoes the process-wide changes before any member is destroyed: the launcher pointer is
    // cleared while m_launcher is alive, and TMPDIR leaves the private folder before that is
    // removed.
    ~LocalUpdateManifest() {
        qputenv("TMPDIR", m_oldTmp);
        WindowsInstaller::setLauncher(nullptr);
        setServiceBaseUrlOverride(QString());
        QSslConfiguration::setDefaultConfiguration(m_original);
        WindowsInstaller::forgetPromises();
    }
    LocalUpdateManifest(const LocalUpdateManifest&) = delete;
    LocalUpdateManifest& operator=(const LocalUpdateManifest&) = delete;

    FakeHttpServer server{FakeHttpServer::Options{.https = true}};
    QString installerUrl;

private:
    // Throws, so a flow that gets as far as starting the installer ends in an UpdateError and no
    // process is started.
    struct RunnableLauncher final : InstallerLauncher {
        void startDetached(const QString&, const QStringList&) override { throw UpdateError("not started in tests"); }
    };
    QSslConfiguration m_original;
    RunnableLauncher m_launcher;
    QTemporaryDir m_tmp;
    QByteArray m_oldTmp;
};

} // namespace tarvo::test
