// The preview pane's cover while a recording of this device fills the provider line: when the
// line counts as full for a channel, which recording's title the cover names, and how an adult
// title is kept off it while adult content is hidden.

#include "features/live/LivePreviewActions.h"

#include "features/live/LiveTexts.h"
#include "state/CatalogueTestUtil.h"
#include "state/adult/AdultCells.h"
#include "state/recordings/RecordingLine.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::ui;
using namespace Qt::Literals::StringLiterals;

namespace {

// Every recording gets rowId 1, so the tests tell recordings apart by stream id, title and
// playlist. The relay address is empty unless given, which stands for a recording the channel
// cannot be played from.
ActiveRecording coverRecording(QString stream, QString title, QString playlist, QString relay = {}) {
    return ActiveRecording{.rowId = 1,
                           .streamId = std::move(stream),
                           .title = std::move(title),
                           .playlistId = std::move(playlist),
                           .relayUrl = std::move(relay)};
}

// The defaults put the channel on playlist p1, the same line as most recordings here, with stream
// 7, so a recording of stream 9 is another channel's.
LiveChannel coverChannel(QString streamId = u"7"_s, QString name = u"News 24"_s) {
    LiveChannel::Data d;
    d.streamId = std::move(streamId);
    d.name = std::move(name);
    d.categoryId = u"c"_s;
    d.playlistId = u"p1"_s;
    return LiveChannel(d);
}

class LivePreviewCoverTest : public ::testing::Test {
protected:
    void SetUp() override { fx.setProfile(false); }
    // Replaces the whole list of active recordings, so running({}) means that all of them have
    // stopped.
    void running(QList<ActiveRecording> recordings) {
        fx.fx.container.set(activeRecordingsProvider, std::move(recordings));
    }
    // Must be declared before actions, which is given a pointer to this fixture's container.
    // Members are destroyed in reverse order, so actions goes first.
    test::CatalogueFixture fx;
    // The line allows one stream (the default limit).
    LivePreviewActions actions{&fx.fx.container};
};

// Builds the expected cover text from the translated string by putting the title in place of its
// first %s. An empty title leaves the surrounding words, which differs from an empty text, where
// there is no cover at all.
QString pausedWith(const QString& title) {
    QString text = livesel::tr(u"preview_paused_recording"_s);
    return text.replace(text.indexOf(u"%s"_s), 2, title);
}

} // namespace

TEST(LivePreviewCoverLine, TheLineIsFullForAChannelUnlessARecordingServesIt) {
    const QString relay = u"http://127.0.0.1:9/rec/1.ts"_s;
    // Each row gives the running recordings, the number of streams the line allows, the channel
    // asked about and whether the line should count as full for it. With limit 1, a p1 recording
    // of stream 9 fills the line for stream 7; with limit 2 the same recording leaves one stream
    // free.
    const struct {
        const char* name;
        QList<ActiveRecording> running;
        int limit;
        QString stream;
        QString channelName;
        bool busy;
    } cases[] = {
        {"nothing records", {}, 1, u"7"_s, u"News 24"_s, false},
        {"another channel fills the line",
         {coverRecording(u"9"_s, u"Sport"_s, u"p1"_s, relay)},
         1,
         u"7"_s,
         u"News"_s,
         true},
        {"this channel records with a relay",
         {coverRecording(u"7"_s, u"News"_s, u"p1"_s, relay)},
         1,
         u"7"_s,
         u"News"_s,
         false},
        {"this channel records without a relay",
         {coverRecording(u"7"_s, u"News"_s, u"p1"_s)},
         1,
         u"7"_s,
         u"News"_s,
         true},
        {"matched by name when the recording has no stream id",
         {coverRecording({}, u"News"_s, u"p1"_s, relay)},
         1,
         u"7"_s,
         u"News"_s,
         false},
        {"a line of two with one recording",
         {coverRecording(u"9"_s, u"Sport"_s, u"p1"_s, relay)},
         2,
         u"7"_s,
         u"News"_s,
         false},
        {"a recording of no known playlist counts on every line",
         {coverRecording(u"9"_s, u"Sport"_s, {}, relay)},
         1,
         u"7"_s,
         u"News"_s,
         true},
        {"another playlist's recording is on another line",
         {coverRecording(u"9"_s, u"Sport"_s, u"p2"_s, relay)},
         1,
         u"7"_s,
         u"News"_s,
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The playlist filter runs first and is always asked for p1. It drops the p2 recording, so
        // that row counts nothing against the limit, but keeps the one with an empty playlist.
        EXPECT_EQ(lineFullFor(recordingsOnLine(k.running, u"p1"_s), k.limit, k.stream, k.channelName), k.busy);
    }
    // With no playlist asked every recording is on the line.
    EXPECT_EQ(recordingsOnLine({coverRecording(u"9"_s, u"A"_s, u"p1"_s), coverRecording(u"8"_s, u"B"_s, u"p2"_s)},
                               std::nullopt)
                  .size(),
              2);
}

TEST(LivePreviewCoverLine, RecordingTitlesGiveFileNameStemsAndHiddenAdultTitlesAreBlank) {
    // The dash and the exclamation mark are dropped and the spaces left around the dash shrink to
    // one.
    EXPECT_EQ(recordingNamePrefix(u"Channel One — Late News!"_s), u"Channel One Late News"_s);
    // Nothing usable is left of this title, so a fixed word keeps the stem from being empty.
    EXPECT_EQ(recordingNamePrefix(u"???"_s), u"Recording"_s);
    // The accented letter is removed, not turned into a plain e, and the run of three spaces
    // becomes one.
    EXPECT_EQ(recordingNamePrefix(u"  Café   Noir "_s), u"Caf Noir"_s);

    const QSet<QString> stamped{u"Night Club"_s};
    // The first title is only spaces and must be skipped. The stamp "Night Club" covers the second
    // title although the stem of that whole title would be "Night Club Late".
    const QList<ActiveRecording> line{coverRecording(u"1"_s, u"  "_s, u"p1"_s),
                                      coverRecording(u"2"_s, u" Night Club — Late "_s, u"p1"_s)};
    // The first non-empty title, trimmed; hidden when its stem was stamped adult.
    EXPECT_EQ(lineRecordingTitle(line, true, stamped), u"Night Club — Late"_s);
    EXPECT_EQ(lineRecordingTitle(line, false, stamped), QString());
    // Without the stamp the same title is shown, so the blank above came from the stamp alone.
    EXPECT_EQ(lineRecordingTitle(line, false, {}), u"Night Club — Late"_s);
    // The strict adult test needs no stamp.
    EXPECT_EQ(lineRecordingTitle({coverRecording(u"3"_s, u"XXX Hot"_s, u"p1"_s)}, false, {}), QString());
    // Showing adult content overrides the strict test too.
    EXPECT_EQ(lineRecordingTitle({coverRecording(u"3"_s, u"XXX Hot"_s, u"p1"_s)}, true, {}), u"XXX Hot"_s);
    EXPECT_EQ(lineRecordingTitle({}, true, {}), QString());
}

TEST_F(LivePreviewCoverTest, ThePreviewedChannelIsCoveredWhileARecordingFillsItsLine) {
    running({coverRecording(u"9"_s, u"Sport Live"_s, u"p1"_s)});
    LivePreviewActions::Inputs inputs{.channel = coverChannel(), .previewed = true};
    actions.setInputs(inputs);
    EXPECT_TRUE(actions.lineBusy());
    EXPECT_TRUE(actions.pausedForRecording());
    EXPECT_EQ(actions.pausedText(), pausedWith(u"Sport Live"_s));

    // The list's first channel, shown before anything was chosen, gets no cover.
    inputs.previewed = false;
    actions.setInputs(inputs);
    // The previewed flag decides only about the cover; the line itself stays full.
    EXPECT_TRUE(actions.lineBusy());
    EXPECT_FALSE(actions.pausedForRecording());
    EXPECT_EQ(actions.pausedText(), QString());

    // The cover goes as soon as the recording stops.
    inputs.previewed = true;
    actions.setInputs(inputs);
    // The spy is attached after setInputs, so only the change of recordings can fill it.
    QSignalSpy changed(&actions, &LivePreviewActions::changed);
    running({});
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_FALSE(actions.pausedForRecording());

    // A recording of the channel itself plays it from the recording: no cover.
    running({coverRecording(u"7"_s, u"News 24"_s, u"p1"_s)});
    // This recording has no relay, which in the table above makes the line full for its own
    // channel, yet the cover still stays off.
    EXPECT_TRUE(actions.recordingNow());
    EXPECT_FALSE(actions.pausedForRecording());
}

TEST_F(LivePreviewCoverTest, AnAdultRecordingIsNotNamedWhileAdultContentIsHidden) {
    // The strict adult test does not catch this title, so it is shown until a matching stamp
    // arrives.
    running({coverRecording(u"9"_s, u"Velvet Nights 3"_s, u"p1"_s)});
    actions.setInputs({.channel = coverChannel(), .previewed = true});
    EXPECT_EQ(actions.pausedText(), pausedWith(u"Velvet Nights 3"_s));

    // Another channel's stamp that only starts alike names nothing adult.
    fx.fx.container.set(adultRecordingPrefixesProvider, QSet<QString>{recordingNamePrefix(u"Velvet Nights"_s)});
    EXPECT_EQ(actions.pausedText(), pausedWith(u"Velvet Nights 3"_s));

    QSignalSpy changed(&actions, &LivePreviewActions::changed);
    fx.fx.container.set(adultRecordingPrefixesProvider, QSet<QString>{recordingNamePrefix(u"Velvet Nights 3"_s)});
    EXPECT_FALSE(changed.isEmpty());
    // The cover stays up with its usual words; only the title is left out.
    EXPECT_EQ(actions.pausedText(), pausedWith(QString()));

    // The stamp is still set here, so unlocking alone brings the title back.
    markAdultUnlocked(fx.fx.container);
    EXPECT_EQ(actions.pausedText(), pausedWith(u"Velvet Nights 3"_s));
}
