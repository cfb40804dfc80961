#pragma once

#include "core/SecureStorage.h"
#include "data/database/AppDatabase.h"
#include "data/sources/Completion.h"
#include "data/sources/StreamProbe.h"
#include "data/sources/XtreamAccount.h"
#include "data/sources/XtreamTypes.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace tarvo {

class XtreamApi;

// A playlist's secret as the secure store keeps it.
struct XtreamCreds {
    QString username;
    QString password;
    std::optional<QString> m3uUrl;

    [[nodiscard]] QString toJson() const;
    // None for text that is not a JSON object.
    [[nodiscard]] static std::optional<XtreamCreds> fromJson(const QString& text);
};

// What a provider login comes down to.
struct XtreamConfig {
    QString base;
    QString password;
    QString username;
    friend bool operator==(const XtreamConfig&, const XtreamConfig&) = default;
};

struct AccountProbe {
    std::optional<XtreamAccount> account;
    bool refused{false};
};

// Where a playlist's login is, as far as this run can tell.
struct LoginLookup {
    bool found{true};
    // No keyring answers on this desktop, so a login lives only as long as the run that took it.
    bool noKeyring{false};
};

// Steps of deleting a playlist that live in higher layers (hidden sets, colour and icon).
struct PlaylistCleanup {
    std::function<void(const QString& playlistId)> clearHiddenSets;
    std::function<void(const QString& playlistId)> forgetColour;
};

// An M3U address whose server answered that there is nothing there (404, 410): the server was
// reached, the address is wrong.
class M3uNotFoundException : public XtreamException {
public:
    explicit M3uNotFoundException(int status);
};

// Lets whoever started an add or an edit stop it, and tells them how far it got. Stopping aborts
// the provider request in flight and writes nothing more (a login already written is taken back);
// once the save has begun its final writes it can no longer be stopped and runs to its end.
// Copies share one state; a default one is simply never stopped.
class SaveStop {
public:
    enum class Stage { checking, storing };

    SaveStop();

    // True when the save stops; false when it had already begun its final writes.
    bool stop();
    [[nodiscard]] bool stopped() const { return m_state->stopped; }
    [[nodiscard]] Stage stage() const { return m_state->stage; }
    void enter(Stage stage) { m_state->stage = stage; }
    // From here on the save runs to its end; false (and nothing changes) when it was stopped.
    bool commit();
    // Runs `fn` when the save is stopped, at once when it already is, until `forget(id)`.
    int onStop(std::function<void()> fn);
    void forget(int id);
    [[nodiscard]] CancelCheck check() const;

private:
    struct State {
        bool stopped{false};
        bool committed{false};
        Stage stage{Stage::checking};
        int next{1};
        std::vector<std::pair<int, std::function<void()>>> hooks;
    };
    std::shared_ptr<State> m_state;
};

// Adds, edits, activates and deletes playlists; keeps their credentials in the secure store
// and learns which scheme each provider answers on.
class PlaylistRepository {
public:
    static constexpr qint64 kSilenceHoldMs = 600'000;
    static constexpr qint64 kOfflineHoldMs = 60'000;
    static constexpr qint64 kReachAskTimeoutMs = 5'000;
    static constexpr qint64 kReachStaggerMs = 1'000;
    static constexpr qint64 kM3uTimeoutMs = 30'000;

    [[nodiscard]] static QString secretKey(const QString& playlistId);

    explicit PlaylistRepository(db::AppDatabase& db, std::optional<SerialSecureStorage> store = std::nullopt,
                                PlaylistCleanup cleanup = {});
    ~PlaylistRepository();
    PlaylistRepository(const PlaylistRepository&) = delete;
    PlaylistRepository& operator=(const PlaylistRepository&) = delete;

    [[nodiscard]] db::AppDatabase::Watch<std::vector<db::Playlist>> watch(
        db::AppDatabase::Listener<std::vector<db::Playlist>> listener = {});
    QCoro::Task<std::optional<db::Playlist>> byId(QString id);
    QCoro::Task<> setActive(QString id);
    QCoro::Task<> rename(QString id, QString name);
    QCoro::Task<> remove(QString id);

    // A stopped add or edit fails with RequestCancelledException and leaves everything as it was
    // (unless it had already begun its final writes, see SaveStop).
    QCoro::Task<db::Playlist> addM3u(QString name, QString m3uUrl, std::optional<QString> epgUrl, SaveStop stop = {});
    QCoro::Task<db::Playlist> updateM3u(QString id, QString name, QString m3uUrl, std::optional<QString> epgUrl,
                                        SaveStop stop = {});
    QCoro::Task<db::Playlist> addXtream(QString name, QString serverUrl, QString username, QString password,
                                        SaveStop stop = {});
    QCoro::Task<db::Playlist> updateXtream(QString id, QString name, QString serverUrl, QString username,
                                           QString password, SaveStop stop = {});

    // The stored login; without a keyring, the one kept for this run (none when there is none).
    QCoro::Task<std::optional<XtreamCreds>> getCreds(QString id);
    // Whether the playlist has the login its type needs (Xtream: a user name; M3U: the address).
    // A keyring that fails otherwise than by being absent reaches the caller.
    QCoro::Task<LoginLookup> findLogin(db::Playlist playlist);
    // The playlist's login was saved while no keyring answered: it is held in this process's memory
    // only (never on disk) and is asked for again at the next start.
    [[nodiscard]] static bool loginKeptForThisRunOnly(const QString& id);
    // Drops every login held for this run, as the end of the process does (tests of a next start).
    static void forgetLoginsOfThisRun();
    QCoro::Task<std::optional<XtreamConfig>> resolveXtreamConfig(db::Playlist playlist);
    QCoro::Task<std::optional<XtreamConfig>> resolveReachableXtreamConfig(db::Playlist playlist);
    QCoro::Task<std::unique_ptr<XtreamApi>> buildXtreamApi(db::Playlist playlist);
    QCoro::Task<AccountProbe> fetchAccountProbe(db::Playlist playlist);
    QCoro::Task<bool> providerReachable(db::Playlist playlist);
    QCoro::Task<std::optional<QString>> lineKeyOf(QString id);

    [[nodiscard]] static std::optional<XtreamConfig> tryXtreamFromUrl(const QString& address);
    // Stopping `stop` aborts the download.
    static QCoro::Task<int> probeM3uChannelCount(QString address, SaveStop stop = {});

    // Reasons of the last refused account probe and the last unanswered reachability check,
    // free of addresses and logins.
    [[nodiscard]] static std::optional<QString> lastAccountProbeFailure();
    [[nodiscard]] static std::optional<QString> lastReachFailure();
    // Addresses and login values removed, white space collapsed.
    [[nodiscard]] static QString scrubReason(const QString& text);
    // How long a scheme probe that failed this way is trusted, given the hold so far.
    [[nodiscard]] static qint64 holdAfterFailure(const std::exception_ptr& failure, qint64 hold);

    // The base remembered as verified for a playlist (tests and diagnostics).
    [[nodiscard]] std::optional<QString> verifiedBase(const QString& id) const;
    [[nodiscard]] bool hasSchemeHold(const QString& id) const { return m_holds.contains(id); }
    // The name lookup of the scheme probe's clients (the network stack's own when unset).
    void setNameLookup(HostLookup lookup) { m_nameLookup = std::move(lookup); }

private:
    struct SchemeHold {
        qint64 at{0};
        QString base;
        qint64 holdMs{0};
        QByteArray sig;
    };
    struct Reachable {
        QString base;
        qint64 holdMs{0};
        bool verified{false};
        // Why the first candidate failed, when none authenticated.
        std::exception_ptr firstFailure;
    };

    [[nodiscard]] std::unique_ptr<XtreamApi> trialClient(const QString& base, const QString& user,
                                                         const QString& password) const;
    QCoro::Task<Reachable> reachableBase(QString base, QString user, QString password, SaveStop stop = {});
    QCoro::Task<QString> authenticatedReachableBase(QString base, QString user, QString password, SaveStop stop);
    QCoro::Task<> storeCredsUnlessStopped(QString id, XtreamCreds creds, bool keepsPrevious, SaveStop stop);
    QCoro::Task<std::optional<QString>> lineClash(QString address, std::optional<QString> user);
    QCoro::Task<std::optional<QString>> lineKeyFor(db::Playlist playlist);
    // Keeps the login in the keyring or, when no keyring answers, in memory for this run.
    QCoro::Task<> writeCreds(QString id, XtreamCreds creds);
    QCoro::Task<> insertNewRow(db::PlaylistsCompanion row, bool activate);
    QCoro::Task<bool> runReachCheck(QString serverUrl, QString playlistId);
    // Forgets the stored list files of an M3U playlist, all but `keep` (a scoped cache key).
    QCoro::Task<> dropStoredM3uFiles(QString id, std::optional<QString> keep);

    db::AppDatabase& m_db;
    SerialSecureStorage m_store;
    PlaylistCleanup m_cleanup;
    QHash<QString, QString> m_verified;
    QHash<QString, SchemeHold> m_holds;
    QHash<QString, Completion<bool>> m_reachInFlight;
    std::unique_ptr<QNetworkAccessManager> m_http;
    HostLookup m_nameLookup;
    // Expires with the repository: a reach check resumed after it (its asks wait on the process's
    // host guard) leaves the members alone.
    std::shared_ptr<const bool> m_alive{std::make_shared<const bool>(true)};
};

} // namespace tarvo
