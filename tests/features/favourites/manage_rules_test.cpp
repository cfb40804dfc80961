// The rules of the favourites and group editors over a database file and a fake clock: moves
// that step over hidden entries are stored with the hidden entries where they were; a save that
// fails tells the user and leaves the stored order as it was; quick moves are saved one after the
// other and the last order is what stays, however the saves fall between the moves; Back right
// after a move still saves; Done pressed twice closes once.
#include "features/favourites/FavouritesManageState.h"
#include "features/favourites/ManageListState.h"
#include "features/favourites/ReorderFavouritesState.h"

#include "core/i18n/LocaleController.h"
#include "state/favourites/FavouritesFixture.h"
#include "state/groups/MediaGroupCells.h"
#include "state/hidden/HiddenKeys.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::favourites;
using namespace Qt::StringLiterals;
using tarvo::test::waitUntil;

namespace {

struct EditorFixture : test::FavouritesFixture {
    test::ScopedFakeClock clock;

    EditorFixture() {
        fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
        setProfile(false);
    }
    // Channels stored in this order, one fake second apart.
    void favourites(const QStringList& ids) {
        for (const QString& id : ids) {
            addFavourite(u"channel"_s, id, u"p1"_s, u"Channel "_s + id);
            clock->advance(1000);
        }
    }
    QStringList stored(const QString& type = u"channel"_s) {
        QStringList out;
        for (const auto& f : test::await(fx.container.read(state::favouritesRepositoryProvider)->ordered(type)))
            out << f.contentId;
        return out;
    }
    static QStringList shownTitles(const ListEditorState& s) {
        QStringList out;
        for (const auto& r : s.shownRows()) out << r.title;
        return out;
    }
    QString group(const QString& kind, const QString& name) {
        return test::await(fx.container.read(state::mediaGroupsRepositoryProvider)->createGroup(kind, name));
    }
    QStringList groupNames(const QString& kind) {
        const QString sql = u"SELECT name FROM media_groups WHERE content_type = '%1' ORDER BY position"_s.arg(kind);
        return test::await(database().run([sql](db::Connection& c) {
            QStringList names;
            c.query(sql, {}, [&names](SQLite::Statement& row) {
                names << QString::fromStdString(row.getColumn(0).getString());
            });
            return names;
        }));
    }
    // Writes to the table fail from now on; reads still work.
    void failUpdatesOf(const QString& table) {
        const QString sql =
            u"CREATE TRIGGER refuse_%1 BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END"_s.arg(table);
        ASSERT_EQ(test::await(database().run([sql](db::Connection& c) {
                      c.exec(sql);
                      return 0;
                  })),
                  0);
    }
};

QString channelTitle(const QString& id) { return u"Channel "_s + id; }

} // namespace

TEST(FavouritesManageRules, TheShownGroupOrderFollowsThePendingOrderUntilTheStoreHasIt) {
    struct Case {
        QStringList delivered;
        std::optional<QStringList> pending;
        QStringList shown;
    };
    const Case cases[] = {
        {{u"a"_s, u"b"_s, u"c"_s}, std::nullopt, {u"a"_s, u"b"_s, u"c"_s}},
        {{u"a"_s, u"b"_s, u"c"_s}, QStringList{u"c"_s, u"a"_s, u"b"_s}, {u"c"_s, u"a"_s, u"b"_s}},
        // A group deleted meanwhile is passed over; one made meanwhile follows in stored order.
        {{u"a"_s, u"c"_s, u"d"_s}, QStringList{u"c"_s, u"b"_s, u"a"_s}, {u"c"_s, u"a"_s, u"d"_s}},
        {{}, QStringList{u"a"_s}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delivered.join(u',').toStdString());
        EXPECT_EQ(shownGroupOrder(c.delivered, c.pending), c.shown);
    }
}

TEST(FavouritesManageRules, MovesStepOverHiddenEntriesAndTheHiddenOnesKeepTheirStoredPlaces) {
    // The manage list moves among the shown entries only; the reorder page takes the entry out and
    // puts it back, so the hidden one between shifts by one.
    struct Case {
        bool reorderPage;
        QString moved;
        int delta;
        QStringList stored;
    };
    const Case cases[] = {
        {false, u"b"_s, -1, {u"b"_s, u"h"_s, u"a"_s, u"c"_s}},
        {false, u"a"_s, +1, {u"b"_s, u"h"_s, u"a"_s, u"c"_s}},
        {true, u"b"_s, -1, {u"b"_s, u"a"_s, u"h"_s, u"c"_s}},
        {true, u"a"_s, +1, {u"h"_s, u"b"_s, u"a"_s, u"c"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(((c.reorderPage ? u"reorder "_s : u"manage "_s) + c.moved).toStdString());
        EditorFixture f;
        f.favourites({u"a"_s, u"h"_s, u"b"_s, u"c"_s});
        f.hide(state::kHiddenChannels, u"p1"_s, {u"h"_s});
        std::unique_ptr<ListEditorState> editor;
        if (c.reorderPage)
            editor = std::make_unique<ReorderFavouritesState>(&f.fx.container, u"channel"_s, u"Favourites"_s,
                                                              std::nullopt);
        else editor = std::make_unique<ManageListState>(&f.fx.container, u"channel"_s, std::nullopt, std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return EditorFixture::shownTitles(*editor).size() == 3; }))
            << EditorFixture::shownTitles(*editor).join(u',').toStdString();
        const int at = int(EditorFixture::shownTitles(*editor).indexOf(channelTitle(c.moved)));
        QSignalSpy focus(editor.get(), &ListEditorState::focusRequested);
        editor->move(at, c.delta);
        // The moved entry's same button takes the focus at its new place.
        ASSERT_EQ(focus.count(), 1);
        EXPECT_EQ(focus.at(0).at(0).toInt(), at + c.delta);
        EXPECT_EQ(focus.at(0).at(1).toString(), c.delta < 0 ? u"up"_s : u"down"_s);
        EXPECT_TRUE(waitUntil([&] { return f.stored() == c.stored; })) << f.stored().join(u',').toStdString();
        EXPECT_FALSE(EditorFixture::shownTitles(*editor).contains(channelTitle(u"h"_s)));
    }
}

TEST(FavouritesManageRules, MovesPastEitherEndChangeAndSaveNothing) {
    EditorFixture f;
    f.favourites({u"a"_s, u"b"_s});
    ManageListState editor(&f.fx.container, u"channel"_s, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return editor.shownCount() == 2; }));
    QSignalSpy focus(&editor, &ListEditorState::focusRequested);
    editor.move(0, -1);
    editor.move(1, +1);
    editor.move(5, -1);
    EXPECT_EQ(focus.count(), 0);
    EXPECT_FALSE(editor.session()->dirty);
    EXPECT_EQ(editor.shownRows()[0].canUp, false);
    EXPECT_EQ(editor.shownRows()[1].canDown, false);
}

TEST(FavouritesManageRules, AFailingSaveTellsTheUserAndTheStoredOrderStays) {
    EditorFixture f;
    f.favourites({u"a"_s, u"b"_s, u"c"_s});
    ManageListState editor(&f.fx.container, u"channel"_s, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return editor.shownCount() == 3; }));
    f.failUpdatesOf(u"favourites"_s);
    editor.move(2, -1);
    ASSERT_TRUE(waitUntil([&] { return !editor.message().isEmpty(); })) << "no word of the failed save";
    EXPECT_EQ(f.stored(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    // The order on screen stays what the user made, for a later save to try again.
    EXPECT_EQ(EditorFixture::shownTitles(editor),
              (QStringList{channelTitle(u"a"_s), channelTitle(u"c"_s), channelTitle(u"b"_s)}));
}

TEST(FavouritesManageRules, QuickMovesAreSavedInOrderAndTheLastOrderStaysWhateverTheTiming) {
    // When the saves run against the moves: all three moves before any save has ended, each move
    // after the save before it has ended, and the third move while the second save is running.
    enum class Timing { together, oneByOne, overlapping };
    for (Timing timing : {Timing::together, Timing::oneByOne, Timing::overlapping}) {
        SCOPED_TRACE(int(timing));
        EditorFixture f;
        QStringList ids;
        for (const QString& name : {u"One"_s, u"Two"_s, u"Three"_s, u"Four"_s}) ids << f.group(u"movie"_s, name);
        f.group(u"channel"_s, u"Other"_s);
        FavouritesManageState page(&f.fx.container);
        ASSERT_TRUE(waitUntil([&] { return page.groupLines().size() == 5; }));
        QSignalSpy focus(&page, &FavouritesManageState::focusRequested);
        for (int i = 0; i < 3; ++i) {
            page.moveGroup(ids[0], +1);
            if (timing == Timing::oneByOne) {
                ASSERT_TRUE(waitUntil([&] { return page.savesEnded() == i + 1; }));
            }
            if (timing == Timing::overlapping && i == 1) {
                ASSERT_TRUE(waitUntil([&] { return page.savesEnded() >= 1; }));
            }
        }
        // Shown at once, focus kept on the moved group's down button.
        QStringList shown;
        for (const auto& line : page.groupLines())
            if (line.kind == u"movie") shown << line.name;
        EXPECT_EQ(shown, (QStringList{u"Two"_s, u"Three"_s, u"Four"_s, u"One"_s}));
        ASSERT_EQ(focus.count(), 3);
        EXPECT_EQ(focus.last().at(1).toString(), u"down"_s);
        EXPECT_FALSE(page.groupLines().back().canDown);
        ASSERT_TRUE(waitUntil([&] { return page.savesEnded() == 3; }));
        EXPECT_EQ(f.groupNames(u"movie"_s), (QStringList{u"Two"_s, u"Three"_s, u"Four"_s, u"One"_s}));
        EXPECT_EQ(f.groupNames(u"channel"_s), QStringList{u"Other"_s});
        // The store caught up: the page follows it again.
        EXPECT_TRUE(waitUntil([&] { return !page.pendingOrder(u"movie"_s); }));
    }
}

TEST(FavouritesManageRules, ThreeQuickListMovesEndInTheLastOrder) {
    EditorFixture f;
    f.favourites({u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    ReorderFavouritesState editor(&f.fx.container, u"channel"_s, u"Favourites"_s, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return editor.shownCount() == 4; }));
    editor.move(0, +1);
    editor.move(1, +1);
    editor.move(2, +1);
    const auto session = editor.session();
    ASSERT_TRUE(waitUntil([&] { return session->chain->idle(); }));
    EXPECT_EQ(f.stored(), (QStringList{u"b"_s, u"c"_s, u"d"_s, u"a"_s}));
    // Of the three saves queued only those that found the order changed wrote it.
    EXPECT_GE(session->writes, 1);
    EXPECT_LE(session->writes, 3);
}

TEST(FavouritesManageRules, BackRightAfterAMoveStillSavesAndDoneTwiceClosesOnce) {
    EditorFixture f;
    f.favourites({u"a"_s, u"b"_s, u"c"_s});
    {
        auto editor = std::make_unique<ManageListState>(&f.fx.container, u"channel"_s, std::nullopt, std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return editor->shownCount() == 3; }));
        editor->move(0, +1);
        editor->leftByBack();
        editor.reset(); // the page is gone before its save has run
    }
    EXPECT_TRUE(waitUntil([&] {
        return f.stored() == QStringList({u"b"_s, u"a"_s, u"c"_s});
    })) << f.stored().join(u',').toStdString();

    ReorderFavouritesState editor(&f.fx.container, u"channel"_s, u"Favourites"_s, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return editor.shownCount() == 3; }));
    QSignalSpy closing(&editor, &ListEditorState::closeReady);
    editor.move(2, -1);
    editor.done();
    editor.done();
    ASSERT_TRUE(waitUntil([&] { return closing.count() >= 1 && editor.session()->chain->idle(); }));
    EXPECT_EQ(closing.count(), 1);
    EXPECT_EQ(f.stored(), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    // Another page over it: it stays, and Done works again.
    editor.keepOpen();
    editor.done();
    ASSERT_TRUE(waitUntil([&] { return closing.count() == 2; }));
}

TEST(FavouritesManageRules, AGroupsEditorShowsItsVisibleMembersAndAGoneGroupShowsNone) {
    EditorFixture f;
    auto groups = f.fx.container.read(state::mediaGroupsRepositoryProvider);
    const QString id = f.group(u"channel"_s, u"Sport"_s);
    for (const QString& m : {u"x"_s, u"y"_s, u"z"_s}) {
        test::await(groups->addMember({.groupId = id, .contentId = m, .playlistId = u"p1"_s, .title = u"Ch "_s + m}));
        f.clock->advance(1000);
    }
    ManageListState editor(&f.fx.container, u"channel"_s, id, u"Sport"_s);
    EXPECT_EQ(editor.title(), u"Sport · "_s + i18n::trKey(u"manage"_s));
    ASSERT_TRUE(waitUntil([&] { return editor.shownCount() == 3; }));
    // Members are stored newest first.
    const QString first = editor.shownRows()[0].title;
    editor.move(0, +1);
    ASSERT_TRUE(waitUntil([&] { return editor.session()->chain->idle() && editor.session()->writes == 1; }));
    const auto members = test::await(groups->orderedMembers(id));
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(u"Ch "_s + members[1].contentId, first);
    test::await(groups->deleteGroup(id));
    EXPECT_TRUE(waitUntil([&] { return editor.shownCount() == 0; }));
}
