// The playlist note kept per record-now: trimmed, only for real ids and real playlist ids, and
// read back as none when there is nothing to read.

#include "state/recordings/RecordingPlaylists.h"

#include "core/Preferences.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The member is built before the constructor body hands it out as the current instance, and the
// destructor body clears that pointer before the member is destroyed.
struct RecordingPlaylistsTest : ::testing::Test {
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    RecordingPlaylistsTest() { Preferences::setInstance(prefs.get()); }
    ~RecordingPlaylistsTest() override { Preferences::setInstance(nullptr); }
};

TEST_F(RecordingPlaylistsTest, NotesAreTrimmedAndKeptOnlyForRealIdsAndPlaylists) {
    await(rememberRecordingPlaylist(5, u"  pl1 "_s));
    EXPECT_EQ(prefs->stringValue(u"rec_playlist_5"_s), u"pl1"_s);
    EXPECT_EQ(await(recordingPlaylistOf(5)), u"pl1"_s);
    EXPECT_EQ(await(recordingPlaylistOf(6)), std::nullopt);

    struct Case {
        qint64 id;
        std::optional<QString> playlist;
    };
    // Ids 0 and -3 are refused with a good playlist, ids 8 to 10 with an empty, blank or absent
    // one. Reading back gives none either way.
    for (const Case& c : {Case{0, u"pl2"_s}, Case{-3, u"pl2"_s}, Case{8, u""_s}, Case{9, u"   "_s}, Case{10, {}}}) {
        SCOPED_TRACE(c.id);
        await(rememberRecordingPlaylist(c.id, c.playlist));
        EXPECT_EQ(await(recordingPlaylistOf(c.id)), std::nullopt);
    }
    // Refused notes leave no key behind, not even an empty one.
    EXPECT_EQ(prefs->keys(), QStringList{u"rec_playlist_5"_s});

    // Written directly, since rememberRecordingPlaylist stores no empty text.
    prefs->setValue(u"rec_playlist_11"_s, u""_s);
    EXPECT_EQ(await(recordingPlaylistOf(11)), std::nullopt);
}

} // namespace
