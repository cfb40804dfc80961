/*
 * Finds which other linked devices use this device's lines and decides, with the user's help,
 * whether a stream may take such a line over. A detached loop reads the service's device list,
 * joins it with the local line keys in presenceEntriesOf and pushes the result into
 * remotePresenceProvider. The query functions read the current values of that provider and of
 * localLineKeysProvider without waiting. confirmTakeOverLine asks those entries first and turns to
 * a probe when none match. The container or the calling object can go away while a coroutine is
 * suspended, so they are held through QPointer and tested again after a wait.
 */
#include "state/line/RemotePresence.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/domain/AdultContent.h"
#include "data/domain/TitleMatch.h"
#include "data/repositories/TarvonetRepository.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/PlaylistStyles.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/cells/SettledValue.h"
#include "state/line/LineLedger.h"

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

// At most this many free playlists are offered instead.
constexpr int kMaxAlternatives = 4;

QString text(const char* key) { return i18n::trKey(QString::fromLatin1(key)); }

// An absent value and a blank one both come out empty, so callers need only one isEmpty() test.
QString trimmed(const std::optional<QString>& t) { return t.value_or(QString()).trimmed(); }

// An empty stored key counts as no key, so it can never be compared with an entry's line key.
std::optional<QString> keyOf(const LocalLineKeys& keys, const QString& playlistId) {
    for (const auto& [id, key] : keys)
        if (id == playlistId && !key.isEmpty()) return key;
    return std::nullopt;
}

// Null means no value is known yet, which is different from a known empty list. Callers use the
// pointer at once, with no co_await in between.
const QList<RemotePresence>* presenceNow(Container& container) {
    return container.read(remotePresenceProvider).value();
}

const LocalLineKeys* keysNow(Container& container) { return container.read(localLineKeysProvider).value(); }

QCoro::Task<LocalLineKeys> buildLocalLineKeys(std::shared_ptr<Ref> ref) {
    const auto& listed = ref->watch(playlistsProvider);
    // Copied, because the loop below suspends and the cell's own list could be replaced in the
    // meantime.
    const std::vector<db::Playlist> playlists = listed.value() ? *listed.value() : std::vector<db::Playlist>{};
    const std::shared_ptr<PlaylistRepository> repository = ref->read(playlistRepositoryProvider);
    LocalLineKeys out;
    if (!repository) co_return out;
    for (const auto& playlist : playlists) {
        // One playlist that fails is left out; the others go on.
        auto keying = repository->lineKeyOf(playlist.id);
        const std::optional<QString> key = co_await std::move(keying);
        // Once cancelled, the remaining lookups are pointless, so the partial list is returned.
        if (ref->cancelled()) co_return out;
        if (key && !key->isEmpty()) out.append({playlist.id, *key});
    }
    co_return out;
}

// Any exception ends here as an empty list. If it escaped, it would leave the loop in pollPresence
// and no further read would follow.
QCoro::Task<QList<RemotePresence>> readPresence(QPointer<Container> container) {
    QList<RemotePresence> out;
    try {
        if (!container) co_return out;
        const std::shared_ptr<tarvonet::TarvonetRepository> repository = container->read(tarvonetRepositoryProvider);
        if (!repository) co_return out;
        auto listing = repository->deviceLinkList();
        const QList<tarvonet::LinkedDevice> devices = co_await std::move(listing);
        // With no linked devices there is nothing to match, so the keys are not waited for.
        if (!container || devices.isEmpty()) co_return out;
        // No device can be matched to a playlist without the keys, so this waits for them rather
        // than taking whatever the cell holds now.
        auto keying = settledValue<LocalLineKeys>(
            QPointer<FutureCell<LocalLineKeys>>(&container->cell(localLineKeysProvider)));
        const std::optional<LocalLineKeys> keys = co_await std::move(keying);
        if (!container || !keys || keys->isEmpty()) co_return out;
        // The callbacks below capture this raw pointer. That holds only because presenceEntriesOf
        // runs them before the next suspension; a co_await added in between would need a new
        // check.
        Container* c = container.data();
        PresenceInputs in{.devices = devices,
                          .keys = *keys,
                          .history = c->read(crossDeviceHistoryProvider),
                          .limitFor = [c](const QString& id) { return lineAccountLimitSync(*c, id); },
                          .colourOf = [c](const QString& id) { return c->read(playlistColourIndexProvider, id); },
                          .iconOf = [c](const QString& id) { return c->read(playlistIconProvider, id); }};
        out = presenceEntriesOf(in);
    } catch (...) {
        log::caught(u"remote presence");
        out.clear();
    }
    co_return out;
}

// The flag is shared because this coroutine can outlive the provider run that started it. It is
// tested before each read and again before each push, so a result that arrives after disposal is
// dropped.
QCoro::Task<> pollPresence(QPointer<Container> container, std::shared_ptr<bool> alive,
                           StreamSink<QList<RemotePresence>> sink) {
    while (*alive && container) {
        auto reading = readPresence(container);
        QList<RemotePresence> entries = co_await std::move(reading);
        if (!*alive || !container) co_return;
        sink.push(std::move(entries));
        // The next read starts 15 s after this one ended.
        auto pause = sleepFor(kPresencePollMs);
        co_await pause;
    }
}

} // namespace

// Works in two passes: the first matches devices to playlists by line key, the second groups the
// entries by line and drops the groups below the limit. State comes in only through the inputs, so
// it can run without a container.
QList<RemotePresence> presenceEntriesOf(const PresenceInputs& in) {
    QList<RemotePresence> entries;
    if (in.devices.isEmpty() || in.keys.isEmpty()) return entries;
    for (const auto& device : in.devices) {
        if (!device.live) continue;
        // Public lines are never contended.
        if (trimmed(device.lineScope) == u"url"_s) continue;
        const QString recordingTitle = trimmed(device.nowRecording);
        const bool recording = !recordingTitle.isEmpty();
        // A device that records and watches at once gives one entry, and the recording wins.
        const QString title = recording ? recordingTitle : trimmed(device.nowWatching);
        if (title.isEmpty()) continue;
        QString lineKey = recording ? trimmed(device.recordingLineKey) : trimmed(device.lineKey);
        // A recording reported without its own key falls back to the key of the watched line. The
        // reverse does not happen: a watching entry never borrows the recording key.
        if (recording && lineKey.isEmpty()) lineKey = trimmed(device.lineKey);
        if (lineKey.isEmpty()) continue;
        QString playlistId;
        // When several playlists share a key, the first in list order is taken. The entry then
        // names only that playlist, which is why the lookups further down compare line keys and
        // not playlist ids.
        for (const auto& [id, key] : in.keys) {
            if (key != lineKey) continue;
            playlistId = id;
            break;
        }
        if (playlistId.isEmpty()) continue;
        RemotePresence entry{
            .name = device.name, .title = title, .playlistId = playlistId, .lineKey = lineKey, .recording = recording};
        bool historyAdult = false;
        // The first history row for the same channel title on this playlist supplies the content
        // id. The comparison is exact apart from outer spaces; without a match contentId stays
        // unset.
        for (const auto& row : in.history) {
            if (row.contentType != u"channel"_s || row.playlistId != playlistId || row.title.trimmed() != title)
                continue;
            entry.contentId = row.contentId;
            historyAdult = row.isAdult;
            break;
        }
        // Either sign is enough, so a title the history does not know can still be marked.
        entry.adult = historyAdult || isAdultTitleStrict(title);
        entry.colourIndex = in.colourOf ? in.colourOf(playlistId) : 0;
        if (in.iconOf) entry.icon = in.iconOf(playlistId);
        entries << entry;
    }
    // A line counts as held only once its users reach what it allows.
    QStringList order;
    // Collects the distinct keys in order of first appearance, which fixes the order of the
    // groups.
    for (const auto& e : entries)
        if (!order.contains(e.lineKey)) order << e.lineKey;
    QList<RemotePresence> kept;
    for (const QString& key : order) {
        QList<RemotePresence> group;
        for (const auto& e : entries)
            if (e.lineKey == key) group << e;
        // Entries with the same key were all given the same playlist above, so the first one can
        // stand for the group. Without a callback the limit is 1.
        const int limit = in.limitFor ? in.limitFor(group.first().playlistId) : 1;
        // With a limit of 2, a single device on the line is dropped, while two devices are both
        // kept.
        if (group.size() >= limit) kept << group;
    }
    // Callers that take the first entry rely on this order: a recording is named before a viewer.
    // Entries equal in both respects keep their earlier order.
    std::stable_sort(kept.begin(), kept.end(), [](const RemotePresence& a, const RemotePresence& b) {
        if (a.recording != b.recording) return a.recording;
        return a.name < b.name;
    });
    return kept;
}

// Goes from the playlist to its key and then to the entries, so two playlists on one line get the
// same holders. The presence order is kept.
QList<RemotePresence> remoteHoldersOfLine(Container& container, const QString& playlistId) {
    const QString id = playlistId.trimmed();
    const auto* presence = presenceNow(container);
    if (!presence || presence->isEmpty() || id.isEmpty()) return {};
    const auto* keys = keysNow(container);
    const auto key = keys ? keyOf(*keys, id) : std::nullopt;
    if (!key) return {};
    QList<RemotePresence> out;
    for (const auto& entry : *presence)
        if (entry.lineKey == *key) out << entry;
    return out;
}

QStringList uncontendedPlaylists(Container& container) {
    QStringList out;
    const auto& listed = container.read(playlistsProvider);
    if (!listed.value()) return out;
    const auto* presence = presenceNow(container);
    QStringList held;
    if (presence)
        for (const auto& entry : *presence) held << entry.lineKey;
    const auto* keys = keysNow(container);
    for (const auto& playlist : *listed.value()) {
        // A playlist with no known key is looked up as an empty string. Polled entries never carry
        // an empty key, so such a playlist is listed.
        const QString key = keys ? keyOf(*keys, playlist.id).value_or(QString()) : QString();
        if (!held.contains(key)) out << playlist.id;
    }
    return out;
}

bool lineHeldByAnotherRoom(Container& container, const std::optional<QString>& playlistId) {
    const auto* presence = presenceNow(container);
    if (!presence || presence->isEmpty()) return false;
    const QString id = trimmed(playlistId);
    const auto* keys = keysNow(container);
    const auto key = !id.isEmpty() && keys ? keyOf(*keys, id) : std::nullopt;
    // Entries exist but the line cannot be identified, so it counts as held. uncontendedPlaylists
    // treats an unknown key the other way round.
    if (!key) return true;
    return std::any_of(presence->begin(), presence->end(),
                       [&](const RemotePresence& entry) { return entry.lineKey == *key; });
}

std::optional<RemotePresence> roomHoldingLine(Container& container, const std::optional<QString>& playlistId) {
    const auto holders = remoteHoldersOfLine(container, trimmed(playlistId));
    if (holders.isEmpty()) return std::nullopt;
    return holders.first();
}

// If the repository cannot be read, the pointer stays null and the probe gives no answer, which
// confirmTakeOverLine takes as leave to go ahead.
PendingLineCheck startLineCheck(Container& container, const QString& playlistId) {
    const QString id = playlistId.trimmed();
    std::shared_ptr<tarvonet::TarvonetRepository> repository;
    try {
        repository = container.read(tarvonetRepositoryProvider);
    } catch (...) {
        log::caught(u"line check");
    }
    auto probe = std::make_shared<LineProbe>([repository, id]() -> QCoro::Task<std::optional<LineProbeAnswer>> {
        // The inner coroutine takes its values as parameters because those are copied into its
        // frame. Captures live in the lambda object, which may be gone when the coroutine resumes.
        return [](std::shared_ptr<tarvonet::TarvonetRepository> repo,
                  QString playlist) -> QCoro::Task<std::optional<LineProbeAnswer>> {
            if (!repo) co_return std::nullopt;
            auto asking = repo->lineBusy(playlist, true);
            const tarvonet::LineBusy busy = co_await std::move(asking);
            co_return LineProbeAnswer{.busy = busy.busy,
                                      .recording = busy.recording.value_or(QString()),
                                      .watcher = busy.watcher.value_or(QString())};
        }(repository, id);
    });
    return PendingLineCheck{id, Clock::instance().nowMs(), std::move(probe)};
}

// A hidden title and a blank one both select the sentence without a title.
QString takeOverLineMessage(const QString& name, bool titleHidden, bool recording, const QString& shownTitle) {
    const QString title = shownTitle.trimmed();
    QString sentence;
    if (!titleHidden && !title.isEmpty())
        sentence = text(recording ? "line_takeover_recording_title_sentence" : "line_takeover_watching_title_sentence");
    else sentence = text(recording ? "line_takeover_recording_sentence" : "line_takeover_watching_sentence");
    return sentence.replace(u"{name}"_s, name).replace(u"{title}"_s, title);
}

QString takeOverShownTitle(const RemotePresence& presence) {
    if (presence.recording || presence.contentId) return presence.title;
    return displayTitle(presence.title);
}

TakeOverQuestion takeOverQuestionFor(const RemotePresence& holder, bool adultHidden, const QStringList& freeNames) {
    // The title is checked again here because a holder made from a probe has its adult flag set to
    // false.
    const bool hide = adultHidden && (holder.adult || isAdultTitleStrict(holder.title));
    TakeOverQuestion q;
    q.holder = holder;
    q.recording = holder.recording;
    q.heading = text(holder.recording ? "line_takeover_recording_heading" : "line_takeover_watching_heading");
    q.sentence = takeOverLineMessage(holder.name, hide, holder.recording, takeOverShownTitle(holder));
    q.hint = text(holder.recording ? "line_takeover_recording_hint" : "line_takeover_watching_hint");
    if (!freeNames.isEmpty()) q.freeNow = text("line_takeover_free_now") + freeNames.join(u", "_s);
    return q;
}

// Takes its holder from presence or else from the probe, then puts the question to the user with a
// few free playlists as alternatives.
QCoro::Task<bool> confirmTakeOverLine(QPointer<QObject> context, QPointer<Container> container, QString playlistId,
                                      std::optional<PendingLineCheck> lineCheck, AskTakeOver ask) {
    if (!container) co_return false;
    const QString id = playlistId.trimmed();
    QList<RemotePresence> holders = remoteHoldersOfLine(*container, id);
    if (holders.isEmpty()) {
        std::shared_ptr<LineProbe> probe;
        // A check the caller has already started is reused if it is for this playlist, which saves
        // a second request.
        if (lineCheck && lineCheck->probe && lineCheck->isFor(id)) probe = lineCheck->probe;
        else probe = startLineCheck(*container, id).probe;
        if (!probe) co_return true;
        auto waiting = probe->answer();
        const std::optional<LineProbeAnswer> answer = co_await std::move(waiting);
        // No answer is treated like a free line, so a slow or failing service does not stop
        // playback.
        if (!answer || !answer->busy) co_return true;
        if (context.isNull() || !container) co_return false;
        // Builds a holder from what the probe knows. An answer without a recording title is
        // presented as watching, and a blank watcher gets a general name.
        RemotePresence holder{.name = answer->watcher.trimmed().isEmpty() ? text("another_device") : answer->watcher,
                              .title = answer->recording,
                              .playlistId = id,
                              .lineKey = QString(),
                              .colourIndex = -1,
                              .icon = std::nullopt,
                              .recording = !answer->recording.isEmpty(),
                              .contentId = std::nullopt,
                              .adult = false};
        holders << holder;
    }
    if (context.isNull() || !container) co_return false;
    const bool adultHidden = container->read(adultVisibilityProvider) == AdultVisibility::hidden;
    QStringList freeNames;
    const auto& listed = container->read(playlistsProvider);
    for (const QString& other : uncontendedPlaylists(*container)) {
        // The requested playlist can be in this list when only the probe found it busy, so it must
        // be skipped.
        if (other == id || freeNames.size() >= kMaxAlternatives) continue;
        if (listed.value())
            for (const auto& p : *listed.value())
                if (p.id == other) freeNames << p.name;
    }
    if (!ask) co_return false;
    auto asking = ask(takeOverQuestionFor(holders.first(), adultHidden, freeNames));
    const bool taken = co_await std::move(asking);
    // A yes counts only if the calling object still exists after the dialog closes.
    co_return taken && !context.isNull();
}

} // namespace tarvo::state

namespace tarvo::state {

const FutureProvider<LocalLineKeys> localLineKeysProvider{"localLineKeysProvider", buildLocalLineKeys};

const StreamProvider<QList<RemotePresence>> remotePresenceProvider{
    "remotePresenceProvider", [](Ref& ref, StreamSink<QList<RemotePresence>> sink) {
        // The loop runs detached, so clearing this flag on disposal is what tells it to stop.
        auto alive = std::make_shared<bool>(true);
        ref.onDispose([alive] { *alive = false; });
        runDetached(pollPresence(QPointer<Container>(&ref.container()), alive, std::move(sink)), u"remote presence"_s);
    }};

} // namespace tarvo::state
