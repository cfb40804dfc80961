/*
 * Works out which running recordings occupy a playlist's line, whether that line still has room
 * for a channel, and which recording title may be shown. Callers first narrow the running list
 * with recordingsOnLine and pass the result to lineFullFor or lineRecordingTitle. Adult titles are
 * recognised by comparing cleaned file-name stems with the stored set, so recordingNamePrefix must
 * keep producing the stems that were stored.
 */
#include "state/recordings/RecordingLine.h"

#include "data/domain/AdultContent.h"
#include "state/line/LineLedger.h"
#include "state/live/LiveListSeams.h"
#include "state/prefs/PrefHolders.h"
#include "state/recordings/RecordingLabels.h"

#include <QJsonArray>

namespace tarvo::state {

QString recordingNamePrefix(const QString& title) {
    QString out;
    out.reserve(title.size());
    bool blank = false;
    for (const QChar ch : title) {
        if (ch.isSpace()) {
            blank = true;
            continue;
        }
        const char16_t u = ch.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
                          u == '-' || u == '.';
        if (!kept) continue;
        // The blank is held back until another kept character arrives, which trims both ends and
        // joins runs, even across dropped characters: "  Ab é c " becomes "Ab c".
        if (blank && !out.isEmpty()) out += u' ';
        blank = false;
        out += ch;
    }
    return out.isEmpty() ? QStringLiteral("Recording") : out;
}

QSet<QString> storedAdultRecordingPrefixes(Ref& ref) {
    QSet<QString> out;
    const auto stored = ref.read(preferencesProvider)->value(QStringLiteral("adult_recording_prefixes"));
    // A missing or wrongly typed preference gives an empty set, which leaves only the strict title
    // test to hide anything.
    if (!stored || !stored->isArray()) return out;
    for (const auto& item : stored->toArray())
        if (item.isString() && !item.toString().isEmpty()) out.insert(item.toString());
    return out;
}

bool isAdultRecordingTitle(const QString& title, const QSet<QString>& prefixes) {
    if (isAdultTitleStrict(title)) return true;
    // The stem a recording's file name starts with, whole: a stamped "Night" hides the
    // recordings of the channel "Night", not those of "Night Club" or "Nightly News". A booking's
    // title names its channel first ("Night — Late Show"), which counts as that channel's.
    const QString stem = recordingTitleStem(title);
    if (!stem.isEmpty() && prefixes.contains(stem)) return true;
    for (const QString& prefix : prefixes)
        if (!prefix.isEmpty() && title.startsWith(prefix + QStringLiteral(" \u2014 "))) return true;
    return false;
}

QList<ActiveRecording> recordingsOnLine(const QList<ActiveRecording>& running,
                                        const std::optional<QString>& playlistId) {
    // No playlist id and a blank one are treated alike: both match every recording.
    const QString asked = playlistId.value_or(QString()).trimmed();
    QList<ActiveRecording> out;
    for (const auto& recording : running) {
        const QString own = recording.playlistId.trimmed();
        if (own.isEmpty() || asked.isEmpty() || own == asked) out << recording;
    }
    return out;
}

bool lineFullFor(const QList<ActiveRecording>& onLine, int limit, const QString& streamId, const QString& name) {
    const QString id = streamId.trimmed();
    const QString title = name.trimmed();
    for (const auto& recording : onLine) {
        // A recording without a relay cannot serve the channel, yet it still counts towards the
        // limit below.
        if (recording.relayUrl.isEmpty()) continue;
        const QString ownId = recording.streamId.trimmed();
        // When both ids are known they alone decide, so an equal title cannot rescue a different
        // id. The title is compared only if either id is missing.
        const bool same = !id.isEmpty() && !ownId.isEmpty() ? id == ownId
                                                            : !title.isEmpty() && title == recording.title;
        if (same) return false;
    }
    // An empty line is not full, even with a limit of 0. With a limit of 1 and stream "7"
    // recording through a relay, asking for "7" returns false above, while "8" gets true here.
    return !onLine.isEmpty() && onLine.size() >= limit;
}

QList<ActiveRecording> recordingsOnLineSync(Container& container, const std::optional<QString>& playlistId) {
    return recordingsOnLine(container.read(activeRecordingsProvider), playlistId);
}

bool lineBusySync(Container& container, const QString& streamId, const QString& name,
                  const std::optional<QString>& playlistId) {
    // The ledger's count: scheduled recordings that run count too, public lines never do.
    return ledgerLineBusy(container, streamId, name, playlistId);
}

QString lineRecordingTitle(const QList<ActiveRecording>& onLine, bool adultVisible,
                           const QSet<QString>& adultPrefixes) {
    for (const auto& recording : onLine) {
        const QString title = recording.title.trimmed();
        if (title.isEmpty()) continue;
        // The cleaned form is tested too because stamped stems lack dropped characters: "Night!"
        // matches the stem "Night" only after cleaning. An adult title ends the search with ""
        // instead of moving on to the next recording.
        if (!adultVisible && (isAdultRecordingTitle(title, adultPrefixes) ||
                              isAdultRecordingTitle(recordingNamePrefix(title), adultPrefixes)))
            return QString();
        return title;
    }
    return QString();
}

} // namespace tarvo::state

namespace tarvo::state {

// The stored stems are only the starting value; later changes must be set on this cell to be seen.
const StateProvider<QSet<QString>> adultRecordingPrefixesProvider{"adultRecordingPrefixesProvider",
                                                                  storedAdultRecordingPrefixes};

} // namespace tarvo::state
