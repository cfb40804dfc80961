/*
 * Adds, edits, removes and probes playlists, keeping the row in the database and the login in the
 * secure store, or in memory for this run when no keyring answers. An Xtream save first finds a
 * base address that authenticates, then stores the login and then the row; an M3U save asks
 * nothing of the network. A SaveStop travels through each save and can end it until the login is
 * stored and commit succeeds. Readers later join row and login into a configuration, remembering
 * per playlist which base worked and which failed probe should not be repeated yet. The remaining
 * methods check accounts, hosts and list files.
 */
#include "data/repositories/PlaylistRepository.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/domain/StreamUrl.h"
#include "data/m3u/M3uParser.h"
#include "data/repositories/M3uContentRepository.h"
#include "data/sources/BodyText.h"
#include "data/sources/EpgIngest.h"
#include "data/sources/ProviderGuard.h"
#include "data/sources/ReplyBody.h"
#include "data/sources/XtreamApi.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

#include <QCoroNetworkReply>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo {
using namespace tarvo::db;

namespace {

// One slot for the whole process: the text of the latest refused account probe, already scrubbed.
// The next probe that gets in, or fails with an error that is no refusal, empties it, whichever
// playlist it was for.
std::optional<QString>& accountProbeNote() {
    static std::optional<QString> note;
    return note;
}

// Likewise one slot for all playlists: a failed reach check fills it and the next successful one
// empties it.
std::optional<QString>& reachNote() {
    static std::optional<QString> note;
    return note;
}

// Logins saved while no keyring answered, by playlist id: this process's memory only, so they
// end with the run (the main thread is their only user).
QHash<QString, XtreamCreds>& loginsForThisRun() {
    static QHash<QString, XtreamCreds> logins;
    return logins;
}

// An M3U login is its address, which must be more than blanks. For the other kind a user name is
// enough; an empty password still counts as a login.
bool holdsLogin(const QString& type, const XtreamCreds& creds) {
    if (type == u"m3u") return creds.m3uUrl && !creds.m3uUrl->trimmed().isEmpty();
    return !creds.username.isEmpty();
}

// Only has to change when one of the three changes; it never leaves memory.
QByteArray signatureOf(const QString& base, const QString& user, const QString& password) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& part : {base, user, password}) {
        const QByteArray bytes = part.toUtf8();
        // The byte length in front of each part makes the boundaries count: "ab" and "c" are
        // hashed as 2:ab1:c, "a" and "bc" as 1:a2:bc. Joined bare, both would be the same bytes
        // and an edit could go unnoticed.
        h.addData(QByteArray::number(bytes.size()));
        h.addData(":");
        h.addData(bytes);
    }
    return h.result();
}

QString hostOf(const QString& address) {
    // Text without a scheme is parsed as a path and has no host, so it comes out as "?" and not as
    // itself.
    const QString host = QUrl(address).host();
    return host.isEmpty() ? u"?"_s : host;
}

// Takes each web address out up to the next white space, path and query included, since either can
// carry a login.
QString removeAddresses(const QString& text) {
    static const QRegularExpression web(u"https?://\\S*"_s, QRegularExpression::CaseInsensitiveOption);
    return QString(text).remove(web);
}

QString clashMessage(const QString& name) { return u"That provider is already added as \""_s + name + u"\"."_s; }

void throwIfStopped(const SaveStop& stop) {
    if (stop.stopped()) throw RequestCancelledException();
}

// A GET that ends with its reply, after `timeoutMs` on the app clock or when `stop` is stopped
// (then aborted).
QCoro::Task<QNetworkReply*> timedGet(QNetworkAccessManager& http, QNetworkRequest request, qint64 timeoutMs,
                                     SaveStop stop = {}) {
    QNetworkReply* reply = http.get(request);
    // The timer and the hook may fire when the reply is already deleted; the guarded pointer is
    // null by then and they do nothing.
    QPointer<QNetworkReply> guarded(reply);
    // Both callbacks write to locals of this coroutine by reference. They must be cancelled and
    // forgotten before it returns, or a late call would write into a frame that is gone.
    bool stopped = false;
    const int hook = stop.onStop([guarded, &stopped]() {
        // A reply that has already finished is left as it is, so a late stop or time-out never
        // marks a completed answer as aborted.
        if (guarded && guarded->isRunning()) {
            stopped = true;
            guarded->abort();
        }
    });
    bool timedOut = false;
    const auto timer = Clock::instance().callLater(timeoutMs, reply, [guarded, &timedOut]() {
        if (guarded && guarded->isRunning()) {
            timedOut = true;
            guarded->abort();
        }
    });
    // A stop that came before this call runs its hook inside onStop and aborts the reply at once;
    // there is then nothing left to wait for.
    if (reply->isRunning()) {
        auto finished = qCoro(reply).waitForFinished();
        co_await finished;
    }
    // The time-out's (or the stop's) abort resumed us inside abort(); the caller frees the reply
    // and its manager.
    if (timedOut || stopped) {
        auto leaveAbort = sleepFor(0, reply);
        co_await leaveAbort;
    }
    Clock::instance().cancel(timer);
    stop.forget(hook);
    // An aborted reply looks the same whether the clock or the user ended it, so the time-out is
    // recorded on the reply itself for the caller to read.
    if (timedOut) reply->setProperty("tarvoTimedOut", true);
    co_return reply;
}

} // namespace

// Copies share one state. That is what lets a save pass its SaveStop by value from coroutine to
// coroutine while the holder of any copy can stop them all.
SaveStop::SaveStop() : m_state(std::make_shared<State>()) {}

// False means the save has committed and will run to its end. Stopping twice answers true again
// without running the hooks a second time.
bool SaveStop::stop() {
    if (m_state->committed) return false;
    if (m_state->stopped) return true;
    // The flag is set before the hooks run: code they wake already sees the stop, and a hook
    // registered meanwhile runs at once instead of being lost.
    m_state->stopped = true;
    // A hook may forget itself or others while it runs.
    const auto hooks = std::move(m_state->hooks);
    m_state->hooks.clear();
    for (const auto& [id, fn] : hooks) fn();
    return true;
}

// The counterpart of stop: whichever comes first wins and the other then answers false. After a
// commit the hooks are dropped, so nothing can abort the rest of the save.
bool SaveStop::commit() {
    if (m_state->stopped) return false;
    m_state->committed = true;
    m_state->hooks.clear();
    return true;
}

int SaveStop::onStop(std::function<void()> fn) {
    const int id = m_state->next++;
    // A hook that comes too late to be called by stop is called here. Its id then names nothing in
    // the list, and forgetting it is harmless.
    if (m_state->stopped) fn();
    else m_state->hooks.emplace_back(id, std::move(fn));
    return id;
}

void SaveStop::forget(int id) {
    auto& hooks = m_state->hooks;
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [id](const auto& h) { return h.first == id; }), hooks.end());
}

// The check holds the state itself and not this object, so a request may keep asking it after the
// SaveStop is gone.
CancelCheck SaveStop::check() const {
    return [state = m_state]() { return state->stopped; };
}

M3uNotFoundException::M3uNotFoundException(int status)
    : XtreamException(XtreamErrorKind::network,
                      u"Playlist file was not found (HTTP "_s + QString::number(status) + u")"_s) {}

QString XtreamCreds::toJson() const {
    QJsonObject o;
    o.insert(u"username"_s, username);
    o.insert(u"password"_s, password);
    // Left out when absent, so that fromJson gives back no address and not an empty one.
    if (m3uUrl) o.insert(u"m3uUrl"_s, *m3uUrl);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<XtreamCreds> XtreamCreds::fromJson(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    // Tolerates values of another type: a user name stored as the number 12345 reads as "12345",
    // and a missing or null one as empty text. Only text that is not a JSON object makes the whole
    // login unreadable.
    auto asText = [](const QJsonValue& v) -> QString {
        if (v.isString()) return v.toString();
        if (v.isUndefined() || v.isNull()) return {};
        if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
        if (v.isBool()) return v.toBool() ? u"true"_s : u"false"_s;
        return QString::fromUtf8(QJsonDocument(v.isObject() ? QJsonDocument(v.toObject()) : QJsonDocument(v.toArray()))
                                     .toJson(QJsonDocument::Compact));
    };
    XtreamCreds c;
    c.username = asText(o.value(u"username"_s));
    c.password = asText(o.value(u"password"_s));
    const QJsonValue m3u = o.value(u"m3uUrl"_s);
    if (!m3u.isUndefined() && !m3u.isNull()) c.m3uUrl = asText(m3u);
    return c;
}

// MigrationService writes under this same key. Changing its form would cut existing playlists off
// from their stored logins.
QString PlaylistRepository::secretKey(const QString& playlistId) { return u"playlist_secret_"_s + playlistId; }

PlaylistRepository::PlaylistRepository(AppDatabase& db, std::optional<SerialSecureStorage> store,
                                       PlaylistCleanup cleanup)
    : m_db(db), m_store(store ? *store : appSecureStorage), m_cleanup(std::move(cleanup)),
      m_http(std::make_unique<QNetworkAccessManager>()) {}

PlaylistRepository::~PlaylistRepository() = default;

AppDatabase::Watch<std::vector<Playlist>> PlaylistRepository::watch(
    AppDatabase::Listener<std::vector<Playlist>> listener) {
    return m_db.watchPlaylists(std::move(listener));
}

QCoro::Task<std::optional<Playlist>> PlaylistRepository::byId(QString id) {
    auto read = m_db.playlistById(id);
    co_return co_await std::move(read);
}

QCoro::Task<> PlaylistRepository::setActive(QString id) {
    auto activate = m_db.setActivePlaylist(id);
    co_await std::move(activate);
}

QCoro::Task<> PlaylistRepository::rename(QString id, QString name) {
    const QString trimmed = name.trimmed();
    // A blank name keeps the old one, without an error to the caller.
    if (trimmed.isEmpty()) co_return;
    PlaylistsCompanion patch;
    patch.name = trimmed;
    auto writeName = m_db.patchPlaylist(id, patch);
    co_await std::move(writeName);
}

// The row goes first: when that fails the exception leaves here with the login and the stored
// files untouched. Once it is gone, the remaining steps all run even if the keyring throws.
QCoro::Task<> PlaylistRepository::remove(QString id) {
    auto deleteRow = m_db.deletePlaylist(id);
    co_await std::move(deleteRow);
    auto dropFiles = dropStoredM3uFiles(id, std::nullopt);
    co_await std::move(dropFiles);
    loginsForThisRun().remove(id);
    // The row is gone: a keyring that refuses to forget the login must not leave the playlist's
    // hidden sets and looks behind. The refusal still reaches the caller afterwards.
    std::exception_ptr storeFailure;
    try {
        auto forgetSecret = m_store.remove(secretKey(id));
        co_await std::move(forgetSecret);
    } catch (const SecureStoreUnavailable&) {
        // No keyring: it holds nothing of ours to forget.
    } catch (...) {
        storeFailure = std::current_exception();
    }
    if (m_cleanup.clearHiddenSets) m_cleanup.clearHiddenSets(id);
    if (m_cleanup.forgetColour) m_cleanup.forgetColour(id);
    m_verified.remove(id);
    m_holds.remove(id);
    if (storeFailure) std::rethrow_exception(storeFailure);
}

QCoro::Task<> PlaylistRepository::dropStoredM3uFiles(QString id, std::optional<QString> keep) {
    // A stored list file is tens of megabytes: it goes with its playlist, or with its address.
    const QString prefix = u"m3u:"_s + id + u"::v4::"_s + M3uContentRepository::kFilePrefix;
    auto drop = [prefix, keep](db::Connection& c) {
        // The prefix is compared with substr because in a LIKE pattern its underscore would match
        // any character.
        c.execute(u"DELETE FROM content_cache WHERE substr(cache_key, 1, ?) = ? AND cache_key <> ?"_s,
                  {qint64(prefix.size()), prefix, keep.value_or(QString())});
    };
    try {
        auto run = m_db.run(std::move(drop));
        co_await std::move(run);
    } catch (...) {
        // Left-over files only take up room, so a failure is logged and the removal or edit that
        // called this goes on.
        log::caught(u"PlaylistRepository.dropStoredM3uFiles");
    }
}

QCoro::Task<> PlaylistRepository::writeCreds(QString id, XtreamCreds creds) {
    try {
        auto write = m_store.write(secretKey(id), creds.toJson());
        co_await std::move(write);
    } catch (const SecureStoreUnavailable& e) {
        // Never a file instead: the login stays in memory and is asked for again next time.
        loginsForThisRun().insert(id, creds);
        log::line(u"PLAYLIST", {{u"login_store", u"memory, this run only"_s},
                                {u"missing", u"system keyring"_s},
                                {u"reason", QString::fromUtf8(e.what())}});
        co_return;
    }
    // getCreds and findLogin look in memory before the keyring. An older login left there would go
    // on hiding the one just stored. Failures other than a missing keyring leave this method
    // before this line, and the memory copy then stays.
    loginsForThisRun().remove(id);
}

// The login of an add or an edit is written before its row. A save stopped while the store was
// busy takes it back (the previous login of an edit, nothing for a new playlist), so that what
// was stopped leaves nothing behind; otherwise the save commits and its row follows.
QCoro::Task<> PlaylistRepository::storeCredsUnlessStopped(QString id, XtreamCreds creds, bool keepsPrevious,
                                                          SaveStop stop) {
    throwIfStopped(stop);
    stop.enter(SaveStop::Stage::storing);
    // Read as any login is read: from the keyring, or from this run's memory when there is none.
    std::optional<XtreamCreds> previous;
    // The old login has to be read before the write below replaces it; afterwards there would be
    // nothing to put back. A stop during this read ends the save with the store unchanged.
    if (keepsPrevious) {
        auto readOld = getCreds(id);
        previous = co_await std::move(readOld);
        throwIfStopped(stop);
    }
    auto storeSecret = writeCreds(id, creds);
    co_await std::move(storeSecret);
    // Refused only when the stop came while the login was being written. From here on the save is
    // either committed or undone, never left half way.
    if (stop.commit()) co_return;
    try {
        if (previous) {
            auto putBack = writeCreds(id, *previous);
            co_await std::move(putBack);
        } else {
            // Also the way for an edit whose previous login could not be found. Memory is cleared
            // first because the keyring call may throw, and without a keyring memory is the only
            // place the login was.
            loginsForThisRun().remove(id);
            auto forget = m_store.remove(secretKey(id));
            co_await std::move(forget);
        }
    } catch (const SecureStoreUnavailable&) {
        // No keyring: the login was only ever in this run's memory, already taken back.
    } catch (...) {
        log::line(u"PLAYLIST", u"a stopped save could not take its login back"_s);
    }
    // Thrown even when the undo failed, so the caller never goes on to write the row.
    throw RequestCancelledException();
}

bool PlaylistRepository::loginKeptForThisRunOnly(const QString& id) { return loginsForThisRun().contains(id); }
void PlaylistRepository::forgetLoginsOfThisRun() { loginsForThisRun().clear(); }

// A new playlist's secret is written before its row: the row is what makes the playlist exist for
// everyone watching the list, so it must never appear without its login (a keyring that refuses
// the write then leaves nothing behind). A row that cannot be written takes its secret with it.
QCoro::Task<> PlaylistRepository::insertNewRow(PlaylistsCompanion row, bool activate) {
    const QString id = row.id.value();
    // C++ does not allow co_await inside a catch block. The exception is therefore carried out of
    // it, the secret is removed with ordinary awaits, and the original failure is thrown again at
    // the end.
    std::exception_ptr failure;
    try {
        auto insert = m_db.upsertPlaylist(std::move(row));
        co_await std::move(insert);
        if (activate) {
            auto makeActive = m_db.setActivePlaylist(id);
            co_await std::move(makeActive);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    loginsForThisRun().remove(id);
    try {
        auto forget = m_store.remove(secretKey(id));
        co_await std::move(forget);
    } catch (...) {
        // A failed cleanup is only logged, so that the caller learns why the row was not written
        // and not why the cleanup failed.
        log::caught(u"PlaylistRepository.insertNewRow cleanup");
    }
    std::rethrow_exception(failure);
}

QCoro::Task<Playlist> PlaylistRepository::addM3u(QString name, QString m3uUrl, std::optional<QString> epgUrl,
                                                 SaveStop stop) {
    // Nothing is asked of a provider: all that can take long is the local store.
    stop.enter(SaveStop::Stage::storing);
    // Looked up before anything is written, so a clash leaves neither a login nor a row.
    auto clashCheck = lineClash(m3uUrl, std::nullopt);
    if (const auto clash = co_await std::move(clashCheck))
        throw XtreamException(XtreamErrorKind::auth, clashMessage(*clash));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto existing = m_db.allPlaylists();
    // The very first playlist becomes the active one. The list is read before the insert, when it
    // can still be empty.
    const bool first = (co_await std::move(existing)).empty();
    // The row gets the host alone; the full address, which may contain a login, goes into the
    // secret. An address without a host stores null.
    const QString host = QUrl(m3uUrl).host();
    const Field<QString> server = host.isEmpty() ? Field<QString>::null() : Field<QString>(host);
    auto storeSecret = storeCredsUnlessStopped(id, XtreamCreds{QString(), QString(), m3uUrl}, false, stop);
    co_await std::move(storeSecret);
    auto insertRow = insertNewRow(PlaylistsCompanion::insert(id, name, u"m3u"_s, Clock::instance().nowMs(), server, {},
                                                             Field<QString>(epgUrl), first),
                                  first);
    co_await std::move(insertRow);
    auto reread = m_db.playlistById(id);
    const auto row = co_await std::move(reread);
    if (!row) throw XtreamException(XtreamErrorKind::unknown, u"The playlist was not stored"_s);
    co_return *row;
}

QCoro::Task<Playlist> PlaylistRepository::updateM3u(QString id, QString name, QString m3uUrl,
                                                    std::optional<QString> epgUrl, SaveStop stop) {
    const QString host = QUrl(m3uUrl).host();
    PlaylistsCompanion patch;
    patch.name = name;
    patch.type = u"m3u"_s;
    patch.serverUrl = host.isEmpty() ? Field<QString>::null() : Field<QString>(host);
    patch.epgUrl = Field<QString>(epgUrl);
    // Read before the patch overwrites it: the old guide address is needed further down to find
    // the guide made from it.
    auto before = m_db.playlistById(id);
    const auto previous = co_await std::move(before);
    auto storeSecret = storeCredsUnlessStopped(id, XtreamCreds{QString(), QString(), m3uUrl}, true, stop);
    co_await std::move(storeSecret);
    auto writeRow = m_db.patchPlaylist(id, patch);
    co_await std::move(writeRow);
    // The guide made from the address given before goes with it; the new one is made when the
    // guide is next read.
    const QString oldGuide = previous ? previous->epgUrl.value_or(QString()).trimmed() : QString();
    // Compared without outer spaces, so re-saving the same guide address keeps the guide. Clearing
    // the address differs from the old one and drops it too.
    if (!oldGuide.isEmpty() && oldGuide != epgUrl.value_or(QString()).trimmed()) {
        auto forget = [source = epgSourceIdFor(id, oldGuide)](db::Connection& c) {
            c.execute(u"DELETE FROM epg_sources WHERE id = ?"_s, {source});
        };
        auto run = m_db.run(std::move(forget));
        co_await std::move(run);
    }
    // The key of the address just saved is spared, so an edit that only changed the name keeps the
    // downloaded list. Files of earlier addresses go.
    auto dropFiles = dropStoredM3uFiles(id, u"m3u:"_s + id + u"::v4::"_s + M3uContentRepository::fileKeyFor(m3uUrl));
    co_await std::move(dropFiles);
    auto reread = m_db.playlistById(id);
    const auto row = co_await std::move(reread);
    if (!row) throw XtreamException(XtreamErrorKind::unknown, u"The playlist was not found"_s);
    co_return *row;
}

QCoro::Task<Playlist> PlaylistRepository::addXtream(QString name, QString serverUrl, QString username, QString password,
                                                    SaveStop stop) {
    // The provider is asked before anything is stored: a wrong login or a dead host ends the add
    // here with its own error.
    auto findBase = authenticatedReachableBase(serverUrl, username, password, stop);
    const QString base = co_await std::move(findBase);
    throwIfStopped(stop);
    stop.enter(SaveStop::Stage::storing);
    auto clashCheck = lineClash(base, username);
    if (const auto clash = co_await std::move(clashCheck))
        throw XtreamException(XtreamErrorKind::auth, clashMessage(*clash));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto existing = m_db.allPlaylists();
    const bool first = (co_await std::move(existing)).empty();
    auto storeSecret = storeCredsUnlessStopped(id, XtreamCreds{username, password, std::nullopt}, false, stop);
    co_await std::move(storeSecret);
    auto insertRow = insertNewRow(
        PlaylistsCompanion::insert(id, name, u"xtream"_s, Clock::instance().nowMs(), base, {}, {}, first), first);
    co_await std::move(insertRow);
    // The base has just authenticated, which spares the first use of the playlist another probe.
    m_verified.insert(id, base);
    auto reread = m_db.playlistById(id);
    const auto row = co_await std::move(reread);
    if (!row) throw XtreamException(XtreamErrorKind::unknown, u"The playlist was not stored"_s);
    co_return *row;
}

QCoro::Task<Playlist> PlaylistRepository::updateXtream(QString id, QString name, QString serverUrl, QString username,
                                                       QString password, SaveStop stop) {
    auto findBase = authenticatedReachableBase(serverUrl, username, password, stop);
    const QString base = co_await std::move(findBase);
    PlaylistsCompanion patch;
    patch.name = name;
    patch.type = u"xtream"_s;
    patch.serverUrl = base;
    // A playlist that was of the other type before must not keep its list and guide addresses next
    // to an Xtream login.
    patch.m3uUrl = Field<QString>::null();
    patch.epgUrl = Field<QString>::null();
    auto storeSecret = storeCredsUnlessStopped(id, XtreamCreds{username, password, std::nullopt}, true, stop);
    co_await std::move(storeSecret);
    auto writeRow = m_db.patchPlaylist(id, patch);
    co_await std::move(writeRow);
    // Needed after an edit, not just quicker: resolveReachableXtreamConfig takes the remembered
    // base before looking at the row's server, and would go on using the old one.
    m_verified.insert(id, base);
    auto reread = m_db.playlistById(id);
    const auto row = co_await std::move(reread);
    if (!row) throw XtreamException(XtreamErrorKind::unknown, u"The playlist was not found"_s);
    co_return *row;
}

// No keyring, no entry, an empty entry and unreadable JSON all give the same empty answer.
// findLogin is the one that tells a missing keyring from a missing login.
QCoro::Task<std::optional<XtreamCreds>> PlaylistRepository::getCreds(QString id) {
    if (const auto it = loginsForThisRun().constFind(id); it != loginsForThisRun().constEnd()) co_return *it;
    std::optional<QString> raw;
    try {
        auto readSecret = m_store.read(secretKey(id));
        raw = co_await std::move(readSecret);
    } catch (const SecureStoreUnavailable&) {
        co_return std::nullopt;
    }
    if (!raw || raw->isEmpty()) co_return std::nullopt;
    co_return XtreamCreds::fromJson(*raw);
}

// The second value of the answer is true when the keyring did not supply it: the login came from
// this run's memory, or the keyring could not be asked at all. Other playlist types get the
// default answer.
QCoro::Task<LoginLookup> PlaylistRepository::findLogin(Playlist playlist) {
    if (playlist.type != u"xtream" && playlist.type != u"m3u") co_return LoginLookup{};
    if (const auto it = loginsForThisRun().constFind(playlist.id); it != loginsForThisRun().constEnd())
        co_return LoginLookup{holdsLogin(playlist.type, *it), true};
    std::optional<QString> raw;
    try {
        auto readSecret = m_store.read(secretKey(playlist.id));
        raw = co_await std::move(readSecret);
    } catch (const SecureStoreUnavailable&) {
        co_return LoginLookup{false, true};
    }
    const auto creds = raw ? XtreamCreds::fromJson(*raw) : std::nullopt;
    co_return LoginLookup{creds && holdsLogin(playlist.type, *creds), false};
}

QCoro::Task<std::optional<XtreamConfig>> PlaylistRepository::resolveXtreamConfig(Playlist playlist) {
    if (playlist.type == u"xtream") {
        const QString server = playlist.serverUrl.value_or(QString());
        if (server.isEmpty()) co_return std::nullopt;
        auto readCreds = getCreds(playlist.id);
        const auto creds = co_await std::move(readCreds);
        if (!creds) co_return std::nullopt;
        // XtreamConfig takes the password before the user name, the reverse of XtreamCreds and of
        // the XtreamApi constructor. All are plain strings, so the compiler would not notice a
        // swap.
        co_return XtreamConfig{server, creds->password, creds->username};
    }
    if (playlist.type == u"m3u") {
        auto readCreds = getCreds(playlist.id);
        const auto creds = co_await std::move(readCreds);
        if (!creds || !creds->m3uUrl) co_return std::nullopt;
        // An M3U playlist counts as Xtream only when its address carries a login; otherwise the
        // empty answer marks it as a plain list.
        auto found = tryXtreamFromUrl(*creds->m3uUrl);
        if (!found) co_return std::nullopt;
        found->base = StreamUrlBuilder::normaliseBase(found->base);
        co_return found;
    }
    co_return std::nullopt;
}

std::optional<XtreamConfig> PlaylistRepository::tryXtreamFromUrl(const QString& address) {
    const QUrl url(address.trimmed());
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    QString base = scheme + u"://"_s + url.host();
    // A port is kept only when it differs from the scheme's own: 8080 on http stays, 443 on https
    // is dropped, so both spellings of an address give one base.
    const int defaultPort = scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1;
    if (url.port() != -1 && url.port() != defaultPort) base += u':' + QString::number(url.port());

    const QUrlQuery query(url);
    // The query comes before the path and must hold both values. Decoding turns a password written
    // as a%40b into a@b.
    const QString user = query.queryItemValue(u"username"_s, QUrl::FullyDecoded);
    const QString pass = query.queryItemValue(u"password"_s, QUrl::FullyDecoded);
    if (!user.isEmpty() && !pass.isEmpty()) return XtreamConfig{base, pass, user};

    const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    static const QStringList kinds{u"playlist"_s, u"get"_s, u"live"_s, u"movie"_s, u"series"_s, u"timeshift"_s};
    if (segments.size() >= 3 && kinds.contains(segments[0].toLower()) && !segments[1].isEmpty() &&
        !segments[2].isEmpty())
        return XtreamConfig{base, segments[2], segments[1]};
    return std::nullopt;
}

qint64 PlaylistRepository::holdAfterFailure(const std::exception_ptr& failure, qint64 hold) {
    // Nobody answering keeps the hold; a device that is offline (or a name that does not
    // resolve) is asked again soon; any answer, even a refusal, is asked again at once.
    enum class Sort { silence, offline, answered } sort = Sort::answered;
    try {
        std::rethrow_exception(failure);
    } catch (const ProviderPausedException&) {
        sort = Sort::silence;
    } catch (const XtreamException& e) {
        // The kind alone does not tell silence from being offline; the exception underneath does.
        // A network error without such a cause counts as an answer.
        if (e.kind() == XtreamErrorKind::network && e.cause()) {
            if (XtreamApi::isNoAnswer(e.cause())) {
                sort = Sort::silence;
            } else {
                try {
                    std::rethrow_exception(e.cause());
                } catch (const HttpFailure& f) {
                    if (f.origin() == HttpFailure::Origin::socket) sort = Sort::offline;
                } catch (...) {
                }
            }
        }
    } catch (...) {
    }
    // The shorter of the two, because `hold` may already have been cut by the candidate tried
    // before.
    if (sort == Sort::offline) return std::min(hold, kOfflineHoldMs);
    if (sort == Sort::answered) return 0;
    return hold;
}

std::unique_ptr<XtreamApi> PlaylistRepository::trialClient(const QString& base, const QString& user,
                                                           const QString& password) const {
    auto client = std::make_unique<XtreamApi>(base, user, password);
    // With an explicit port both schemes share the host's guard: plain-http tries that a TLS
    // port leaves unanswered must not pause the https try that follows.
    client->setSilenceCounts(false);
    // The other scheme, not the same door again, is what a trial that cannot connect tries next.
    client->setFailFastOnConnect(true);
    if (m_nameLookup) client->setNameLookup(m_nameLookup);
    return client;
}

QCoro::Task<PlaylistRepository::Reachable> PlaylistRepository::reachableBase(QString base, QString user,
                                                                             QString password, SaveStop stop) {
    const QString first = XtreamApi::normaliseBase(base);
    QStringList candidates{first};
    // A login the user sent over https never goes out over plain http; an http address may
    // still turn out to live on https.
    if (first.startsWith(u"http://"_s)) candidates << u"https://"_s + first.mid(7);

    // Starts at the longest hold and can only shrink from one candidate to the next. If http stays
    // silent and https refuses the login, it goes from kSilenceHoldMs to 0; in the other order it
    // is 0 after the first and stays 0.
    qint64 hold = kSilenceHoldMs;
    std::exception_ptr firstFailure;
    for (const QString& candidate : candidates) {
        throwIfStopped(stop);
        auto client = trialClient(candidate, user, password);
        XtreamApi* asking = client.get();
        // Disposing the client on a stop ends its request. The raw pointer is good only while the
        // client is owned here, which is why the hook is forgotten before the client is released
        // below.
        const int hook = stop.onStop([asking]() { asking->dispose(); });
        RequestContext ctx;
        ctx.cancelled = stop.check();
        std::exception_ptr failure;
        try {
            auto auth = client->authenticate(true, ctx);
            co_await auth;
        } catch (...) {
            failure = std::current_exception();
        }
        stop.forget(hook);
        client->dispose();
        // A stop aborts the request from inside its own abort(): the client (and its network
        // manager) must outlive that call.
        client.release()->deleteLater();
        // Checked after the clean-up and before the result, so a stopped save ends as stopped even
        // if the login has just succeeded.
        throwIfStopped(stop);
        if (!failure) co_return Reachable{candidate, 0, true};
        hold = holdAfterFailure(failure, hold);
        // The first candidate is the address as typed, so its failure is the one the user can make
        // sense of; that of the https variant is not kept.
        if (!firstFailure) firstFailure = failure;
    }
    co_return Reachable{first, hold, false, firstFailure};
}

QCoro::Task<QString> PlaylistRepository::authenticatedReachableBase(QString base, QString user, QString password,
                                                                    SaveStop stop) {
    auto probe = reachableBase(base, user, password, stop);
    const Reachable found = co_await std::move(probe);
    // The provider's own reason (wrong login, expired line) or why nobody answered on the base as
    // typed reaches the user as it came: asking that base once more would only make a slow panel
    // keep the user waiting twice for the same answer.
    if (!found.verified && found.firstFailure) std::rethrow_exception(found.firstFailure);
    co_return found.base;
}

QCoro::Task<std::optional<XtreamConfig>> PlaylistRepository::resolveReachableXtreamConfig(Playlist playlist) {
    auto resolve = resolveXtreamConfig(playlist);
    const auto config = co_await std::move(resolve);
    if (!config) co_return std::nullopt;
    // A base that has authenticated once is taken without asking again, for as long as this object
    // lives or until an edit or a removal changes the entry.
    if (const auto it = m_verified.constFind(playlist.id); it != m_verified.constEnd())
        co_return XtreamConfig{*it, config->password, config->username};
    const QByteArray sig = signatureOf(config->base, config->username, config->password);
    if (const auto it = m_holds.constFind(playlist.id); it != m_holds.constEnd()) {
        // The hold applies only to the same base and login: after an edit the signature differs
        // and the probe runs at once. The monotonic clock keeps a change of the system time from
        // stretching or cutting it.
        if (it->sig == sig && Clock::instance().monotonicMs() - it->at < it->holdMs)
            co_return XtreamConfig{it->base, config->password, config->username};
    }
    auto probe = reachableBase(config->base, config->username, config->password);
    const Reachable found = co_await std::move(probe);
    if (found.verified) {
        m_verified.insert(playlist.id, found.base);
        m_holds.remove(playlist.id);
    } else if (found.holdMs == 0) {
        // Zero means somebody answered, if only with a refusal, so the next call may probe again
        // straight away.
        m_holds.remove(playlist.id);
    } else {
        m_holds.insert(playlist.id, SchemeHold{Clock::instance().monotonicMs(), found.base, found.holdMs, sig});
        log::line(u"PLAYLIST", u"scheme probe: "_s + hostOf(found.base) +
                                   u" authenticated on neither scheme — not asking again for "_s +
                                   QString::number(found.holdMs / 1000) + u"s"_s);
    }
    // Also returned when no scheme authenticated, with the base as given. The caller's own request
    // then meets the real error instead of finding no configuration.
    co_return XtreamConfig{found.base, config->password, config->username};
}

QCoro::Task<std::unique_ptr<XtreamApi>> PlaylistRepository::buildXtreamApi(Playlist playlist) {
    auto resolve = resolveReachableXtreamConfig(playlist);
    const auto config = co_await std::move(resolve);
    // Null means there is no Xtream login to use, and not that the provider failed.
    if (!config) co_return std::unique_ptr<XtreamApi>();
    co_return std::make_unique<XtreamApi>(config->base, config->username, config->password);
}

QString PlaylistRepository::scrubReason(const QString& text) {
    static const QRegularExpression login(u"((?:username|password|token)=)[^&\\s]*"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression space(u"\\s+"_s);
    // Addresses go first, whole; then login values standing alone lose their value and keep their
    // name. "HTTP 403  for username=u1&password=p1" becomes "HTTP 403 for username=&password=".
    QString out = removeAddresses(text);
    out.replace(login, u"\\1"_s);
    out.replace(space, u" "_s);
    return out.trimmed();
}

std::optional<QString> PlaylistRepository::lastAccountProbeFailure() { return accountProbeNote(); }
std::optional<QString> PlaylistRepository::lastReachFailure() { return reachNote(); }

QCoro::Task<AccountProbe> PlaylistRepository::fetchAccountProbe(Playlist playlist) {
    std::unique_ptr<XtreamApi> client;
    try {
        auto build = buildXtreamApi(playlist);
        // This may already go out to the provider, as building the client can include the probe of
        // both schemes. A failure gives an empty result, not an exception.
        client = co_await std::move(build);
    } catch (...) {
        log::caught(u"PlaylistRepository.fetchAccountProbe client");
        co_return AccountProbe{};
    }
    if (!client) co_return AccountProbe{};
    const QString host = hostOf(client->base());
    AccountProbe probe;
    try {
        auto auth = client->authenticate(false);
        probe.account = co_await auth;
        accountProbeNote().reset();
    } catch (const XtreamException& e) {
        const XtreamErrorKind k = e.kind();
        // Only these four kinds are the provider saying no. Anything else, such as a network
        // failure, leaves `refused` false and clears the note, so an outage is not shown as a
        // rejected login.
        probe.refused = k == XtreamErrorKind::refused || k == XtreamErrorKind::auth || k == XtreamErrorKind::disabled ||
                        k == XtreamErrorKind::expired;
        if (probe.refused) accountProbeNote() = scrubReason(host + u": "_s + kindName(k) + u": "_s + e.message());
        else accountProbeNote().reset();
    } catch (...) {
        log::caught(u"PlaylistRepository.fetchAccountProbe probe");
    }
    client->dispose();
    co_return probe;
}

QCoro::Task<bool> PlaylistRepository::providerReachable(Playlist playlist) {
    const QString server = playlist.serverUrl.value_or(QString());
    // The server is part of the key, so a check begun before an edit does not answer for the new
    // address.
    const QString key = playlist.id + u'|' + server;
    if (const auto it = m_reachInFlight.constFind(key); it != m_reachInFlight.constEnd()) {
        // Callers that ask during a check wait for its result instead of starting another. The
        // entry is copied because the first caller removes it from the map while others may still
        // be waiting.
        Completion<bool> shared = *it;
        auto waiting = shared.wait();
        co_return co_await waiting;
    }
    Completion<bool> mine;
    m_reachInFlight.insert(key, mine);
    const std::weak_ptr<const bool> alive = m_alive;
    // A check that breaks down counts as reachable: only hosts that were asked and did not answer
    // are reported as down.
    bool result = true;
    try {
        auto check = runReachCheck(server, playlist.id);
        result = co_await std::move(check);
    } catch (...) {
        log::caught(u"PlaylistRepository.providerReachable");
        result = true;
    }
    // The repository may have been destroyed during the wait. Its map must not be touched then,
    // but the completion is a local and is still resolved, so that nobody waits for ever.
    if (alive.expired()) {
        mine.resolve(result);
        co_return result;
    }
    // Removed before resolving, since a waiter woken by the resolve may ask again and should start
    // a new check, not find this finished one.
    m_reachInFlight.remove(key);
    mine.resolve(result);
    co_return result;
}

namespace {

// The tally shared by the asks of one check. `pending` counts each candidate from the start,
// including those not yet sent, so it cannot reach zero while one is still to come. The asks and
// the timer hold it together, and it outlives the method that made it.
struct ReachCheck {
    Completion<bool> result;
    QStringList failures;
    int pending{0};
    bool othersStarted{false};
};

// `http` is the repository's manager. The guard's admission and confirmation can outlast the
// repository (the guard is the process's), so the manager is looked at again after them.
QCoro::Task<> reachAsk(QPointer<QNetworkAccessManager> http, QUrl url, std::shared_ptr<ReachCheck> check,
                       std::function<void()> onEnd) {
    bool yes = false;
    QString failure;
    const HostGuardPtr guard = ProviderGuard::forBase(url.scheme() + u"://"_s + url.authority());
    TicketPtr ticket;
    try {
        auto admitted = guard->admitUnguarded();
        ticket = co_await admitted;
        auto confirmed = ticket->confirm();
        const std::optional<GuardBlock> block = co_await confirmed;
        if (block) {
            // Held back by the guard: nothing is sent, and the block's name becomes this
            // candidate's reason.
            failure = blockName(*block);
        } else if (!http) {
            failure = u"closed"_s;
        } else {
            QNetworkRequest request(url);
            // A redirect is an answer in itself. Following it would test some other host.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            auto get = timedGet(*http, request, PlaylistRepository::kReachAskTimeoutMs);
            QNetworkReply* reply = co_await get;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Any HTTP status will do, a 404 or 500 as much as a 200: the question is whether the
            // host answers, not what it says.
            if (status.isValid()) {
                yes = true;
            } else {
                failure = reply->property("tarvoTimedOut").toBool() ? u"timed out"_s : reply->errorString();
            }
            reply->deleteLater();
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Reached on every path once a ticket was given. An ask without an answer is reported as
    // neutral, so this check does not count against the host.
    if (ticket) ticket->finish(yes ? GuardOutcome::answered : GuardOutcome::neutral);
    if (!yes) {
        QString text = removeAddresses(failure).trimmed();
        if (text.isEmpty()) text = u"error"_s;
        // Only scheme and path are noted, as in "https/player_api.php: timed out"; the host is put
        // in front once, when the note is made.
        check->failures << url.scheme() + url.path() + u": "_s + text;
    }
    --check->pending;
    // One yes settles the check without waiting for the rest, while a no has to wait for the last
    // ask.
    if (yes) check->result.resolve(true);
    else if (check->pending == 0 && check->othersStarted) check->result.resolve(false);
    // Only the first candidate brings a callback: its end starts the others at once instead of
    // leaving them to the timer.
    if (onEnd) onEnd();
}

} // namespace

QCoro::Task<bool> PlaylistRepository::runReachCheck(QString serverUrl, QString playlistId) {
    QString rest = serverUrl.trimmed();
    // Without a server there is nothing to ask, and the playlist is not reported as down. The same
    // goes for an address that is only a scheme or yields no valid candidate.
    if (rest.isEmpty()) co_return true;
    QString scheme;
    for (const QString& s : {u"http"_s, u"https"_s}) {
        if (rest.startsWith(s + u"://"_s, Qt::CaseInsensitive)) {
            scheme = s;
            rest = rest.mid(s.size() + 3);
        }
    }
    while (rest.endsWith(u'/')) rest.chop(1);
    if (rest.isEmpty()) co_return true;
    // The typed scheme is tried first, and http when none was typed. With two suffixes each, an
    // https address gives four candidates: https with /player_api.php, https with /, then the same
    // two over http.
    const QStringList schemes = scheme.isEmpty() ? QStringList{u"http"_s, u"https"_s}
                                                 : QStringList{scheme, scheme == u"http" ? u"https"_s : u"http"_s};
    QList<QUrl> candidates;
    for (const QString& s : schemes)
        for (const QString& suffix : {u"/player_api.php"_s, u"/"_s}) {
            const QUrl url(s + u"://"_s + rest + suffix);
            if (url.isValid() && !url.host().isEmpty()) candidates << url;
        }
    if (candidates.isEmpty()) co_return true;

    auto check = std::make_shared<ReachCheck>();
    check->pending = int(candidates.size());
    QPointer<QNetworkAccessManager> http = m_http.get();
    // Called by the timer or by the end of the first ask, whichever is earlier; the flag makes the
    // second call do nothing.
    auto startOthers = [check, candidates, http]() {
        if (check->othersStarted) return;
        check->othersStarted = true;
        if (check->result.isDone()) return;
        if (check->pending == 0) {
            check->result.resolve(false);
            return;
        }
        // The returned tasks are dropped on purpose: a QCoro task runs from its call and goes on
        // without its handle. What the asks need, they hold through `check`.
        for (int i = 1; i < candidates.size(); ++i) reachAsk(http, candidates[i], check, {});
    };
    // With a single candidate there is nobody to wait for, so its own end decides the result.
    if (candidates.size() == 1) check->othersStarted = true;
    // Gives the first candidate a head start: a quick host sees one request, and a slow one delays
    // the others by no more than kReachStaggerMs.
    const auto timer = Clock::instance().callLater(kReachStaggerMs, http, startOthers);
    reachAsk(http, candidates[0], check, startOthers);
    const std::weak_ptr<const bool> alive = m_alive;
    auto waiting = check->result.wait();
    const bool yes = co_await waiting;
    Clock::instance().cancel(timer);
    // Past this point members are used, which is allowed only while the repository still exists.
    if (alive.expired()) co_return yes;
    if (yes) {
        reachNote().reset();
        // The host answers again, so a hold from an earlier failed probe is lifted and the next
        // resolve may try to log in.
        m_holds.remove(playlistId);
    } else {
        reachNote() = candidates[0].host() + u": "_s + check->failures.join(u" | "_s);
    }
    co_return yes;
}

QCoro::Task<std::optional<QString>> PlaylistRepository::lineKeyFor(Playlist playlist) {
    auto resolve = resolveXtreamConfig(playlist);
    const auto config = co_await std::move(resolve);
    // With an Xtream login the line is its base and user name. Otherwise it is the full list
    // address from the secret, and the row's server only when that is missing.
    QString address = config ? config->base : playlist.serverUrl.value_or(QString());
    if (!config) {
        auto readCreds = getCreds(playlist.id);
        const auto creds = co_await std::move(readCreds);
        if (creds && creds->m3uUrl && !creds->m3uUrl->trimmed().isEmpty()) address = creds->m3uUrl->trimmed();
    }
    const auto id = lineIdFor(address, config ? std::optional<QString>(config->username) : std::nullopt);
    if (!id || id->key.isEmpty()) co_return std::nullopt;
    co_return id->key;
}

QCoro::Task<std::optional<QString>> PlaylistRepository::lineClash(QString address, std::optional<QString> user) {
    const auto mine = lineIdFor(address, user);
    // An address that gives no key cannot be compared, and so never clashes.
    if (!mine || mine->key.isEmpty()) co_return std::nullopt;
    auto existing = m_db.allPlaylists();
    const std::vector<Playlist> all = co_await std::move(existing);
    for (const Playlist& p : all) {
        // Reads the stored login of one playlist after another until a key matches, so the cost
        // grows with the number of playlists. The answer is the name of the first match, for the
        // message to the user.
        auto keyOf = lineKeyFor(p);
        const auto key = co_await std::move(keyOf);
        if (key && *key == mine->key) co_return p.name;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> PlaylistRepository::lineKeyOf(QString id) {
    try {
        auto read = m_db.playlistById(id);
        const auto row = co_await std::move(read);
        if (!row) co_return std::nullopt;
        auto keyOf = lineKeyFor(*row);
        co_return co_await std::move(keyOf);
    } catch (...) {
        // A failure here reads the same as an unknown playlist: no key, and a line in the log.
        log::caught(u"PlaylistRepository.lineKeyOf");
        co_return std::nullopt;
    }
}

// Answers from memory alone; it is empty until a probe or an Xtream save has succeeded in this
// object's lifetime.
std::optional<QString> PlaylistRepository::verifiedBase(const QString& id) const {
    const auto it = m_verified.constFind(id);
    if (it == m_verified.constEnd()) return std::nullopt;
    return *it;
}

QCoro::Task<int> PlaylistRepository::probeM3uChannelCount(QString address, SaveStop stop) {
    // Declared before the reply, so that on every way out the reply is destroyed first and its
    // manager after it.
    QNetworkAccessManager http;
    QNetworkRequest request{QUrl(address)};
    // Follows redirects, but not from https to http, where the address and any login in it would
    // travel in the clear.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    auto get = timedGet(http, request, kM3uTimeoutMs, stop);
    std::unique_ptr<QNetworkReply> reply(co_await get);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->property("tarvoTimedOut").toBool() || !status.isValid())
        throw XtreamException(XtreamErrorKind::network, u"Could not fetch the playlist file"_s);
    // Not found and gone get an exception type of their own, so a caller can tell a wrong address
    // from a server in trouble.
    if (status.toInt() == 404 || status.toInt() == 410) throw M3uNotFoundException(status.toInt());
    if (status.toInt() != 200) throw XtreamException(XtreamErrorKind::network, u"Playlist file did not download"_s);
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    auto read = readReplyBody(reply.get());
    QByteArray body = co_await std::move(read);
    reply.reset();
    // The list is read on a worker exactly as the catalogue reads it, and handed to the catalogue
    // of the playlist about to be stored, so adding a playlist downloads its list once.
    auto indexing = M3uContentRepository::indexOnWorker(std::move(body), contentType);
    std::optional<M3uContentRepository::Indexed> list = co_await std::move(indexing);
    // Zero stands both for a body that is no playlist and for a playlist without entries.
    if (!list) co_return 0;
    const int count = int(list->index->channels.size());
    // The count was taken above because the list is moved away here. An empty list is not handed
    // over.
    if (count > 0) M3uContentRepository::handOver(address, std::move(*list));
    co_return count;
}

} // namespace tarvo
