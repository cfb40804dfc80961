/*
 * Folds libmpv events into a playback state and derives the phase that screens show. foldMpvEvent
 * changes its own copy of the state and returns it, handing property changes to foldProperty by
 * their reply id; whatever the engine must act on is appended to a list in order. The phase is not
 * stored: phase() reduces the state to six facts and looks them up in a table where the first
 * matching row wins. The error and the selected track ids are read here but never set, so the
 * caller has to fill them in.
 */
#include "player/PlaybackState.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace tarvo::player {

namespace {

template <typename Track>
QStringList labelsOf(const QList<Track>& tracks) {
    QStringList out;
    out.reserve(tracks.size());
    for (const Track& t : tracks) out << t.label();
    return out;
}

template <typename Track>
int selectedIndexOf(const QList<Track>& tracks) {
    for (int i = 0; i < tracks.size(); ++i)
        if (tracks[i].selected) return i;
    return -1;
}

// Copies the text, so the result outlives the node. Another format or a null pointer gives an
// empty string.
QString stringOf(const mpv_node& n) {
    return n.format == MPV_FORMAT_STRING && n.u.string ? QString::fromUtf8(n.u.string) : QString();
}

// A missing title or lang stays nullopt, while one present in another format than string becomes
// an empty string.
struct RawTrack {
    QString id;
    std::optional<QString> title;
    std::optional<QString> lang;
};

// Audio and subtitle entries of libmpv's "track-list"; entries without a numeric id are left out.
void readTrackList(const mpv_node& node, QList<RawTrack>& audio, QList<RawTrack>& subs) {
    if (node.format != MPV_FORMAT_NODE_ARRAY || !node.u.list) return;
    for (int i = 0; i < node.u.list->num; ++i) {
        const mpv_node& entry = node.u.list->values[i];
        if (entry.format != MPV_FORMAT_NODE_MAP || !entry.u.list) continue;
        RawTrack t;
        QString type;
        // The keys may come in any order, so the entry is sorted into a list only after all of
        // them are read.
        for (int k = 0; k < entry.u.list->num; ++k) {
            const QByteArray key(entry.u.list->keys[k]);
            const mpv_node& v = entry.u.list->values[k];
            if (key == "type") type = stringOf(v);
            else if (key == "id" && v.format == MPV_FORMAT_INT64) t.id = QString::number(v.u.int64);
            else if (key == "title") t.title = stringOf(v);
            else if (key == "lang") t.lang = stringOf(v);
        }
        if (t.id.isEmpty()) continue;
        // Entries of other types, such as video, are dropped.
        if (type == QLatin1String("audio")) audio << t;
        else if (type == QLatin1String("sub")) subs << t;
    }
}

// Names the whole list in one call; takeTrackList pairs the labels with the tracks by index, so
// there must be one per track in the same order.
QStringList menuLabels(const QList<RawTrack>& raw) {
    QList<TrackNaming> naming;
    naming.reserve(raw.size());
    for (const RawTrack& t : raw) naming << TrackNaming{t.lang, t.title};
    return trackMenuLabels(naming);
}

void takeTrackList(PlaybackState& s, const mpv_node& node, bool desktop) {
    QList<RawTrack> audio, subs;
    readTrackList(node, audio, subs);
    s.audioTracks.clear();
    s.subtitleTracks.clear();
    if (!desktop) {
        // Off the desktop the tracks go out as libmpv names them.
        for (const RawTrack& t : std::as_const(audio)) s.audioTracks << AudioTrackInfo{t.id, t.title, t.lang, false};
        for (const RawTrack& t : std::as_const(subs))
            s.subtitleTracks << SubtitleTrackInfo{t.id, t.title, t.lang, false};
        return;
    }
    const QStringList audioLabels = menuLabels(audio);
    const QStringList subLabels = menuLabels(subs);
    for (int i = 0; i < audio.size(); ++i)
        s.audioTracks << AudioTrackInfo{audio[i].id, audioLabels[i], cleanTrackField(audio[i].lang), false};
    for (int i = 0; i < subs.size(); ++i)
        s.subtitleTracks << SubtitleTrackInfo{subs[i].id, subLabels[i], cleanTrackField(subs[i].lang), false};
    // The rebuilt entries all start unselected; this sets their flags again from the remembered
    // ids.
    s = withSelection(std::move(s));
}

// A position, a width or a height may come first; whichever does reports the first frame, and the
// rest find the flag set.
void markFirstFrame(PlaybackState& s, QList<PlaybackHappening>& out) {
    if (s.firstFrameSeen) return;
    s.firstFrameSeen = true;
    out << PlaybackHappening{PlaybackHappening::FirstFrame};
}

// The end can be told twice, by "eof-reached" and by the end-file event; Completed goes out once.
void markEnded(PlaybackState& s, QList<PlaybackHappening>& out) {
    if (s.ended) return;
    s.ended = true;
    out << PlaybackHappening{PlaybackHappening::Completed};
}

void foldProperty(PlaybackState& s, const mpv_event_property& p, Observed id, bool desktop,
                  QList<PlaybackHappening>& out) {
    // A value counts only in the expected format and with data. libmpv sends a property that is
    // unavailable without a value, and the old one then stays.
    const bool isFlag = p.format == MPV_FORMAT_FLAG && p.data;
    const bool flag = isFlag && *static_cast<const int*>(p.data) != 0;
    const bool isDouble = p.format == MPV_FORMAT_DOUBLE && p.data;
    const bool isInt = p.format == MPV_FORMAT_INT64 && p.data;
    switch (id) {
    case Observed::TimePos:
        if (isDouble) {
            const double seconds = *static_cast<const double*>(p.data);
            if (seconds > 0) markFirstFrame(s, out);
            // Compares the exact seconds, not the rounded milliseconds: 1.0001 to 1.0004 is
            // progress, though both round to 1000 ms. The test must come before the new value is
            // stored.
            if (seconds != s.positionSeconds) {
                ++s.renderedFrames;
                s.stalled = false;
                out << PlaybackHappening{PlaybackHappening::Advanced};
            }
            s.positionSeconds = seconds;
            s.positionMs = qint64(std::llround(seconds * 1000));
        }
        break;
    case Observed::Duration:
        if (isDouble) s.durationMs = qint64(std::llround(*static_cast<const double*>(p.data) * 1000));
        break;
    case Observed::Pause:
        if (isFlag) s.paused = flag;
        break;
    case Observed::CoreIdle:
        if (isFlag) s.idle = flag;
        break;
    case Observed::PausedForCache:
        if (isFlag) s.pausedForCache = flag;
        break;
    case Observed::Seeking:
        // Off the desktop the flag is left alone, so a seek does not change the phase there.
        if (isFlag && desktop) s.seeking = flag;
        break;
    case Observed::TrackList:
        if (p.format == MPV_FORMAT_NODE && p.data) {
            takeTrackList(s, *static_cast<const mpv_node*>(p.data), desktop);
            out << PlaybackHappening{PlaybackHappening::TracksChanged};
        }
        break;
    case Observed::Width:
    case Observed::Height:
        if (isInt) {
            // A size of 0 is stored too, but does not count as a picture.
            const int v = int(*static_cast<const int64_t*>(p.data));
            (id == Observed::Width ? s.videoWidth : s.videoHeight) = v;
            if (v > 0) markFirstFrame(s, out);
        }
        break;
    case Observed::EofReached:
        // A false value does not take back an end already marked.
        if (flag) markEnded(s, out);
        break;
    case Observed::CacheBufferingState:
        // Clamped before narrowing to int, so 130 becomes 100.
        if (isInt) s.bufferPercent = int(std::clamp<int64_t>(*static_cast<const int64_t*>(p.data), 0, 100));
        break;
    }
}

} // namespace

namespace {

// One row of the phase table: a row matches when each of its conditions holds; the first
// matching row gives the phase. An error counts as a failure only once libmpv has nothing left
// to load, wait for or hold paused; an end of the file is the end whatever came before it.
struct PhaseRow {
    std::optional<bool> error, ended, fileActive, heldPaused, waiting, firstFrameSeen;
    PlaybackPhase phase;
};

// An empty condition accepts either fact.
bool rowHolds(std::optional<bool> condition, bool fact) { return !condition || *condition == fact; }

// Either way.
constexpr std::optional<bool> kEither;
// clang-format off
const PhaseRow kPhaseTable[] = {
    // error    ended    active   held     waiting  first    phase
    {kEither, true,    kEither, kEither, kEither, kEither, PlaybackPhase::Ended},
    {true,    kEither, false,   kEither, kEither, kEither, PlaybackPhase::Failed},
    {kEither, kEither, false,   kEither, kEither, kEither, PlaybackPhase::Idle},
    {kEither, kEither, kEither, true,    kEither, kEither, PlaybackPhase::Paused},
    {kEither, kEither, kEither, kEither, true,    false,   PlaybackPhase::Opening},
    {kEither, kEither, kEither, kEither, true,    true,    PlaybackPhase::Buffering},
    {true,    kEither, kEither, kEither, kEither, kEither, PlaybackPhase::Failed},
    {kEither, kEither, kEither, kEither, kEither, kEither, PlaybackPhase::Playing},
};
// clang-format on

} // namespace

PlaybackPhase playbackPhaseOf(const PhaseFacts& f) {
    // Row order decides when several match. An error with no active file gives Failed because that
    // row stands before Idle; an error while a file is active, waiting and without a first frame
    // passes it by and gives Opening.
    for (const PhaseRow& row : kPhaseTable) {
        if (rowHolds(row.error, f.error) && rowHolds(row.ended, f.ended) && rowHolds(row.fileActive, f.fileActive) &&
            rowHolds(row.heldPaused, f.heldPaused) && rowHolds(row.waiting, f.waiting) &&
            rowHolds(row.firstFrameSeen, f.firstFrameSeen)) {
            return row.phase;
        }
    }
    // The table's last row has no conditions, so the loop has returned by now.
    return PlaybackPhase::Playing;
}

PlaybackPhase PlaybackState::phase() const {
    // core-idle is also true during a plain pause, so heldPaused and waiting can both hold; the
    // Paused row comes first and settles it. With a pause for the cache heldPaused is false, and
    // the result is Opening or Buffering.
    return playbackPhaseOf({.error = error.has_value(),
                            .ended = ended,
                            .fileActive = fileActive,
                            .heldPaused = paused && !pausedForCache && !seeking,
                            .waiting = idle || pausedForCache || seeking || stalled,
                            .firstFrameSeen = firstFrameSeen});
}

QStringList PlaybackState::audioTrackLabels() const { return labelsOf(audioTracks); }
QStringList PlaybackState::subtitleTrackLabels() const { return labelsOf(subtitleTracks); }
int PlaybackState::selectedAudioIndex() const { return selectedIndexOf(audioTracks); }
int PlaybackState::selectedSubtitleIndex() const { return selectedIndexOf(subtitleTracks); }

PlaybackState withSelection(PlaybackState s) {
    // Writes each flag anew, so an old selection is cleared. An id not yet read equals no track
    // and selects none.
    for (AudioTrackInfo& t : s.audioTracks) t.selected = s.selectedAudioId == t.id;
    for (SubtitleTrackInfo& t : s.subtitleTracks) t.selected = s.selectedSubtitleId == t.id;
    return s;
}

// Matches the English wording of the log line, whatever its case; a change in that wording would
// leave cutShort unset.
bool isCutShortError(const QString& text) {
    return text.contains(QLatin1String("stream ends prematurely"), Qt::CaseInsensitive);
}

PlaybackState foldMpvEvent(PlaybackState s, const mpv_event& ev, bool desktop, QList<PlaybackHappening>& out) {
    switch (ev.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        // The reply id is taken as an Observed value, so properties must be observed with the ids
        // of kObservedProperties; an unknown number matches no case and changes nothing.
        if (ev.data)
            foldProperty(s, *static_cast<const mpv_event_property*>(ev.data), Observed(ev.reply_userdata), desktop,
                         out);
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* msg = static_cast<const mpv_event_log_message*>(ev.data);
        if (!msg || !msg->level) break;
        const QByteArray level(msg->level);
        if (level == "error" || level == "fatal") {
            // libmpv ends its log lines with a newline, which trimmed() removes.
            const QString text = QString::fromUtf8(msg->prefix) + QStringLiteral(": ") +
                                 QString::fromUtf8(msg->text).trimmed();
            out << PlaybackHappening{PlaybackHappening::MpvError, text, 0, !s.firstFrameSeen};
            if (isCutShortError(text)) s.cutShort = true;
        }
        break;
    }
    // Starting a file does not reset ended or firstFrameSeen; the fold only ever sets these two.
    case MPV_EVENT_START_FILE:
        s.fileActive = true;
        s.cutShort = false;
        break;
    case MPV_EVENT_FILE_LOADED: s.fileActive = true; break;
    case MPV_EVENT_END_FILE: {
        const auto* ef = static_cast<const mpv_event_end_file*>(ev.data);
        if (!ef) break;
        // Other reasons, such as a stop or a redirect, leave the state as it is.
        if (ef->reason == MPV_END_FILE_REASON_EOF || ef->reason == MPV_END_FILE_REASON_ERROR) s.fileActive = false;
        // An error end carries libmpv's code and no text, and leaves ended false, so the phase
        // does not become Ended through it.
        if (ef->reason == MPV_END_FILE_REASON_EOF) markEnded(s, out);
        else if (ef->reason == MPV_END_FILE_REASON_ERROR)
            out << PlaybackHappening{PlaybackHappening::FailedEnd, QString(), ef->error, !s.firstFrameSeen};
        break;
    }
    default: break;
    }
    return s;
}

} // namespace tarvo::player
