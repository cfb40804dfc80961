#pragma once

// Other linked devices on this device's provider lines. Each device reports in its heartbeat what
// it watches or records and on which line; the service's device list hands that back, polled
// every 15 s, and becomes the entries of the devices that hold one of this device's lines now.
// Before a stream opens on a line another room uses, the user is asked whether to take it over;
// when presence knows nothing, a line-busy probe of the service (bounded to 3 s) decides.

#include "data/api/TarvonetRecords.h"
#include "state/cells/Cell.h"
#include "state/live/LiveListSeams.h"
#include "state/playback/OpenPlayer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

namespace tarvo::state {

inline constexpr qint64 kPresencePollMs = 15'000;

// One other device using one of this device's lines.
struct RemotePresence {
    QString name;
    QString title;       // what it records (when recording) or watches, trimmed
    QString playlistId;  // this device's playlist whose line it uses
    QString lineKey;     // "" for an entry made from a probe
    int colourIndex{-1}; // the playlist's colour (0 to 11); -1 for the palette's accent
    std::optional<int> icon;
    bool recording{false};
    std::optional<QString> contentId; // the channel, when the other devices' history names it
    bool adult{false};
    friend bool operator==(const RemotePresence&, const RemotePresence&) = default;
};

// Each local playlist's line key, in the playlist list's order; playlists without one left out.
using LocalLineKeys = QList<std::pair<QString, QString>>;
extern const FutureProvider<LocalLineKeys> localLineKeysProvider;

// The entries: read at once, then every 15 s after each read ended; empty on any failure.
extern const StreamProvider<QList<RemotePresence>> remotePresenceProvider;

// What one read turns into entries.
struct PresenceInputs {
    QList<tarvonet::LinkedDevice> devices;
    LocalLineKeys keys;
    QList<HistoryRecord> history;                             // the other devices' history
    std::function<int(const QString&)> limitFor;              // connections the playlist's line allows
    std::function<int(const QString&)> colourOf;              // the playlist's colour index
    std::function<std::optional<int>(const QString&)> iconOf; // the playlist's icon
};
// Live devices not on a public ("url") line that watch or record on a local line key; a line's
// entries are kept only when they reach its limit; recordings first, then by device name.
[[nodiscard]] QList<RemotePresence> presenceEntriesOf(const PresenceInputs& in);

// The entries on that playlist's line, read at once (none while presence or the keys are unknown).
[[nodiscard]] QList<RemotePresence> remoteHoldersOfLine(Container& container, const QString& playlistId);
// The local playlists (ids, in list order) whose line no entry holds.
[[nodiscard]] QStringList uncontendedPlaylists(Container& container);
// Any entry on the playlist's line; with no id, or no key known for it, any entry at all.
[[nodiscard]] bool lineHeldByAnotherRoom(Container& container, const std::optional<QString>& playlistId);
// The first entry on the playlist's line.
[[nodiscard]] std::optional<RemotePresence> roomHoldingLine(Container& container,
                                                            const std::optional<QString>& playlistId);

// Starts the service's line-busy probe for the playlist now (failures read as not busy).
[[nodiscard]] PendingLineCheck startLineCheck(Container& container, const QString& playlistId);

// "Kitchen is watching News on this playlist." / "Kitchen is recording on this playlist."
[[nodiscard]] QString takeOverLineMessage(const QString& name, bool titleHidden, bool recording,
                                          const QString& shownTitle);
// The raw title for a recording or a channel found in the history, else the display title.
[[nodiscard]] QString takeOverShownTitle(const RemotePresence& presence);

// The take-over dialog's contents.
struct TakeOverQuestion {
    RemotePresence holder;
    QString heading;  // "Recording in another room" / "Someone else is watching"
    QString sentence; // takeOverLineMessage
    QString hint;     // what taking over does
    QString freeNow;  // "Free right now: A, B", "" without alternatives
    bool recording{false};
};
// Shows the dialog; true to take the line over, false (also when dismissed) to choose another.
using AskTakeOver = std::function<QCoro::Task<bool>(TakeOverQuestion)>;

// The question as the holder and the alternatives make it.
[[nodiscard]] TakeOverQuestion takeOverQuestionFor(const RemotePresence& holder, bool adultHidden,
                                                   const QStringList& freeNames);

// True to go ahead, false to drop the request. Asks when presence shows another device on the
// line, or (presence knowing nothing) the probe finds it busy; a probe with no answer in 3 s, or
// one that finds it free, goes ahead. A calling screen gone meanwhile drops the request.
QCoro::Task<bool> confirmTakeOverLine(QPointer<QObject> context, QPointer<Container> container, QString playlistId,
                                      std::optional<PendingLineCheck> lineCheck, AskTakeOver ask);

} // namespace tarvo::state
