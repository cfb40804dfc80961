/*
 * Works out whether a playlist's line has room by gathering uses from the recorder, schedule,
 * player and preview cells, keeping the recordings on that line and comparing their number with a
 * limit. The only state defined here is the preview cell; each question is computed afresh from
 * the cells. There are two routes to an answer: the synchronous functions take the cells as they
 * stand, while the askLine coroutine waits for public states to settle. The two can therefore
 * differ while a public state is still loading.
 */
#include "state/line/LineLedger.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "state/app/AppCells.h"
#include "state/cells/SettledValue.h"
#include "state/health/PlaylistHealth.h"

#include <algorithm>

namespace tarvo::state {

namespace {

// A missing id and a blank one both become the empty string, so callers need only one isEmpty()
// test for "no playlist" or "no stream".
QString trimmedId(const std::optional<QString>& id) { return id.value_or(QString()).trimmed(); }

// The public state when it is known already; loading, failed or unknown read as not public.
bool publicNow(Container& container, const QString& playlistId) {
    if (playlistId.isEmpty()) return false;
    try {
        const bool* known = container.read(playlistIsPublicProvider, playlistId).value();
        return known && *known;
    } catch (...) {
        log::caught(u"line public state");
        return false;
    }
}

// Waits for the public state to settle where publicNow takes what is there. The container comes as
// a QPointer because it may be destroyed while the coroutine is suspended.
QCoro::Task<bool> publicAwaited(QPointer<Container> container, QString playlistId) {
    if (!container || playlistId.isEmpty()) co_return false;
    try {
        auto settling = settledValue(*container, playlistIsPublicProvider, playlistId);
        const std::optional<bool> known = co_await std::move(settling);
        co_return known.value_or(false);
    } catch (...) {
        log::caught(u"line public state");
    }
    co_return false;
}

// The limit of a line that is not public.
int accountLimit(const AsyncValue<std::optional<db::Playlist>>& active,
                 const AsyncValue<std::optional<XtreamAccount>>& account, const QString& playlistId) {
    const QString activeId = activePlaylistId(active).value_or(QString()).trimmed();
    // The loaded account belongs to the active playlist, so its limit says nothing about another
    // one. An empty id passes this test and gets the active account's limit.
    if (!playlistId.isEmpty() && playlistId != activeId) return 1;
    const auto* loaded = account.value();
    if (!loaded || !*loaded || !(*loaded)->maxConnections()) return 1;
    // Clamped from below: a max_connections of 0 gives 1, and 3 stays 3.
    return static_cast<int>(std::max<qint64>(1, *(*loaded)->maxConnections()));
}

int accountLimitNow(Container& container, const QString& playlistId) {
    try {
        return accountLimit(container.read(activePlaylistProvider), container.read(activePlaylistAccountProvider),
                            playlistId);
    } catch (...) {
        log::caught(u"line limit");
        return 1;
    }
}

LineUse useOf(const ActiveRecording& recording) {
    LineUse use{.playlistId = recording.playlistId.trimmed(),
                .user = LineUser::Recording,
                .title = recording.title,
                .recorderRowId = recording.rowId};
    // Empty texts stay unset, because isSameLineChannel falls back to the title without a content
    // id, and the relay checks test only whether relayUrl is present.
    if (!recording.streamId.isEmpty()) use.contentId = recording.streamId;
    if (!recording.relayUrl.isEmpty()) use.relayUrl = recording.relayUrl;
    return use;
}

} // namespace

QList<ScheduledRecording> runningScheduledAllIn(const QList<ScheduledRecording>& rows, const QDateTime& now) {
    QList<ScheduledRecording> out;
    for (const auto& row : rows) {
        if (!row.start.isValid()) continue;
        // The end is exclusive: a row from 20:00 lasting 3600 s runs at 20:00:00 but no longer at
        // 21:00:00, so back-to-back rows don't overlap. A duration of 0 never runs.
        if (row.start <= now && now < row.start.addSecs(row.durationSeconds)) out << row;
    }
    return out;
}

QList<LineUse> lineUsesOf(const std::optional<LineUse>& player, const std::optional<LineUse>& preview,
                          const QList<ActiveRecording>& active, const QList<ScheduledRecording>& running) {
    QList<LineUse> out;
    for (const auto& recording : active) out << useOf(recording);
    for (const auto& row : running) {
        bool ok = false;
        const qint64 rowId = row.id.toLongLong(&ok);
        // A recording under way can appear both as an active recording and as a schedule row;
        // matching on the row id keeps it from taking two connections. A row whose id is not a
        // number can't be matched and is counted by itself.
        const bool counted = ok && std::any_of(active.begin(), active.end(),
                                               [rowId](const ActiveRecording& r) { return r.rowId == rowId; });
        if (counted) continue;
        // A schedule row gives neither content id nor relay, so it can fill the line but never
        // offers a relay to watch through.
        LineUse use{.playlistId = row.playlistId.trimmed(), .user = LineUser::Recording, .title = row.title};
        if (ok) use.recorderRowId = rowId;
        out << use;
    }
    if (player) out << *player;
    if (preview) out << *preview;
    return out;
}

QList<LineUse> currentLineUses(Container& container) {
    QList<ScheduledRecording> rows;
    try {
        // Only the schedule read is guarded: if it throws, rows stays empty and the active
        // recordings, player and preview are still listed.
        if (const auto* listed = container.read(scheduledRecordingsProvider).value()) rows = *listed;
    } catch (...) {
        log::caught(u"line ledger schedule");
    }
    return lineUsesOf(container.read(playerLineUseProvider), container.read(previewLineUseProvider),
                      container.read(activeRecordingsProvider),
                      runningScheduledAllIn(rows, QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs())));
}

bool isSameLineChannel(const LineUse& use, const std::optional<QString>& streamId, const QString& title) {
    const QString asked = trimmedId(streamId);
    const QString own = trimmedId(use.contentId);
    // Two known ids settle the matter: "12" against "15" is a different channel even when the
    // titles are equal.
    if (!asked.isEmpty() && !own.isEmpty()) return asked == own;
    const QString name = title.trimmed();
    return !name.isEmpty() && name == use.title;
}

int lineAccountLimitSync(Container& container, const QString& playlistId) {
    return accountLimitNow(container, playlistId.trimmed());
}

int lineLimitSync(Container& container, const std::optional<QString>& playlistId) {
    const QString id = trimmedId(playlistId);
    if (!id.isEmpty() && publicNow(container, id)) return kPublicLineLimit;
    return accountLimitNow(container, id);
}

int buildLineLimit(Ref& ref, const QString& playlistId) {
    const QString id = playlistId.trimmed();
    if (!id.isEmpty()) {
        // Watching the public state makes the limit follow it. While the playlist is public, the
        // return below comes before the account cells are watched.
        const bool* known = ref.watch(playlistIsPublicProvider, id).value();
        if (known && *known) return kPublicLineLimit;
    }
    return accountLimit(ref.watch(activePlaylistProvider), ref.watch(activePlaylistAccountProvider), id);
}

QList<LineUse> lineRecordingUsesSync(Container& container, const std::optional<QString>& playlistId) {
    const QString asked = trimmedId(playlistId);
    if (!asked.isEmpty() && publicNow(container, asked)) return {};
    QList<LineUse> out;
    for (const auto& use : currentLineUses(container)) {
        if (use.user != LineUser::Recording) continue;
        // A recording without a playlist id can't be looked up, so it is kept and counts against
        // whichever line is asked about.
        if (!use.playlistId.isEmpty() && publicNow(container, use.playlistId)) continue;
        if (use.playlistId.isEmpty() || asked.isEmpty() || use.playlistId == asked) out << use;
    }
    return out;
}

bool ledgerLineBusy(Container& container, const std::optional<QString>& streamId, const QString& title,
                    const std::optional<QString>& playlistId) {
    const auto onLine = lineRecordingUsesSync(container, playlistId);
    // The relay is looked for before counting, since watching through it needs no new connection
    // even on a full line.
    for (const auto& use : onLine)
        if (use.relayUrl && isSameLineChannel(use, streamId, title)) return false;
    // With one recording, a limit of 1 is full (1 >= 1) and a limit of 2 is not. A public playlist
    // gives an empty list and so is never busy.
    return !onLine.isEmpty() && onLine.size() >= lineLimitSync(container, playlistId);
}

QCoro::Task<LineAnswer> askLine(QPointer<Container> container, std::optional<QString> streamId, QString title,
                                std::optional<QString> playlistId) {
    const QString asked = trimmedId(playlistId);
    if (!container) co_return LineAnswer{};
    if (!asked.isEmpty()) {
        auto checking = publicAwaited(container, asked);
        const bool open = co_await std::move(checking);
        if (open) co_return LineAnswer{.limit = kPublicLineLimit, .uses = {}, .allowed = true, .relayUrl = {}};
    }
    // The container may have gone during the await above, so it is tested again before it is
    // dereferenced.
    if (!container) co_return LineAnswer{};
    // The uses as they stand now; the public lookups below take their time.
    const QList<LineUse> uses = currentLineUses(*container);
    LineAnswer answer;
    for (const auto& use : uses) {
        if (use.user != LineUser::Recording) continue;
        // Sorting out other playlists first spares waiting for their public state. With an empty
        // asked id no recording is dropped here.
        if (!use.playlistId.isEmpty() && !asked.isEmpty() && use.playlistId != asked) continue;
        if (!use.playlistId.isEmpty()) {
            auto checking = publicAwaited(container, use.playlistId);
            const bool open = co_await std::move(checking);
            if (open) continue;
        }
        if (use.relayUrl && isSameLineChannel(use, streamId, title)) answer.relayUrl = use.relayUrl;
        answer.uses << use;
    }
    // The loop may have suspended, so the container is tested once more; without it the limit is
    // 1, as for an unknown account.
    answer.limit = container ? accountLimitNow(*container, asked) : 1;
    // Room must remain for one more connection: 1 use under a limit of 2 passes, 2 uses don't,
    // unless one of them offers a relay for this channel.
    answer.allowed = answer.relayUrl.has_value() || answer.uses.size() < answer.limit;
    co_return answer;
}

} // namespace tarvo::state

namespace tarvo::state {

// Starts out as none, so currentLineUses lists no preview until a value is set. A preview never
// counts towards the limit, as the checks above keep only recordings.
const StateProvider<std::optional<LineUse>> previewLineUseProvider{
    "previewLineUseProvider", [](Ref&) -> std::optional<LineUse> { return std::nullopt; }};

} // namespace tarvo::state
