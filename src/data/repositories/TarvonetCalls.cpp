// The gateway's calls for sync state, devices, the account's playlists, device links, lines,
// recordings, feeds and friends: each obtains the identity, calls the client and turns what went
// wrong into the call's neutral value, except the few that the pages calling them must see fail.

#include "data/repositories/TarvonetRepository.h"

#include "core/CrashLog.h"
#include "core/DeviceFacts.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"

#include <QJsonDocument>

#include <exception>

using namespace Qt::StringLiterals;

namespace tarvo::tarvonet {

namespace {

// Rethrows the error to learn its type, since an exception_ptr cannot be inspected directly. A
// null pointer, or something thrown that is not a std::exception, gives "unknown".
QString failureTextOf(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return u"unknown"_s;
}

// Gives a call without a result the value true, so that it fits quietly, whose std::optional<T>
// cannot hold void. The true is reached once the task has ended without throwing; an exception
// passes through to quietly.
QCoro::Task<bool> finished(QCoro::Task<> task) {
    co_await std::move(task);
    co_return true;
}

// The service's playlist number of a local copy's id, when it is one.
std::optional<qint64> serviceNumberOf(const QString& localId) {
    // None here means that the id does not stand for a copy of a service playlist.
    const std::optional<QString> id = TarvonetRepository::serverIdFor(localId);
    if (!id) return std::nullopt;
    bool ok = false;
    const qint64 n = id->toLongLong(&ok);
    // toLongLong returns 0 for text that is not a number, so ok has to be tested or 0 would pass
    // for a playlist number.
    if (!ok) return std::nullopt;
    return n;
}

} // namespace

// Runs one client call under this device's identity and folds a thrown error into none. There are
// two stages, identifying and calling, and an error in either is captured under the same tag. The
// function object is taken by value, so its captures live in this coroutine's frame until the call
// is over.
template <typename T>
QCoro::Task<std::optional<T>> TarvonetRepository::quietly(QString tag, std::function<QCoro::Task<T>(LinkInfo)> call) {
    // Holds the repository alive across the suspensions below. Going through weak_from_this gives
    // a null pointer, not an exception, when no shared_ptr owns the object.
    const auto keep = weak_from_this().lock();
    std::optional<LinkInfo> link;
    try {
        QCoro::Task<LinkInfo> identifying = ensureRegistered();
        link = co_await std::move(identifying);
    } catch (...) {
        captureSilent(failureTextOf(std::current_exception()), QString(), tag);
        co_return std::nullopt;
    }
    // A device that is not registered is an ordinary state, so it yields none without a report.
    if (!link->registered()) co_return std::nullopt;
    try {
        QCoro::Task<T> asking = call(*link);
        T out = co_await std::move(asking);
        co_return out;
    } catch (...) {
        captureSilent(failureTextOf(std::current_exception()), QString(), tag);
        co_return std::nullopt;
    }
}

// ---- sync state, devices and the account's playlists ----

QCoro::Task<std::optional<qint64>> TarvonetRepository::syncStamp() {
    // The lambda captures this copy of the client and not the repository itself; the other calls
    // that go through quietly do the same.
    auto api = m_api;
    // Two levels of optional: the outer one is empty when the call failed or the device is not
    // registered, the inner one when the client answered without a stamp. value_or flattens them,
    // so an answer of 42 comes out as 42 and both kinds of nothing come out as none.
    QCoro::Task<std::optional<std::optional<qint64>>> asking = quietly<std::optional<qint64>>(
        u"tarvonet syncStamp"_s, [api](LinkInfo link) { return api->syncStamp(std::move(link)); });
    const std::optional<std::optional<qint64>> stamp = co_await std::move(asking);
    co_return stamp.value_or(std::nullopt);
}

QCoro::Task<bool> TarvonetRepository::syncPushState(QJsonObject state) {
    auto api = m_api;
    QCoro::Task<std::optional<bool>> asking = quietly<bool>(
        u"tarvonet syncPushState"_s, [api, state](LinkInfo link) { return api->syncPush(std::move(link), state); });
    const std::optional<bool> ok = co_await std::move(asking);
    // False covers a push that was not accepted as well as one that failed or was never sent.
    co_return ok.value_or(false);
}

QCoro::Task<QStringList> TarvonetRepository::syncPlaylistsFromLinked() {
    // quietly keeps the repository alive just for its own run; syncNow is called on it afterwards,
    // so this method needs a hold of its own.
    const auto keep = weak_from_this().lock();
    auto api = m_api;
    QCoro::Task<std::optional<QStringList>> asking = quietly<QStringList>(
        u"tarvonet syncPlaylistsFromLinked"_s, [api](LinkInfo link) { return api->syncPlaylists(std::move(link)); });
    const std::optional<QStringList> answer = co_await std::move(asking);
    const QStringList added = answer.value_or(QStringList{});
    // Nothing new, or a failed call: either way the full sync is skipped.
    if (added.isEmpty()) co_return added;
    try {
        // The new copies exist here before the caller goes on.
        QCoro::Task<SyncResult> syncing = syncNow();
        co_await std::move(syncing);
    } catch (...) {
        captureSilent(failureTextOf(std::current_exception()), QString(), u"tarvonet syncPlaylistsFromLinked"_s);
        // The result tells the caller which playlists it can now find here, so a failed sync
        // reports none, even though the service had named some.
        co_return QStringList{};
    }
    co_return added;
}

QCoro::Task<std::optional<qint64>> TarvonetRepository::syncRemove(QString kind, QJsonArray items) {
    // Zero says there was nothing to remove and costs no request; none, further down, says that no
    // registered identity was to be had.
    if (items.isEmpty()) co_return 0;
    const auto keep = weak_from_this().lock();
    QCoro::Task<std::optional<LinkInfo>> identifying = registeredLink(u"TarvonetRepository.syncRemove"_s);
    const std::optional<LinkInfo> link = co_await std::move(identifying);
    if (!link) co_return std::nullopt;
    QCoro::Task<std::optional<qint64>> removing = removeInSlices(m_api, *link, std::move(kind), std::move(items));
    co_return co_await std::move(removing);
}

QCoro::Task<std::optional<DeletionPage>> TarvonetRepository::syncDeletions(qint64 cursor) {
    auto api = m_api;
    QCoro::Task<std::optional<DeletionPage>> asking = quietly<DeletionPage>(
        u"tarvonet syncDeletions"_s,
        [api, cursor](LinkInfo link) { return api->syncDeletions(std::move(link), cursor); });
    // The optional is passed on as it is, so that the caller can tell a failed request from a page
    // without deletions.
    co_return co_await std::move(asking);
}

QCoro::Task<QList<AccountDevice>> TarvonetRepository::accountDevices() {
    auto api = m_api;
    QCoro::Task<std::optional<QList<AccountDevice>>> asking = quietly<QList<AccountDevice>>(
        u"tarvonet accountDevices"_s, [api](LinkInfo link) { return api->accountDevices(std::move(link)); });
    const std::optional<QList<AccountDevice>> devices = co_await std::move(asking);
    co_return devices.value_or(QList<AccountDevice>{});
}

QCoro::Task<std::optional<QString>> TarvonetRepository::renameThisDevice(QString name) {
    const auto keep = weak_from_this().lock();
    // Not run through quietly: an error while identifying or renaming reaches the page that asked.
    // None is also returned, without an error, for an unregistered device.
    QCoro::Task<LinkInfo> identifying = ensureRegistered();
    const LinkInfo link = co_await std::move(identifying);
    if (!link.registered()) co_return std::nullopt;
    QCoro::Task<std::optional<QString>> renaming = m_api->renameDevice(link, std::move(name));
    const std::optional<QString> stored = co_await std::move(renaming);
    if (stored) {
        // The name the service keeps is the one other rooms see, an empty one too.
        QCoro::Task<> keeping = MyDeviceName::set(*stored, true);
        co_await std::move(keeping);
    }
    co_return stored;
}

QCoro::Task<bool> TarvonetRepository::deleteAllData() {
    const auto keep = weak_from_this().lock();
    QCoro::Task<LinkInfo> identifying = ensureRegistered();
    const LinkInfo link = co_await std::move(identifying);
    if (!link.registered()) co_return false;
    QCoro::Task<bool> deleting = m_api->deleteDevice(link);
    const bool forgotten = co_await std::move(deleting);
    // The local key goes last, once the service has confirmed the deletion. Removing it earlier
    // would lose the identity needed to ask again after a refusal or an error, which passes to the
    // caller from here.
    if (!forgotten) co_return false;
    QCoro::Task<> forgetting = m_store.remove(kDeviceKeyKey);
    co_await std::move(forgetting);
    co_return true;
}

QCoro::Task<> TarvonetRepository::pushPlaylistEdit(QString localId, PlaylistEdit edit) {
    const std::optional<qint64> id = serviceNumberOf(localId);
    // The service has no number for such a playlist, so there is nothing to update there.
    if (!id) co_return;
    auto api = m_api;
    QCoro::Task<std::optional<bool>> asking = quietly<bool>(
        u"tarvonet pushPlaylistEdit"_s, [api, id, edit](LinkInfo link) {
            return finished(api->updatePlaylist(std::move(link), *id, edit.name, edit.serverUrl, edit.username,
                                                edit.password, edit.m3uUrl, edit.epgUrl, edit.pin));
        });
    // The answer is dropped: quietly has captured any failure, and the caller is not told of it.
    co_await std::move(asking);
}

QCoro::Task<> TarvonetRepository::forgetPlaylist(QString localId, QString pin) {
    const auto keep = weak_from_this().lock();
    // The tombstone first: whatever the service says later, the playlist stays gone here.
    QCoro::Task<QSet<QString>> reading = tombstones();
    QSet<QString> deleted = co_await std::move(reading);
    // Both names go into the set. For a copy whose service id is "57", that is the local id and
    // "57", so the playlist can be recognised under either. Being a set, it takes a repeated
    // deletion without growing.
    deleted.insert(localId);
    if (const std::optional<QString> serviceId = serverIdFor(localId)) deleted.insert(*serviceId);
    // A QSet has no fixed order; sorting makes the stored text the same for the same ids.
    QStringList sorted(deleted.begin(), deleted.end());
    sorted.sort();
    QCoro::Task<> writing = m_store.write(
        kDeletedPlaylistsKey,
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact)));
    co_await std::move(writing);

    const QString tag = u"tarvonet forgetPlaylist"_s;
    // From here on errors are captured and swallowed, because the deletion already holds locally.
    // The tombstone steps above stand outside the try, so a storage error there does reach the
    // caller.
    try {
        QCoro::Task<LinkInfo> identifying = ensureRegistered();
        const LinkInfo link = co_await std::move(identifying);
        if (!link.registered()) co_return;
        std::optional<qint64> id = serviceNumberOf(localId);
        if (!id) {
            // An own playlist the service knows by the local id it was pushed under.
            QCoro::Task<SyncResponse> syncing = m_api->sync(link);
            const SyncResponse account = co_await std::move(syncing);
            for (const Playlist& p : account.playlists) {
                bool ok = false;
                const qint64 n = p.id.toLongLong(&ok);
                // Both conditions count: the local id must be the one the playlist was pushed
                // under, and the service's id must be a number, as deletePlaylist takes one.
                if (ok && p.deviceLocalId == localId) {
                    id = n;
                    break;
                }
            }
        }
        // The account does not list the playlist either, so the tombstone was all there was to do.
        if (!id) co_return;
        QCoro::Task<> removing = m_api->deletePlaylist(link, *id, pin);
        co_await std::move(removing);
    } catch (...) {
        captureSilent(failureTextOf(std::current_exception()), QString(), tag);
    }
}

QCoro::Task<PinCheck> TarvonetRepository::checkPlaylistPin(QString localId, QString pin) {
    const std::optional<QString> serviceId = serverIdFor(localId);
    // A playlist without a service id is answered here, with no request made. For the others,
    // errors from identifying or from the client are not caught, so the page asking for the PIN
    // sees them.
    if (!serviceId) co_return PinCheck{true, false};
    const auto keep = weak_from_this().lock();
    QCoro::Task<LinkInfo> identifying = ensureRegistered();
    const LinkInfo link = co_await std::move(identifying);
    if (!link.registered()) co_return PinCheck{true, false};
    QCoro::Task<PinCheck> checking = m_api->checkPlaylistPin(link, *serviceId, std::move(pin));
    co_return co_await std::move(checking);
}

// Switches one playlist on or off for this device. The client call takes the whole list of enabled
// playlists, so the list is rebuilt from the account's library with the one entry changed. The id
// is compared with the library's own ids, not with that of a local copy.
QCoro::Task<bool> TarvonetRepository::setPlaylistEnabledHere(QString playlistId, bool enabled) {
    const auto keep = weak_from_this().lock();
    QCoro::Task<std::optional<LinkInfo>> identifying = registeredLink(u"TarvonetRepository.setPlaylistEnabledHere"_s);
    const std::optional<LinkInfo> link = co_await std::move(identifying);
    if (!link) co_return false;
    QCoro::Task<QList<LibraryEntry>> reading = accountLibrary();
    const QList<LibraryEntry> library = co_await std::move(reading);
    // accountLibrary also answers with an empty list when it fails, so an empty one is no basis
    // for a new selection.
    if (library.isEmpty()) co_return false;
    QList<qint64> on;
    for (const LibraryEntry& entry : library) {
        // The named entry takes the new state and the rest keep theirs. With 3 on, 5 off and 8 on,
        // enabling "5" sends 3, 5, 8, and disabling "3" sends just 8.
        const bool wanted = entry.id == playlistId ? enabled : entry.enabled;
        bool ok = false;
        const qint64 n = entry.id.toLongLong(&ok);
        if (wanted && ok) on.append(n);
    }
    // An empty selection is not sent, so the last enabled playlist cannot be switched off this
    // way; the caller gets false.
    if (on.isEmpty()) co_return false;
    try {
        QCoro::Task<> sending = m_api->setDevicePlaylists(*link, on);
        co_await std::move(sending);
    } catch (...) {
        captureSilent(failureTextOf(std::current_exception()), QString(), u"tarvonet setPlaylistEnabledHere"_s);
        co_return false;
    }
    co_return true;
}

QCoro::Task<QList<LibraryEntry>> TarvonetRepository::accountLibrary() {
    const auto keep = weak_from_this().lock();
    try {
        QCoro::Task<LinkInfo> identifying = ensureRegistered();
        const LinkInfo link = co_await std::move(identifying);
        if (!link.registered()) co_return QList<LibraryEntry>{};
        QCoro::Task<SyncResponse> syncing = m_api->sync(link);
        const SyncResponse account = co_await std::move(syncing);
        // The answer to a sync carries two lists: this one is the account's library with its
        // enabled flags, while forgetPlaylist searches account.playlists.
        co_return account.accountPlaylists;
    } catch (...) {
        captureSilent(failureTextOf(std::current_exception()), QString(), u"tarvonet accountLibrary"_s);
        co_return QList<LibraryEntry>{};
    }
}

// ---- device links, lines, recordings and feeds ----

QCoro::Task<std::optional<LinkCode>> TarvonetRepository::deviceLinkCode(bool rotate) {
    // This call and deviceLinkClaim let errors through, since the linking page has to show what
    // went wrong.
    const auto keep = weak_from_this().lock();
    QCoro::Task<LinkInfo> identifying = ensureRegistered();
    const LinkInfo link = co_await std::move(identifying);
    if (!link.registered()) co_return std::nullopt;
    QCoro::Task<std::optional<LinkCode>> asking = m_api->linkCode(link, rotate);
    co_return co_await std::move(asking);
}

QCoro::Task<QString> TarvonetRepository::deviceLinkClaim(QString code, QString pin) {
    const auto keep = weak_from_this().lock();
    QCoro::Task<LinkInfo> identifying = ensureRegistered();
    const LinkInfo link = co_await std::move(identifying);
    // A QString result has no value that would mean "not registered", so that case is thrown as a
    // network failure, and the page can handle it along with the client's own errors.
    if (!link.registered()) throw LinkFailure(LinkError::network);
    QCoro::Task<QString> claiming = m_api->linkClaim(link, std::move(code), std::move(pin));
    co_return co_await std::move(claiming);
}

QCoro::Task<bool> TarvonetRepository::deviceUnlink(QString otherDeviceId) {
    auto api = m_api;
    QCoro::Task<std::optional<bool>> asking = quietly<bool>(
        u"tarvonet deviceUnlink"_s,
        [api, otherDeviceId](LinkInfo link) { return api->linkRemove(std::move(link), otherDeviceId); });
    const std::optional<bool> ok = co_await std::move(asking);
    co_return ok.value_or(false);
}

QCoro::Task<SwitchRequest> TarvonetRepository::switchRequest() {
    auto api = m_api;
    QCoro::Task<std::optional<SwitchRequest>> asking = quietly<SwitchRequest>(
        u"tarvonet switchRequest"_s, [api](LinkInfo link) { return api->switchRequest(std::move(link)); });
    const std::optional<SwitchRequest> answer = co_await std::move(asking);
    // The neutral answer is spelled out because its first member is true; the values follow the
    // member order of SwitchRequest and must change with it.
    co_return answer.value_or(SwitchRequest{true, 0, QString()});
}

QCoro::Task<qint64> TarvonetRepository::stopOtherRecordings() {
    auto api = m_api;
    QCoro::Task<std::optional<qint64>> asking = quietly<qint64>(
        u"tarvonet stopOtherRecordings"_s, [api](LinkInfo link) { return api->stopOtherRecordings(std::move(link)); });
    const std::optional<qint64> stopped = co_await std::move(asking);
    // Zero stands both for no recording stopped and for a request that failed.
    co_return stopped.value_or(0);
}

// Polls the line until nobody records on it. A missing or empty recorder name means free and
// returns true at once; a probe without an answer returns false at once and is not retried.
QCoro::Task<bool> TarvonetRepository::waitForRecordersToStop(QString playlistId) {
    const auto keep = weak_from_this().lock();
    const qint64 deadline = Clock::instance().monotonicMs() + kRecorderStopWaitMs;
    // The deadline uses the monotonic clock, so a change of the system time cannot stretch or cut
    // the wait. It is tested before a probe, not during one, so the last probe and its pause may
    // run past it.
    while (Clock::instance().monotonicMs() < deadline) {
        QCoro::Task<std::optional<LineBusy>> probing = probeLine(playlistId, false, false);
        const std::optional<LineBusy> line = co_await std::move(probing);
        if (!line) co_return false;
        if (!line->recording || line->recording->isEmpty()) co_return true;
        auto pause = sleepFor(kRecorderStopProbeMs);
        co_await pause;
    }
    co_return false;
}

QCoro::Task<RecordingOrders> TarvonetRepository::recordingStopOrdered() {
    auto api = m_api;
    QCoro::Task<std::optional<RecordingOrders>> asking = quietly<RecordingOrders>(
        u"tarvonet recordingStopOrdered"_s,
        [api](LinkInfo link) { return api->recordingStopOrdered(std::move(link)); });
    const std::optional<RecordingOrders> orders = co_await std::move(asking);
    // A failed request gives default-constructed orders, so the caller needs no separate case for
    // it.
    co_return orders.value_or(RecordingOrders{});
}

QCoro::Task<> TarvonetRepository::reportPlay(QString title) {
    const QString trimmed = title.trimmed();
    // A blank title is not worth a request; others are sent without their outer spaces.
    if (trimmed.isEmpty()) co_return;
    auto api = m_api;
    QCoro::Task<std::optional<bool>> asking = quietly<bool>(u"tarvonet reportPlay"_s, [api, trimmed](LinkInfo link) {
        return finished(api->reportPlay(std::move(link), trimmed));
    });
    co_await std::move(asking);
}

QCoro::Task<QStringList> TarvonetRepository::trendingTitles(std::optional<QString> panel) {
    const auto keep = weak_from_this().lock();
    try {
        // The one call here that needs no identity: it asks the client directly, so it works on an
        // unregistered device too. That is also why it catches its errors itself and does not use
        // quietly.
        QCoro::Task<QStringList> asking = m_api->topTitles(std::move(panel));
        co_return co_await std::move(asking);
    } catch (...) {
        captureSilent(failureTextOf(std::current_exception()), QString(), u"tarvonet trendingTitles (movie)"_s);
        co_return QStringList{};
    }
}

// ---- friends and shares ----

QCoro::Task<qint64> TarvonetRepository::shareContent(ShareContent content, QStringList codes, QString note) {
    // Without recipients no request is made. The result is the same 0 that a failed call gives.
    if (codes.isEmpty()) co_return 0;
    auto api = m_api;
    // The closure is stored in a std::function, which requires it to be copyable, and its captures
    // are const as the lambda is not mutable. They are therefore copied into the request, not
    // moved.
    QCoro::Task<std::optional<qint64>> asking = quietly<qint64>(
        u"friends share_send"_s, [api, content, codes, note](LinkInfo link) {
            return api->shareContent(std::move(link), content, codes, note);
        });
    const std::optional<qint64> sent = co_await std::move(asking);
    co_return sent.value_or(0);
}

QCoro::Task<QList<SentShare>> TarvonetRepository::sentShares() {
    auto api = m_api;
    QCoro::Task<std::optional<QList<SentShare>>> asking = quietly<QList<SentShare>>(
        u"friends share_sent"_s, [api](LinkInfo link) { return api->sentShares(std::move(link)); });
    const std::optional<QList<SentShare>> shares = co_await std::move(asking);
    co_return shares.value_or(QList<SentShare>{});
}

QCoro::Task<> TarvonetRepository::reportShareOpened(qint64 id) {
    // Ids that are zero or negative are dropped without a request.
    if (id <= 0) co_return;
    auto api = m_api;
    QCoro::Task<std::optional<bool>> asking = quietly<bool>(u"friends share_opened"_s, [api, id](LinkInfo link) {
        return finished(api->reportShareOpened(std::move(link), id));
    });
    co_await std::move(asking);
}

QCoro::Task<> TarvonetRepository::deleteShare(qint64 id) {
    auto api = m_api;
    QCoro::Task<std::optional<bool>> asking = quietly<bool>(u"friends share_delete"_s, [api, id](LinkInfo link) {
        return finished(api->deleteShare(std::move(link), id));
    });
    // Nothing is returned, so a share that could not be deleted shows up just in the captured
    // error.
    co_await std::move(asking);
}

QCoro::Task<> TarvonetRepository::markSharesSeen(QList<qint64> ids) {
    auto api = m_api;
    QCoro::Task<std::optional<bool>> asking = quietly<bool>(u"friends share_seen"_s, [api, ids](LinkInfo link) {
        return finished(api->markSharesSeen(std::move(link), ids));
    });
    co_await std::move(asking);
}

QCoro::Task<std::optional<FriendLookup>> TarvonetRepository::lookupFriend(QString code) {
    auto api = m_api;
    QCoro::Task<std::optional<std::optional<FriendLookup>>> asking = quietly<std::optional<FriendLookup>>(
        u"friends lookup"_s, [api, code](LinkInfo link) { return api->lookupFriend(std::move(link), code); });
    const std::optional<std::optional<FriendLookup>> found = co_await std::move(asking);
    // An unknown code and a failed lookup both end as none, so the caller cannot tell them apart.
    co_return found.value_or(std::nullopt);
}

QCoro::Task<std::optional<QString>> TarvonetRepository::requestFriend(QString code, std::optional<QString> alias,
                                                                      std::optional<QString> nickname) {
    auto api = m_api;
    QCoro::Task<std::optional<std::optional<QString>>> asking = quietly<std::optional<QString>>(
        u"friends request"_s, [api, code, alias, nickname](LinkInfo link) {
            return api->requestFriend(std::move(link), code, alias, nickname);
        });
    const std::optional<std::optional<QString>> status = co_await std::move(asking);
    // Flattened as in syncStamp: a status text is passed on, while an answer without one and a
    // failed call both become none.
    co_return status.value_or(std::nullopt);
}

QCoro::Task<bool> TarvonetRepository::respondFriend(QString code, bool accept, std::optional<QString> alias,
                                                    std::optional<QString> nickname) {
    auto api = m_api;
    QCoro::Task<std::optional<bool>> asking = quietly<bool>(
        u"friends respond"_s, [api, code, accept, alias, nickname](LinkInfo link) {
            return api->respondFriend(std::move(link), code, accept, alias, nickname);
        });
    const std::optional<bool> ok = co_await std::move(asking);
    // False stands for an answer the service did not accept and for one that never got through.
    co_return ok.value_or(false);
}

QCoro::Task<bool> TarvonetRepository::removeFriend(QString code) {
    auto api = m_api;
    QCoro::Task<std::optional<bool>> asking = quietly<bool>(
        u"friends remove"_s, [api, code](LinkInfo link) { return api->removeFriend(std::move(link), code); });
    const std::optional<bool> ok = co_await std::move(asking);
    co_return ok.value_or(false);
}

QCoro::Task<bool> TarvonetRepository::setFriendNames(QString code, QString alias, QString nickname) {
    auto api = m_api;
    QCoro::Task<std::optional<bool>> asking = quietly<bool>(
        u"friends alias_set"_s, [api, code, alias, nickname](LinkInfo link) {
            return api->setFriendNames(std::move(link), code, alias, nickname);
        });
    const std::optional<bool> ok = co_await std::move(asking);
    co_return ok.value_or(false);
}

QCoro::Task<std::optional<FriendProfile>> TarvonetRepository::myFriendProfile() {
    auto api = m_api;
    QCoro::Task<std::optional<std::optional<FriendProfile>>> asking = quietly<std::optional<FriendProfile>>(
        u"friends profile_get"_s, [api](LinkInfo link) { return api->myFriendProfile(std::move(link)); });
    const std::optional<std::optional<FriendProfile>> profile = co_await std::move(asking);
    // None covers both an answer without a profile and a failed call.
    co_return profile.value_or(std::nullopt);
}

QCoro::Task<std::optional<FriendProfile>> TarvonetRepository::setFriendName(QString name) {
    auto api = m_api;
    QCoro::Task<std::optional<std::optional<FriendProfile>>> asking = quietly<std::optional<FriendProfile>>(
        u"friends profile_set"_s, [api, name](LinkInfo link) { return api->setFriendName(std::move(link), name); });
    const std::optional<std::optional<FriendProfile>> profile = co_await std::move(asking);
    // On success this is the profile as the client returned it after the change, which callers
    // should show in place of the name they sent.
    co_return profile.value_or(std::nullopt);
}

} // namespace tarvo::tarvonet
