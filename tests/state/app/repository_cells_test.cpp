/*
 * Runs the repository cells over an in-memory database. They must be rebuilt when the current
 * profile id changes but not for a rename, cells over stored rows must follow writes to those rows
 * and no others, and removing a playlist must clear what the preferences hold for it.
 * ProfileFixture feeds the profile and settings streams from two test cells, so a test sets a
 * value, calls settle and then reads the repositories. The deletion test builds its own container
 * with a fake keyring.
 */
#include "state/app/RepositoryCells.h"

#include "core/AwaitThrowing.h"
#include "core/DesktopExit.h"
#include "core/Preferences.h"
#include "fakes/FakeSecureBackend.h"
#include "state/hidden/HiddenKeys.h"
#include "state/playback/Favourites.h"
#include "state/resume/ResumeCells.h"
#include "support/Async.h"

#include <QJsonArray>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using tarvo::test::waitUntil;

namespace {

// Tests write this cell and testCurrentId with Container::set; the fixture's overrides turn them
// into the profile rows and the settings row.
inline const StateProvider<std::vector<db::Profile>> testProfiles{"testProfiles",
                                                                  [](Ref&) { return std::vector<db::Profile>{}; }};
inline const StateProvider<std::optional<QString>> testCurrentId{"testCurrentId",
                                                                 [](Ref&) { return std::optional<QString>{}; }};

db::Profile profile(QString id, QString name) {
    db::Profile p;
    p.id = std::move(id);
    p.name = std::move(name);
    return p;
}

struct ProfileFixture {
    Container c;
    ProfileFixture() {
        DesktopExit::reset();
        c.overrideWith(appDatabaseProvider,
                       [](Ref& ref) { return openAppDatabase(ref, {QStringLiteral(":memory:")}); });
        c.overrideWith(profilesProvider, [](Ref& ref, StreamSink<std::vector<db::Profile>> sink) {
            follow(ref, testProfiles, [sink](const std::vector<db::Profile>& rows) { sink.push(rows); });
        });
        c.overrideWith(settingsProvider, [](Ref& ref, StreamSink<std::optional<db::AppSetting>> sink) {
            // A settings row is delivered for an empty id as well; the current profile then falls
            // back to the one with the id "default".
            follow(ref, testCurrentId, [sink](const std::optional<QString>& id) {
                db::AppSetting s;
                s.id = 1;
                s.currentProfileId = id;
                sink.push(s);
            });
        });
    }
    // Pushes the test cell's value later, and again after each change, like a live query.
    template <typename T, typename Fn>
    static void follow(Ref& ref, const StateProvider<T>& source, Fn deliver) {
        auto& cell = ref.container().cell(source);
        // The value is copied when the push is queued, so a later change cannot alter a delivery
        // that is still waiting.
        auto push = [deliver, cellPtr = &cell] {
            QTimer::singleShot(0, qApp, [deliver, v = cellPtr->get()] { deliver(v); });
        };
        push();
        // Cut on dispose, or a rebuilt provider would leave the old connection pushing into the
        // sink of a finished build.
        auto conn = QObject::connect(&cell, &CellBase::changed, &cell, push);
        ref.onDispose([conn] { QObject::disconnect(conn); });
    }
    ~ProfileFixture() { DesktopExit::reset(); }
    // The read comes first because it brings the cells, and with them the queued pushes, into
    // being. The first round of events then delivers the values, and the second runs what that
    // delivery queued.
    void settle() {
        (void)c.read(currentProfileProvider);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(RepositoryCells, PerProfileRepositoriesAreRebuiltOnlyWhenTheCurrentProfileIdChanges) {
    ProfileFixture fx;
    fx.c.set(testProfiles, {profile("default", "Main"), profile("kid", "Kid")});
    fx.c.set(testCurrentId, std::optional<QString>("default"));
    // Settled before the first read, so the repositories are built for a profile that has already
    // arrived and their pointers are a fair start for the comparison.
    fx.settle();
    const auto history = fx.c.read(historyRepositoryProvider);
    const auto favourites = fx.c.read(favouritesRepositoryProvider);
    const auto groups = fx.c.read(mediaGroupsRepositoryProvider);

    // The new name changes the profile row but not its id, so the repositories have to stay the
    // same objects.
    fx.c.set(testProfiles, {profile("default", "Main renamed"), profile("kid", "Kid")});
    fx.settle();
    EXPECT_EQ(fx.c.read(historyRepositoryProvider), history);
    EXPECT_EQ(fx.c.read(favouritesRepositoryProvider), favourites);

    fx.c.set(testCurrentId, std::optional<QString>("kid"));
    fx.settle();
    EXPECT_NE(fx.c.read(historyRepositoryProvider), history);
    EXPECT_NE(fx.c.read(favouritesRepositoryProvider), favourites);
    EXPECT_NE(fx.c.read(mediaGroupsRepositoryProvider), groups);
}

TEST(RepositoryCells, ResumeProgressReadsTheFilmRowOfTheCurrentProfile) {
    ProfileFixture fx;
    // No profile id is set, so the profile "default" is current and the progress recorded below is
    // stored for it.
    fx.c.set(testProfiles, {profile("default", "Main")});
    fx.settle();
    auto history = fx.c.read(historyRepositoryProvider);
    ProgressDetails details;
    details.durationSeconds = 6'000;
    test::await(history->recordProgress("film1", "movie", "p1", 1'200, details));

    const ResumeKey key{"film1", "p1"};
    auto& cell = fx.c.cell(resumeProgressProvider, key);
    EXPECT_EQ(&fx.c.cell(resumeProgressProvider, ResumeKey{"film1", "p1"}), &cell); // equal keys share a cell
    ASSERT_TRUE(waitUntil([&] { return cell.get().hasData(); })) << cell.get().error.toStdString();
    ASSERT_TRUE(*cell.get().value());
    EXPECT_EQ((*cell.get().value())->positionSeconds, 1'200);

    auto& other = fx.c.cell(resumeProgressProvider, ResumeKey{"film2", "p1"});
    ASSERT_TRUE(waitUntil([&] { return other.get().hasData(); }));
    // A film without a row gives loaded data holding an empty optional, not an error.
    EXPECT_FALSE(*other.get().value());
}

// A cell that read stored rows once follows every later write to those rows, whoever makes it
// (a repository, or a plain statement as the history removal runs), and no write to other rows.
TEST(RepositoryCells, AWriteRebuildsTheCellsOverItsRowsAndNoOthers) {
    ProfileFixture fx;
    fx.c.set(testProfiles, {profile("default", "Main")});
    fx.settle();
    auto history = fx.c.read(historyRepositoryProvider);
    auto favourites = fx.c.read(favouritesRepositoryProvider);
    auto database = fx.c.read(appDatabaseProvider);
    test::await(history->recordProgress("film1", "movie", "p1", 1'200, {}));

    auto& resume = fx.c.cell(resumeProgressProvider, ResumeKey{"film1", "p1"});
    auto& favourite = fx.c.cell(isFavouriteProvider, FavouriteRef{"movie", "film1", QStringLiteral("p1")});
    // Empty both while loading and when there is no row, which is why the removal check below also
    // asks for hasData.
    const auto resumeAt = [&]() -> std::optional<qint64> {
        const auto* row = resume.get().value();
        if (!row || !*row) return std::nullopt;
        return (*row)->positionSeconds;
    };
    // Empty until the cell has loaded, so comparing it with false succeeds only once the answer
    // really is no.
    const auto marked = [&]() -> std::optional<bool> {
        const auto* value = favourite.get().value();
        return value ? std::optional(*value) : std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return resumeAt() == 1'200 && marked() == false; }));

    // Counted after both cells have loaded, so their first builds cannot be taken for a rebuild.
    int favouriteBuilds = favourite.buildCount();
    test::await(history->recordProgress("film1", "movie", "p1", 1'800, {}));
    EXPECT_TRUE(waitUntil([&] { return resumeAt() == 1'800; })) << "the resume row did not follow the write";
    EXPECT_EQ(favourite.buildCount(), favouriteBuilds) << "a history write rebuilt a favourites cell";

    const int resumeBuilds = resume.buildCount();
    (void)test::await(favourites->toggle({.contentType = "movie", .contentId = "film1", .playlistId = "p1"}));
    EXPECT_TRUE(waitUntil([&] { return marked() == true; })) << "the favourite mark did not follow the write";
    EXPECT_EQ(resume.buildCount(), resumeBuilds) << "a favourites write rebuilt a history cell";

    // The toggle has moved this cell on, so the starting count is taken again before the history
    // row is removed.
    favouriteBuilds = favourite.buildCount();
    (void)test::await(database->removeFromHistory("film1", "movie", "p1", "default", std::nullopt));
    EXPECT_TRUE(waitUntil([&] { return resume.get().hasData() && !resumeAt(); }))
        << "the resume row outlived its removal";
    EXPECT_EQ(favourite.buildCount(), favouriteBuilds);
}

// Deleting through the app's own repository cell leaves nothing of the playlist in the
// preferences, also when the keyring will not forget its login; other playlists keep theirs.
TEST(RepositoryCells, DeletingAPlaylistClearsItsHiddenSetsColourAndIcon) {
    for (const bool keyringRefuses : {false, true}) {
        SCOPED_TRACE(keyringRefuses ? "keyring refuses" : "keyring works");
        DesktopExit::reset();
        // Declared before the container, which gets only the bare pointer, so the store is
        // destroyed after it.
        auto prefs = Preferences::inMemory();
        auto keyring = std::make_shared<test::FakeSecureBackend>();
        Container c;
        c.overrideWith(appDatabaseProvider,
                       [](Ref& ref) { return openAppDatabase(ref, {QStringLiteral(":memory:")}); });
        c.overrideValue(preferencesProvider, prefs.get());
        c.overrideValue(secureStorageProvider, SerialSecureStorage(keyring));
        auto repo = c.read(playlistRepositoryProvider);
        const auto gone = test::await(
            repo->addM3u(QStringLiteral("Gone"), QStringLiteral("http://lists.test/a.m3u"), {}));
        const auto kept = test::await(
            repo->addM3u(QStringLiteral("Kept"), QStringLiteral("http://other.test/b.m3u"), {}));
        // The colour and icon prefixes are written out and not taken from the key functions, so
        // the test also notices a change of the stored names.
        const QStringList perPlaylist{
            hiddenSetKey(kHiddenChannels, gone.id), hiddenSetKey(kHiddenLiveCategories, gone.id),
            hiddenSetKey(kHiddenSeriesCategories, gone.id), QStringLiteral("playlist_colour_") + gone.id,
            QStringLiteral("playlist_icon_") + gone.id};
        // Two keys belong to the kept playlist and the last has no playlist id; clearing by prefix
        // alone would take them along.
        const QStringList others{hiddenSetKey(kHiddenChannels, kept.id), QStringLiteral("playlist_colour_") + kept.id,
                                 kHiddenChannels};
        for (const QString& key : perPlaylist + others) prefs->setValue(key, QJsonArray{QStringLiteral("x")});

        // Switched only after both playlists were added, so the refusal meets the removal and not
        // the adding.
        if (keyringRefuses) keyring->mode = test::FakeSecureBackend::Mode::NotAnswering;
        int styleChanges = 0;
        onPlaylistStyleChanged = [&] { ++styleChanges; };
        bool threw = false;
        try {
            // A refusing keyring makes this throw, but the row, the hidden sets, the colour and
            // the icon must be gone all the same: the error stands only for the login left behind.
            test::awaitThrowing(repo->remove(gone.id));
        } catch (const std::exception&) {
            threw = true;
        }
        EXPECT_EQ(threw, keyringRefuses) << "a login left in the keyring is not reported as forgotten";
        keyring->mode = test::FakeSecureBackend::Mode::Working;
        EXPECT_FALSE(test::await(repo->byId(gone.id)));
        for (const QString& key : perPlaylist) EXPECT_FALSE(prefs->value(key)) << key.toStdString();
        for (const QString& key : others) EXPECT_TRUE(prefs->value(key)) << key.toStdString();
        // The removal reaches the user's other devices with the next style publication.
        EXPECT_GT(styleChanges, 0);
        // The hook captures the local styleChanges by reference, so it is emptied before the loop
        // body ends.
        onPlaylistStyleChanged = nullptr;
    }
    DesktopExit::reset();
}
