// Folding libmpv events into one playback state, without libmpv: the events are built here the way
// mpv_wait_event hands them out.
#include "player/PlaybackState.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

using namespace tarvo::player;

namespace {

// A null title or lang leaves that key out of the node altogether, as for a track that has none.
struct Track {
    const char* type;
    int64_t id;
    const char* title;
    const char* lang;
};

// A batch of events with the storage their pointers refer to.
class Batch {
public:
    // Each builder stores the value first, then an event that points to it, and returns the batch
    // for chaining. Events are folded in the order of the calls.
    Batch& time(double seconds) {
        return property(Observed::TimePos, MPV_FORMAT_DOUBLE, &m_doubles.emplace_back(seconds));
    }
    Batch& duration(double seconds) {
        return property(Observed::Duration, MPV_FORMAT_DOUBLE, &m_doubles.emplace_back(seconds));
    }
    // A flag property in libmpv is an int and not a bool, hence the storage in m_ints.
    Batch& flag(Observed id, bool on) { return property(id, MPV_FORMAT_FLAG, &m_ints.emplace_back(on ? 1 : 0)); }
    Batch& number(Observed id, int64_t v) { return property(id, MPV_FORMAT_INT64, &m_int64s.emplace_back(v)); }
    // libmpv reports a property that has no value (no file, no cache) with MPV_FORMAT_NONE.
    Batch& unavailable(Observed id) { return property(id, MPV_FORMAT_NONE, nullptr); }
    Batch& tracks(std::initializer_list<Track> list) {
        // This reference stays valid while the loop appends more vectors to the same deque,
        // because a deque does not move its elements when it grows at the end.
        auto& entries = m_nodeArrays.emplace_back();
        for (const Track& t : list) {
            // Keys and values are parallel arrays, as mpv_node_list expects: keys[i] names
            // values[i]. The add lambda pushes to both, so they cannot get out of step.
            auto& keys = m_keyArrays.emplace_back();
            auto& values = m_nodeArrays.emplace_back();
            const auto add = [&](const char* key, mpv_node v) {
                keys.push_back(const_cast<char*>(key));
                values.push_back(v);
            };
            add("type", text(t.type));
            mpv_node id{};
            id.format = MPV_FORMAT_INT64;
            id.u.int64 = t.id;
            add("id", id);
            if (t.title) add("title", text(t.title));
            if (t.lang) add("lang", text(t.lang));
            // data() is taken only after the last key was added. A further push_back could
            // reallocate the vectors and leave the list with dangling pointers.
            auto& map = m_lists.emplace_back(mpv_node_list{int(values.size()), values.data(), keys.data()});
            mpv_node entry{};
            entry.format = MPV_FORMAT_NODE_MAP;
            entry.u.list = &map;
            entries.push_back(entry);
        }
        // An array node has no keys, so that pointer is null; the map nodes above need theirs. As
        // with the maps, the entries must be complete before data() is taken.
        auto& array = m_lists.emplace_back(mpv_node_list{int(entries.size()), entries.data(), nullptr});
        mpv_node& node = m_nodes.emplace_back();
        node.format = MPV_FORMAT_NODE_ARRAY;
        node.u.list = &array;
        return property(Observed::TrackList, MPV_FORMAT_NODE, &node);
    }
    Batch& log(const char* level, const char* prefix, const char* text) {
        return event(MPV_EVENT_LOG_MESSAGE, &m_logs.emplace_back(mpv_event_log_message{prefix, level, text}));
    }
    // error matters only for MPV_END_FILE_REASON_ERROR; the other reasons leave it at 0.
    Batch& endFile(mpv_end_file_reason reason, int error = 0) {
        mpv_event_end_file& e = m_ends.emplace_back();
        e.reason = reason;
        e.error = error;
        return event(MPV_EVENT_END_FILE, &e);
    }
    // Stores a copy of the event, but data stays a plain pointer. It must point into one of the
    // deques below or be null.
    Batch& event(mpv_event_id id, void* data = nullptr) {
        mpv_event e{};
        e.event_id = id;
        e.data = data;
        m_events.push_back(e);
        return *this;
    }

    // The state after the whole batch, from `start`; what the engine must act on goes to `happenings`.
    PlaybackState fold(PlaybackState start, bool desktop = true) {
        // Emptied first, so a batch can be folded several times and happenings always belongs to
        // the latest fold. The stored events are only read.
        happenings.clear();
        for (const mpv_event& e : m_events) start = foldMpvEvent(std::move(start), e, desktop, happenings);
        return start;
    }
    [[nodiscard]] QList<PlaybackHappening::Kind> kinds() const {
        QList<PlaybackHappening::Kind> out;
        for (const auto& h : happenings) out << h.kind;
        return out;
    }

    QList<PlaybackHappening> happenings;

private:
    Batch& property(Observed id, mpv_format format, void* data) {
        mpv_event_property& p = m_props.emplace_back();
        p.name = "";
        p.format = format;
        p.data = data;
        event(MPV_EVENT_PROPERTY_CHANGE, &p);
        // The event was copied into m_events by the call above, so the id is set on that copy. The
        // fold tells properties apart by this number, as every property here carries the same
        // name.
        m_events.back().reply_userdata = uint64_t(id);
        return *this;
    }
    // The node wants a non-const char pointer, but the text is only read. Nothing is copied, so
    // the string must outlive the batch, which the literals used in these tests do.
    mpv_node text(const char* s) {
        mpv_node n{};
        n.format = MPV_FORMAT_STRING;
        n.u.string = const_cast<char*>(s);
        return n;
    }

    // Deques, because events keep pointers to the elements and a vector would move them as it
    // grows. Copying a batch would leave the copy's events pointing into the original, so the
    // tests pass it on by reference only.
    std::deque<double> m_doubles;
    std::deque<int> m_ints;
    std::deque<int64_t> m_int64s;
    std::deque<mpv_event_property> m_props;
    std::deque<mpv_event_log_message> m_logs;
    std::deque<mpv_event_end_file> m_ends;
    std::deque<mpv_node> m_nodes;
    std::deque<std::vector<mpv_node>> m_nodeArrays;
    std::deque<std::vector<char*>> m_keyArrays;
    std::deque<mpv_node_list> m_lists;
    // A plain vector is enough, as nothing keeps a pointer to an event.
    std::vector<mpv_event> m_events;
};

using K = PlaybackHappening::Kind;

TEST(PlaybackStateFold, AStartingFileBecomesOneStateWithItsFirstPicture) {
    Batch b;
    // Seconds become whole milliseconds: 6.0004 gives 6000 and 0.04 gives 40. The audio track has
    // no title and takes its label from "eng", while the subtitle's own title wins over its
    // language.
    b.event(MPV_EVENT_START_FILE)
        .event(MPV_EVENT_FILE_LOADED)
        .duration(6.0004)
        .flag(Observed::Pause, false)
        .flag(Observed::CoreIdle, false)
        .number(Observed::Width, 640)
        .number(Observed::Height, 360)
        .time(0.04)
        .tracks({{"video", 1, nullptr, nullptr}, {"audio", 1, nullptr, "eng"}, {"sub", 2, "Forced", "eng"}});
    const PlaybackState s = b.fold({});
    EXPECT_TRUE(s.fileActive);
    EXPECT_TRUE(s.playing());
    EXPECT_FALSE(s.buffering());
    EXPECT_EQ(s.durationMs, 6000);
    EXPECT_EQ(s.positionMs, 40);
    EXPECT_EQ(s.renderedFrames, 1);
    EXPECT_TRUE(s.firstFrameSeen);
    EXPECT_EQ(s.videoWidth, 640);
    EXPECT_EQ(s.videoHeight, 360);
    EXPECT_EQ(s.audioTrackLabels(), QStringList{QStringLiteral("English")});
    EXPECT_EQ(s.subtitleTrackLabels(), QStringList{QStringLiteral("Forced")});
    // The picture size came first and counts as the first picture; the position then moved once.
    EXPECT_EQ(b.kinds(), (QList<K>{K::FirstFrame, K::Advanced, K::TracksChanged}));
}

TEST(PlaybackStateFold, PositionCountsChangesOnlyAndZeroIsNoPicture) {
    Batch b;
    // Only changes count, so the start's 7 frames become 9. The closing event without a value
    // neither counts nor resets the position, which stays at 2000 ms.
    b.time(0).time(0).time(1.5).time(1.5).time(2.0).unavailable(Observed::TimePos);
    PlaybackState start;
    start.renderedFrames = 7;
    const PlaybackState s = b.fold(start);
    // 0 equals the start's position; 1.5 and 2.0 are the two changes.
    EXPECT_EQ(s.renderedFrames, 9);
    EXPECT_EQ(s.positionMs, 2000);
    // The first picture is reported ahead of the movement that revealed it, both from the one
    // event at 1.5.
    EXPECT_EQ(b.kinds(), (QList<K>{K::FirstFrame, K::Advanced, K::Advanced}));

    Batch still;
    still.time(0);
    EXPECT_FALSE(still.fold({}).firstFrameSeen);
    EXPECT_TRUE(still.happenings.isEmpty());

    // A picture the stall watch found standing still moves again with the next change, and only then.
    PlaybackState stalled;
    stalled.stalled = true;
    // Has to be 4, so that time(4) is no change. From the default position the same event would
    // count as movement and clear the flag.
    stalled.positionSeconds = 4;
    Batch same;
    same.time(4);
    EXPECT_TRUE(same.fold(stalled).stalled);
    Batch moved;
    moved.time(4).time(4.04);
    EXPECT_FALSE(moved.fold(stalled).stalled);
}

// The first four flags are what libmpv reports, the last two what the state should make of it.
struct BufferingCase {
    const char* name;
    bool fileActive;
    bool paused;
    bool idle;
    bool pausedForCache;
    bool playing;
    bool buffering;
};

TEST(PlaybackStateFold, PlayingAndBufferingComeFromPauseIdleAndTheCache) {
    // Playing needs a file and no pause, and it stays true while the core waits. An idle core
    // counts as buffering only when the user has not paused; a pause for the cache counts even
    // then. Without a file neither is true, whatever the flags say.
    const BufferingCase cases[] = {
        {"playing", true, false, false, false, true, false},
        {"waiting for data", true, false, true, false, true, true},
        {"paused by the user", true, true, true, false, false, false},
        {"cache pause while paused", true, true, true, true, false, true},
        {"no file", false, false, true, true, false, false},
    };
    for (const BufferingCase& c : cases) {
        Batch b;
        // MPV_EVENT_FILE_LOADED is what makes the file active here. The row without a file leaves
        // it out and still sends the three flags.
        if (c.fileActive) b.event(MPV_EVENT_FILE_LOADED);
        b.flag(Observed::Pause, c.paused)
            .flag(Observed::CoreIdle, c.idle)
            .flag(Observed::PausedForCache, c.pausedForCache);
        const PlaybackState s = b.fold({});
        EXPECT_EQ(s.playing(), c.playing) << c.name;
        EXPECT_EQ(s.buffering(), c.buffering) << c.name;
    }
}

TEST(PlaybackStateFold, CacheFillIsHeldToAPercentAndSeekingIsADesktopFlag) {
    Batch b;
    // 140 is held to 100 here, and -3 to 0 further down.
    b.number(Observed::CacheBufferingState, 140).flag(Observed::Seeking, true);
    EXPECT_EQ(b.fold({}).bufferPercent, 100);
    EXPECT_TRUE(b.fold({}).seeking);
    // The same events folded off the desktop: the seeking flag is ignored there.
    EXPECT_FALSE(b.fold({}, /*desktop=*/false).seeking);

    Batch gone;
    gone.number(Observed::CacheBufferingState, -3).unavailable(Observed::Duration);
    PlaybackState start;
    start.durationMs = 5000;
    const PlaybackState s = gone.fold(start);
    EXPECT_EQ(s.bufferPercent, 0);
    EXPECT_EQ(s.durationMs, 5000) << "an unavailable length keeps the last one";
}

TEST(PlaybackStateFold, TheEndIsReportedOnceHoweverLibmpvSaysIt) {
    Batch b;
    // The end arrives twice, first as the eof-reached property and then as the end-file event.
    // Completed may appear only once, or whoever acts on it would do so twice. The false sent at
    // the start reports nothing.
    b.event(MPV_EVENT_FILE_LOADED)
        .flag(Observed::EofReached, false)
        .flag(Observed::EofReached, true)
        .endFile(MPV_END_FILE_REASON_EOF);
    const PlaybackState s = b.fold({});
    EXPECT_TRUE(s.ended);
    EXPECT_FALSE(s.fileActive);
    EXPECT_EQ(b.kinds(), QList<K>{K::Completed});

    // A file replaced by the next load or stopped by the engine has not ended.
    Batch stopped;
    stopped.event(MPV_EVENT_FILE_LOADED).endFile(MPV_END_FILE_REASON_STOP);
    EXPECT_FALSE(stopped.fold({}).ended);
    EXPECT_TRUE(stopped.happenings.isEmpty());
}

// A connection that breaks off ends the file as if it had played out; what libmpv said before the
// end tells the two apart, until the next file starts.
TEST(PlaybackStateFold, AnEndAfterTheSourceBrokeOffIsMarkedCutShort) {
    Batch cut;
    // The log line comes before the end-file event and is the only sign of the break, since the
    // reason is the same EOF as for a complete file. The fold has to remember it until the end
    // arrives.
    cut.event(MPV_EVENT_FILE_LOADED)
        .time(12.0)
        .log("error", "ffmpeg", "http: Stream ends prematurely at 1902607, should be 4756518\n")
        .endFile(MPV_END_FILE_REASON_EOF);
    const PlaybackState s = cut.fold({});
    EXPECT_TRUE(s.ended);
    EXPECT_TRUE(s.cutShort);
    // Folded from s, which carries the mark, so a false result means that MPV_EVENT_START_FILE
    // cleared it.
    Batch next;
    next.event(MPV_EVENT_START_FILE);
    EXPECT_FALSE(next.fold(s).cutShort) << "the next load kept the mark";

    // An error line alone is not enough: the 404 is logged at the same level and from the same
    // source, yet it does not say that the stream broke off.
    Batch whole;
    whole.event(MPV_EVENT_FILE_LOADED)
        .log("error", "ffmpeg", "http: HTTP error 404 Not Found\n")
        .endFile(MPV_END_FILE_REASON_EOF);
    EXPECT_FALSE(whole.fold({}).cutShort);
}

TEST(PlaybackStateFold, ErrorsKeepTheirOrderAndKnowWhetherThePictureWasSeen) {
    Batch b;
    // Error and fatal lines are reported, the warning is not. The position at 0.5 puts the first
    // picture between the two errors, so the first has beforeFirstFrame set and the second does
    // not.
    b.event(MPV_EVENT_FILE_LOADED)
        .log("error", "ffmpeg", "http: HTTP error 403 Forbidden\n")
        .log("warn", "cplayer", "just a warning")
        .time(0.5)
        .log("fatal", "demux", "broken")
        .endFile(MPV_END_FILE_REASON_ERROR, MPV_ERROR_LOADING_FAILED);
    const PlaybackState s = b.fold({});
    EXPECT_FALSE(s.fileActive);
    EXPECT_FALSE(s.ended) << "a failure is not an end of the stream";
    // An assertion that stops the test, because the checks below index into this list. Positions 0
    // and 3 are the two log errors, 4 is the failed end.
    ASSERT_EQ(b.kinds(), (QList<K>{K::MpvError, K::FirstFrame, K::Advanced, K::MpvError, K::FailedEnd}));
    // The prefix and the text are joined with a colon, and the line break that ends libmpv's
    // message is removed.
    EXPECT_EQ(b.happenings[0].text, QStringLiteral("ffmpeg: http: HTTP error 403 Forbidden"));
    EXPECT_TRUE(b.happenings[0].beforeFirstFrame);
    EXPECT_FALSE(b.happenings[3].beforeFirstFrame);
    EXPECT_EQ(b.happenings[4].code, MPV_ERROR_LOADING_FAILED);
}

TEST(PlaybackStateFold, DesktopTracksAreLabelledAndCarryTheSelection) {
    Batch b;
    // "eng" and "en" both read as English and are therefore numbered. The video track appears in
    // neither menu.
    b.tracks({{"audio", 1, nullptr, "eng"},
              {"audio", 2, nullptr, "en"},
              {"audio", 3, "Commentary", "und"},
              {"video", 1, "main", nullptr},
              {"sub", 4, nullptr, "xx"},
              {"sub", 5, nullptr, nullptr}});
    PlaybackState start;
    start.selectedAudioId = QStringLiteral("2");
    start.selectedSubtitleId = QStringLiteral("no");
    const PlaybackState s = b.fold(start);
    EXPECT_EQ(s.audioTrackLabels(),
              (QStringList{QStringLiteral("English 1"), QStringLiteral("English 2"), QStringLiteral("Commentary")}));
    // Id "2" is the second audio track, so its index is 1. Ids belong to libmpv and indexes to the
    // menu, and the two must not be mixed: subtitle id 5 further down is index 1.
    EXPECT_EQ(s.selectedAudioIndex(), 1);
    EXPECT_EQ(s.audioTracks[2].language, std::nullopt) << "\"und\" is no language";
    // A language code without a known name is shown in capitals. A track with neither title nor
    // language is named by its place in the menu, so id 5 becomes "Track 2".
    EXPECT_EQ(s.subtitleTrackLabels(), (QStringList{QStringLiteral("XX"), QStringLiteral("Track 2")}));
    // The selected id "no" matches no track, which gives -1 for no subtitles.
    EXPECT_EQ(s.selectedSubtitleIndex(), -1);

    // A new selection read from libmpv moves the flags without a new track list.
    PlaybackState next = s;
    next.selectedSubtitleId = QStringLiteral("5");
    // Recomputes the selection from the ids in the state. Setting selectedSubtitleId alone would
    // leave the old flags on the tracks. The audio selection has to come through unchanged.
    next = withSelection(next);
    EXPECT_EQ(next.selectedSubtitleIndex(), 1);
    EXPECT_EQ(next.selectedAudioIndex(), 1);

    // Off the desktop the tracks keep libmpv's own titles and languages.
    const PlaybackState plain = b.fold(start, /*desktop=*/false);
    ASSERT_EQ(plain.audioTracks.size(), 3);
    EXPECT_EQ(plain.audioTracks[2].title, QStringLiteral("Commentary"));
    EXPECT_EQ(plain.audioTracks[2].language, QStringLiteral("und"));
    // The start state names id "2" here as well, but off the desktop the tracks carry no
    // selection.
    EXPECT_EQ(plain.selectedAudioIndex(), -1);
}

TEST(PlaybackStateFold, EventsOfNoInterestLeaveTheStateAsItWas) {
    Batch b;
    // An end with the reason QUIT belongs here too: unlike the other reasons tested, it leaves the
    // file active and reports nothing.
    b.event(MPV_EVENT_PLAYBACK_RESTART)
        .event(MPV_EVENT_AUDIO_RECONFIG)
        .event(MPV_EVENT_VIDEO_RECONFIG)
        .log("info", "cplayer", "Playing: x")
        .endFile(MPV_END_FILE_REASON_QUIT);
    PlaybackState start;
    // Values that differ from the defaults, so an event that reset the state would fail the
    // comparison below.
    start.positionMs = 1234;
    start.fileActive = true;
    EXPECT_EQ(b.fold(start), start);
    EXPECT_TRUE(b.happenings.isEmpty());
}

// The phase table, case by case: the facts a state holds and the one phase they make.
TEST(PlaybackPhase, EachCombinationOfFactsHasItsPhase) {
    // facts changes a default state, so a row sets only what matters to it. The functions run
    // inside this test, so capturing loaded, moving and gone by reference is fine.
    struct Case {
        const char* what;
        std::function<void(PlaybackState&)> facts;
        PlaybackPhase phase;
    };
    // A file whose core is still idle and that has shown no picture. The same idle core after a
    // picture is Buffering, so firstFrameSeen separates the two.
    const auto loaded = [](PlaybackState& s) {
        s.fileActive = true;
        s.idle = true;
    };
    const auto moving = [](PlaybackState& s) {
        s.fileActive = true;
        s.idle = false;
        s.firstFrameSeen = true;
    };
    const PlayerError gone{QStringLiteral("media_kit_error"), QStringLiteral("gone")};
    // Read together, the rows give a ranking. The end wins over an error. Waiting and a pause also
    // win over an error, so Failed shows only when neither applies. A user's pause wins over an
    // idle core, but not over a seek or, before the first picture, a pause for the cache. Without
    // a file, an end or an error the phase is Idle, even if a picture was seen earlier.
    const std::vector<Case> cases{
        {"nothing loaded", [](PlaybackState&) {}, PlaybackPhase::Idle},
        {"a stop after playing", [](PlaybackState& s) { s.firstFrameSeen = true; }, PlaybackPhase::Idle},
        {"loading", loaded, PlaybackPhase::Opening},
        {"loading, paused for the cache",
         [&](PlaybackState& s) {
             loaded(s);
             s.pausedForCache = s.paused = true;
         },
         PlaybackPhase::Opening},
        {"libmpv advances before a picture",
         [](PlaybackState& s) {
             s.fileActive = true;
             s.idle = false;
         },
         PlaybackPhase::Playing},
        {"playing", moving, PlaybackPhase::Playing},
        {"waiting for the cache after the picture",
         [&](PlaybackState& s) {
             moving(s);
             s.idle = s.pausedForCache = true;
         },
         PlaybackPhase::Buffering},
        {"core idle after the picture",
         [&](PlaybackState& s) {
             moving(s);
             s.idle = true;
         },
         PlaybackPhase::Buffering},
        {"seeking",
         [&](PlaybackState& s) {
             moving(s);
             s.seeking = true;
         },
         PlaybackPhase::Buffering},
        {"a still live picture",
         [&](PlaybackState& s) {
             moving(s);
             s.stalled = true;
         },
         PlaybackPhase::Buffering},
        {"paused",
         [&](PlaybackState& s) {
             moving(s);
             s.paused = s.idle = true;
         },
         PlaybackPhase::Paused},
        {"paused before the picture",
         [&](PlaybackState& s) {
             loaded(s);
             s.paused = true;
         },
         PlaybackPhase::Paused},
        {"a seek while paused",
         [&](PlaybackState& s) {
             moving(s);
             s.paused = s.idle = s.seeking = true;
         },
         PlaybackPhase::Buffering},
        {"an error while it still loads",
         [&](PlaybackState& s) {
             loaded(s);
             s.error = gone;
         },
         PlaybackPhase::Opening},
        {"an error while it waits after the picture",
         [&](PlaybackState& s) {
             moving(s);
             s.pausedForCache = true;
             s.error = gone;
         },
         PlaybackPhase::Buffering},
        {"an error while paused",
         [&](PlaybackState& s) {
             moving(s);
             s.paused = true;
             s.error = gone;
         },
         PlaybackPhase::Paused},
        {"an error with the picture still moving",
         [&](PlaybackState& s) {
             moving(s);
             s.error = gone;
         },
         PlaybackPhase::Failed},
        {"the file ended with an error", [&](PlaybackState& s) { s.error = gone; }, PlaybackPhase::Failed},
        {"played to its end", [](PlaybackState& s) { s.ended = true; }, PlaybackPhase::Ended},
        {"the end while the file stays open",
         [&](PlaybackState& s) {
             moving(s);
             s.ended = true;
         },
         PlaybackPhase::Ended},
        {"the end after an error",
         [&](PlaybackState& s) {
             s.ended = true;
             s.error = gone;
         },
         PlaybackPhase::Ended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaybackState s;
        c.facts(s);
        // Compared as ints, so that a failure prints the numbers of the two phases.
        EXPECT_EQ(int(s.phase()), int(c.phase));
        // waiting() has to be true for exactly Opening and Buffering, so both helpers are checked
        // against the phase in every row.
        EXPECT_EQ(s.waiting(), c.phase == PlaybackPhase::Opening || c.phase == PlaybackPhase::Buffering);
        EXPECT_EQ(s.opening(), c.phase == PlaybackPhase::Opening);
    }
}

// The phases one open goes through as libmpv reports it.
TEST(PlaybackPhase, FollowsAnOpenFromLoadingToItsEnd) {
    // One state is carried from batch to batch, so each batch sends only what changes and earlier
    // flags stay in force.
    PlaybackState s;
    Batch start;
    start.event(MPV_EVENT_START_FILE).flag(Observed::CoreIdle, true);
    s = start.fold(s);
    EXPECT_EQ(int(s.phase()), int(PlaybackPhase::Opening));
    Batch picture;
    // The core leaves idle and the position moves off zero, which counts as the first picture.
    // From here on an idle core means Buffering and no longer Opening.
    picture.flag(Observed::CoreIdle, false).time(0.04);
    s = picture.fold(s);
    EXPECT_EQ(int(s.phase()), int(PlaybackPhase::Playing));
    Batch cache;
    cache.flag(Observed::PausedForCache, true).flag(Observed::CoreIdle, true);
    s = cache.fold(s);
    EXPECT_EQ(int(s.phase()), int(PlaybackPhase::Buffering));
    Batch pause;
    // The core is still idle from the batch before, but the user's pause now accounts for it, so
    // the phase is Paused and not Buffering.
    pause.flag(Observed::PausedForCache, false).flag(Observed::Pause, true);
    s = pause.fold(s);
    EXPECT_EQ(int(s.phase()), int(PlaybackPhase::Paused));
    Batch end;
    // Lifting the pause with the core still idle would be Buffering again. The end-file event in
    // the same batch settles it as Ended.
    end.flag(Observed::Pause, false).endFile(MPV_END_FILE_REASON_EOF);
    s = end.fold(s);
    EXPECT_EQ(int(s.phase()), int(PlaybackPhase::Ended));
}

} // namespace
