#pragma once

// The line ledger: every use this device makes of a provider line right now (record-nows,
// scheduled recordings that run, the player's stream, the live preview's), and whether an item
// may use its playlist's line. Only recordings count against a line's connection limit; a
// recording of the very channel asked for is watched through its loopback relay instead of a
// new connection; public playlists (a bare address, no user) are never counted. Other devices
// holding the line are presence's (RemotePresence.h); the local leases the arbiter's.

#include "state/cells/Cell.h"
#include "state/playback/OpenPlayer.h"
#include "state/recordings/Recorder.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tarvo::state {

// The lines of public playlists are not counted.
inline constexpr int kPublicLineLimit = 999;

// What the live tab previews; none when nothing is previewed.
extern const StateProvider<std::optional<LineUse>> previewLineUseProvider;

// The schedule rows running at `now`: start <= now < start + duration.
[[nodiscard]] QList<ScheduledRecording> runningScheduledAllIn(const QList<ScheduledRecording>& rows,
                                                              const QDateTime& now);

// The uses in ledger order: one per record-now, one per running schedule row that no record-now
// already stands for (by recorder id), then the player's and the preview's.
[[nodiscard]] QList<LineUse> lineUsesOf(const std::optional<LineUse>& player, const std::optional<LineUse>& preview,
                                        const QList<ActiveRecording>& active, const QList<ScheduledRecording>& running);

// This device's uses, read at once from the cells (schedule rows not loaded yet count as none).
[[nodiscard]] QList<LineUse> currentLineUses(Container& container);

// The same channel: both stream ids given (after trimming) must be equal; otherwise a non-empty
// asked title must equal the use's.
[[nodiscard]] bool isSameLineChannel(const LineUse& use, const std::optional<QString>& streamId, const QString& title);

// The line's connection limit, read at once: 999 for a public playlist, 1 for a playlist other
// than the active one, else the active account's "max_connections" (1 when it has none, or
// less than 1, or has not loaded). A public state still loading reads as not public.
[[nodiscard]] int lineLimitSync(Container& container, const std::optional<QString>& playlistId);
// The limit without the public case: 1 off the active playlist, else the active account's.
[[nodiscard]] int lineAccountLimitSync(Container& container, const QString& playlistId);
// The same as a cell builder (watches what it reads), for `lineConnectionLimitProvider`.
[[nodiscard]] int buildLineLimit(Ref& ref, const QString& playlistId);

// The recordings on a playlist's line: those of that playlist and those of no playlist, none of a
// public one; every recording when the id is empty.
[[nodiscard]] QList<LineUse> lineRecordingUsesSync(Container& container, const std::optional<QString>& playlistId);

// The line is full for this channel: its recordings reach the limit and none of them is of this
// channel with a relay.
[[nodiscard]] bool ledgerLineBusy(Container& container, const std::optional<QString>& streamId, const QString& title,
                                  const std::optional<QString>& playlistId);

// Whether the item may go ahead on its line now; never fails (an unknown public state reads as
// not public, a missing account as a limit of 1).
QCoro::Task<LineAnswer> askLine(QPointer<Container> container, std::optional<QString> streamId, QString title,
                                std::optional<QString> playlistId);

} // namespace tarvo::state
