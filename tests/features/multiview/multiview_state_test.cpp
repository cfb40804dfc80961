/*
 * Drives the two-pane live view on a fake catalogue, a scripted picker and fake engines, and
 * checks what ends up in each pane. The view asks the picker for a playlist and a channel, turns
 * the answer into an address and opens it on an engine from the fixture's factory. Tests script
 * the picker's answers first, then read back the recorded sheets, addresses and volumes. Playlists
 * and a replaced repository are set up before the fixture's open, which builds the view. The last
 * two tests call the filter and grouping functions directly on small catalogues.
 */
#include "features/multiview/MultiViewState.h"

#include "PaneEngine.h"

#include "data/sources/Completion.h"
#include "state/CatalogueTestUtil.h"
#include "state/FakePlaylistAccess.h"
#include "state/OtherPlaylistPanel.h"
#include "state/live/RecentChannelCells.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;
using features::multiview::ChannelListRequest;
using features::multiview::MultiViewPickerUi;
using features::multiview::MultiViewState;
using features::multiview::PlaylistChoice;
using playback::Playable;
using tarvo::player::PlaybackState;
using tarvo::player::PlayerError;

namespace {

// Answers the picker's sheets from a script and records what they were shown.
struct ScriptedPicker final : MultiViewPickerUi {
    // Index of the row to choose in the playlist sheet: with p1 and p2 listed, 1 chooses p2.
    std::optional<int> playlistAnswer{0};
    std::optional<Completion<bool>> playlistGate; // when set, the playlist sheet stays open until resolved
    QList<QList<PlaylistChoice>> playlistSheets;
    QString channelAnswer; // stream id to choose; empty closes the list
    QList<ChannelListRequest> lists;
    QStringList snacks;
    // Goes up by one for a label and down by one for none, so 0 at the end means that openings and
    // closings balance.
    int loadingOpen{0};

    QCoro::Task<std::optional<int>> choosePlaylist(QList<PlaylistChoice> rows) override {
        // Recorded before the wait, so a test can see that the sheet is open while the gate still
        // holds the answer back.
        playlistSheets << rows;
        if (playlistGate) {
            auto wait = playlistGate->wait();
            co_await wait;
        }
        co_return playlistAnswer;
    }
    QCoro::Task<std::optional<LiveChannel>> pickChannel(ChannelListRequest request) override {
        lists << request;
        for (const LiveChannel& c : request.channels)
            if (c.streamId() == channelAnswer) co_return c;
        // An id that is not in the list, such as "none", ends here too and counts as closing the
        // list without a choice.
        co_return std::nullopt;
    }
    void setLoading(std::optional<QString> label) override { loadingOpen += label ? 1 : -1; }
    void snack(QString key) override { snacks << key; }
};

LiveChannel channel(QString id, QString name, QString category = {}) {
    LiveChannel::Data d{.streamId = std::move(id), .name = std::move(name)};
    // Without a category the field stays unset instead of holding an empty id, which gives the
    // filters a channel that belongs to no category.
    if (!category.isEmpty()) d.categoryId = std::move(category);
    return LiveChannel(d);
}

// The Referer header and the fallback flag mark an item from the zap list: an address built from a
// login carries no headers, so a test can tell which way a channel was resolved. The id goes into
// both the address and the content id, so it is copied and not moved.
Playable zapItem(QString id, QString title) {
    return Playable({.url = u"http://127.0.0.1:9/own/"_s + id + u".ts"_s,
                     .title = std::move(title),
                     .kind = playback::PlayKind::Live,
                     .contentId = id,
                     .playlistId = u"p1"_s,
                     .headers = {{u"Referer"_s, u"http://127.0.0.1:9/"_s}},
                     .uaFallback = true});
}

// The catalogue, with the whole channel list held back while `hold` is set.
struct HeldCatalogue final : FakeContentRepository {
    std::optional<Completion<bool>> hold;
    QCoro::Task<QList<LiveChannel>> liveStreams(ListOptions options = {}) override {
        // A request for a single category passes straight through. The gate is looked at when the
        // request starts, so it has to be set before the list is asked for.
        if (hold && !options.categoryId) {
            auto waiting = hold->wait();
            co_await std::move(waiting);
        }
        auto listing = FakeContentRepository::liveStreams(options);
        co_return co_await std::move(listing);
    }
};

// Multi-View over the fake catalogue of the active playlist "p1" (channels 1 to 3), on fake engines.
struct MultiViewFixture {
    CatalogueFixture f;
    FakePlaylistAccess access;
    ScriptedPicker picker;
    // Not owned: the view receives the engines, and these pointers are good only while it keeps
    // them. They stand in order of creation, so index 0 is the left pane and index 1 the right
    // one, which exists once a second channel has been added.
    std::vector<PaneEngine*> engines;
    std::shared_ptr<int> disposals = std::make_shared<int>(0);
    // Declared last and so destroyed first, while the picker it points to is still there.
    std::unique_ptr<MultiViewState> view;

    MultiViewFixture() {
        f.repo->channels = {channel(u"1"_s, u"One"_s), channel(u"2"_s, u"Two"_s), channel(u"3"_s, u"Three"_s)};
        f.fx.setPlaylists({playlistRow(u"p1"_s, true)});
        f.fx.container.overrideWith(state::playlistAccessProvider, [this](state::Ref&) {
            // The deleter does nothing because the object is a member of the fixture. A normal
            // shared pointer would delete it a second time.
            return std::shared_ptr<state::PlaylistAccess>(&access, [](state::PlaylistAccess*) {});
        });
    }
    // The first zap item is the channel the view starts with, so the list must not be empty.
    void open(QList<Playable> zap = {zapItem(u"1"_s, u"One"_s), zapItem(u"2"_s, u"Two"_s)}) {
        // The recents come from the database: let it open before the test can end.
        EXPECT_TRUE(
            waitUntil([this] { return !f.fx.container.read(state::recentlyWatchedChannelsProvider).isLoading(); }));
        view = std::make_unique<MultiViewState>(f.fx.container, zap.front(), zap, &picker,
                                                [this](const tarvo::player::MediaKitFlags&) {
                                                    auto e = std::make_unique<PaneEngine>();
                                                    // Replaces the engine's own counter before the view
                                                    // gets the engine, so the disposals of both panes
                                                    // add up in one number that can be read after the
                                                    // engines are gone.
                                                    e->disposals = disposals;
                                                    // The pointer is noted before the return, which
                                                    // moves ownership out of the local variable.
                                                    engines.push_back(e.get());
                                                    return e;
                                                });
    }
    PaneEngine& a() { return *engines.at(0); }
    PaneEngine& b() { return *engines.at(1); }
    // Runs the whole picker flow to its end, so the result can be checked right after the call.
    // The playlist answer stays as the test last set it.
    void add(QString streamId) {
        picker.channelAnswer = std::move(streamId);
        await(view->addOrChangeB());
    }
    // Exactly one pane sounds, and it is the active one.
    void expectOneAudible() {
        EXPECT_EQ(a().volume, view->active() == 0 ? 100 : 0);
        if (engines.size() > 1) EXPECT_EQ(b().volume, view->active() == 1 ? 100 : 0);
    }
};

} // namespace

// Channel 2 is in the zap list, so it keeps that item's address and headers. Channel 3 is not and
// needs a login, which the fixture starts without.
TEST(MultiViewPicker, OnePlaylistGoesStraightToItsChannelsAndAZapListChannelKeepsItsRequest) {
    MultiViewFixture m;
    m.open();
    m.add(u"2"_s);
    EXPECT_TRUE(m.picker.playlistSheets.isEmpty());
    ASSERT_EQ(m.picker.lists.size(), 1);
    EXPECT_EQ(m.picker.lists[0].channels.size(), 3);
    EXPECT_EQ(m.picker.lists[0].groups.front().label, u"all_channels"_s);
    ASSERT_TRUE(m.view->rightPlayable());
    const Playable& chosen = *m.view->rightPlayable();
    EXPECT_EQ(chosen.url(), u"http://127.0.0.1:9/own/2.ts"_s);
    EXPECT_EQ(chosen.headers().value(u"Referer"_s), u"http://127.0.0.1:9/"_s);
    EXPECT_TRUE(chosen.uaFallback());
    EXPECT_EQ(m.b().opens, QStringList{chosen.url()});

    // Not in the zap list: an address from the playlist's login; without a login nothing changes.
    m.access.logins.insert(u"p1"_s, XtreamConfig{u"http://127.0.0.1:9"_s, u"pw"_s, u"me"_s});
    m.add(u"3"_s);
    ASSERT_TRUE(m.view->rightPlayable());
    EXPECT_EQ(m.view->rightPlayable()->url(), u"http://127.0.0.1:9/live/me/pw/3.ts"_s);
    EXPECT_EQ(m.view->rightPlayable()->title(), u"Three"_s);
    EXPECT_TRUE(m.view->rightPlayable()->headers().isEmpty());
    EXPECT_EQ(m.engines.size(), 2u) << "the right pane keeps its engine";
    m.access.logins.clear();
    m.add(u"3"_s);
    // One open for channel 2 and one for channel 3 with the login. The last attempt has no login
    // and must not add a third.
    EXPECT_EQ(m.b().opens.size(), 2);
    EXPECT_EQ(m.picker.loadingOpen, 0) << "every loading dialog was closed";
}

// The picker waits on the channel list while it loads, and the list may change twice in one turn:
// its answer comes, a view reads it at once and a refresh marks it stale again. Neither change
// may reach the picker's wait once that wait is over, or the picker runs on in freed memory.
TEST(MultiViewPicker, AChannelListThatChangesTwiceInOneTurnWhileLoadingStillOpensTheList) {
    MultiViewFixture m;
    auto held = std::make_shared<HeldCatalogue>();
    // The channels are copied before the repository is replaced, and both happen before the view
    // is built, so that it loads from the held catalogue.
    held->channels = m.f.repo->channels;
    m.f.repo = held;
    m.open();
    auto& source = m.f.fx.container.cell(state::allChannelsForCategoryProvider, QString());
    auto& list = m.f.fx.container.cell(state::liveChannelsProvider, QString());
    // Each id differs from the one before, so each round has to open a new address: three rounds,
    // three opens on the same right engine.
    for (const QString& id : {u"2"_s, u"1"_s, u"2"_s}) {
        SCOPED_TRACE(id.toStdString());
        // The gate from the previous round is already resolved and would hold nothing back, so
        // each round needs a new one before the source is made stale.
        held->hold.emplace();
        source.invalidate();
        const qsizetype shown = m.picker.lists.size();
        m.picker.channelAnswer = id;
        auto adding = m.view->addOrChangeB();
        // Guards the test itself: if the list were already loaded, the picker would never wait and
        // the round would prove nothing.
        ASSERT_TRUE(list.get().isLoading()) << "the picker did not have to wait";
        int changes = 0;
        bool refreshed = false;
        bool twice = false;
        // Lives for one round, and its end cuts the connection. The lambda refers to the counters
        // declared above, which are destroyed after it.
        QObject ctx;
        QObject::connect(&list, &state::CellBase::changed, &ctx, [&] {
            ++changes;
            // The handler causes a change itself and would otherwise call itself without end. The
            // nested call is still counted, since the counter goes up before this check.
            if (std::exchange(refreshed, true)) return;
            const int before = changes;
            (void)list.get();
            list.invalidate();
            // With the first change the counter is 1. If the invalidation signals at once, the
            // nested call makes it 2, which proves two changes within one turn.
            twice = changes > before;
        });
        held->hold->resolve(true);
        await(std::move(adding));
        EXPECT_TRUE(twice) << "the list never changed twice in one turn";
        ASSERT_EQ(m.picker.lists.size(), shown + 1) << "the channel list did not open";
        EXPECT_EQ(m.picker.lists.back().channels.size(), 3);
        ASSERT_TRUE(m.view->rightPlayable());
        EXPECT_EQ(m.view->rightPlayable()->contentId(), id);
        // Whatever the list still had to say once the picker was done reaches no wait.
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(m.b().opens.size(), 3);
    EXPECT_EQ(m.engines.size(), 2u);
}

// Walks one fixture through switches, failures, retries and a channel change, and checks the
// volumes of both engines after each step.
TEST(MultiViewSound, ExactlyOnePaneSoundsAfterEverySwitchFailureAndRetry) {
    MultiViewFixture m;
    m.open();
    ASSERT_EQ(m.engines.size(), 1u);
    EXPECT_EQ(m.a().volume, 100);
    m.add(u"2"_s);
    ASSERT_EQ(m.engines.size(), 2u);
    EXPECT_EQ(m.view->active(), 1) << "a new second channel takes the sound";
    m.expectOneAudible();

    struct Step {
        const char* what;
        std::function<void(MultiViewFixture&)> act;
        int active;
    };
    // The steps share their state, so each starts from the pane that the one before left active,
    // and their order matters. The volume is set to 100 behind the view's back before a retry, so
    // a pane without the sound has to be muted again. The last step names pane 2, which does not
    // exist, and pane 1 stays active.
    const Step steps[] = {
        {"tap left", [](MultiViewFixture& f) { f.view->setActive(0); }, 0},
        {"tap left again", [](MultiViewFixture& f) { f.view->setActive(0); }, 0},
        {"tap right", [](MultiViewFixture& f) { f.view->setActive(1); }, 1},
        {"left fails and is retried",
         [](MultiViewFixture& f) {
             f.a().fail();
             f.a().volume = 100; // a reopened stream comes back at full volume
             await(f.view->retryPane(0));
         },
         1},
        {"tap left", [](MultiViewFixture& f) { f.view->setActive(0); }, 0},
        {"right fails and is retried",
         [](MultiViewFixture& f) {
             f.b().fail();
             f.b().volume = 100;
             await(f.view->retryPane(1));
         },
         0},
        {"change the right channel", [](MultiViewFixture& f) { f.add(u"1"_s); }, 1},
        {"an unknown pane", [](MultiViewFixture& f) { f.view->setActive(2); }, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(m);
        EXPECT_EQ(m.view->active(), s.active);
        m.expectOneAudible();
    }
}

TEST(MultiViewPanes, AnErrorStaysOnItsPaneUntilHealedOrRetried) {
    MultiViewFixture m;
    m.open();
    m.add(u"2"_s);
    // The right pane recovers through a signal from its engine, without a new open. The left one
    // below recovers through a retry.
    m.b().fail();
    EXPECT_TRUE(m.view->rightFailed());
    EXPECT_FALSE(m.view->leftFailed());
    m.b().heal();
    EXPECT_FALSE(m.view->rightFailed());

    m.a().fail();
    ASSERT_TRUE(m.view->leftFailed());
    m.view->retry(0);
    // The retry is started without being awaited, so the test waits for its effect: the first open
    // plus the retry make 2.
    EXPECT_TRUE(waitUntil([&] { return m.a().opens.size() == 2; }));
    EXPECT_FALSE(m.view->leftFailed());
    EXPECT_EQ(m.b().opens.size(), 1) << "retry re-opens its own pane only";
}

TEST(MultiViewLifecycle, ClosingDisposesBothEnginesAndAPickerStillOpenChangesNothing) {
    MultiViewFixture m;
    // With a single playlist the sheet would be skipped. The second one makes it appear, and the
    // gate then keeps it open while the view closes.
    m.f.fx.setPlaylists({playlistRow(u"p1"_s, true), playlistRow(u"p2"_s)});
    m.open();
    m.picker.playlistGate.emplace();
    m.picker.channelAnswer = u"2"_s;
    auto adding = m.view->addOrChangeB();
    ASSERT_TRUE(waitUntil([&] { return !m.picker.playlistSheets.isEmpty(); }));
    const auto& sheet = m.picker.playlistSheets.front();
    ASSERT_EQ(sheet.size(), 2);
    EXPECT_TRUE(sheet[0].current);
    EXPECT_EQ(sheet[1].id, u"p2"_s);

    m.view->close();
    // Resolved only after the close, so the picker flow resumes on a closed view and must stop
    // before it shows the channel list.
    m.picker.playlistGate->resolve(true);
    await(std::move(adding));
    // No second channel was added, so the left engine is the only one there is to dispose of.
    EXPECT_EQ(*m.disposals, 1);
    EXPECT_EQ(m.engines.size(), 1u) << "no right pane was made after the page closed";
    EXPECT_TRUE(m.picker.lists.isEmpty());
}

// Tries each case twice, since the number of stream list fetches shows whether the first result
// was cached.
TEST(MultiViewOtherPlaylist, ItsCatalogueIsFilteredForAdultsCachedAndFetchedAgainWhenItCannotBeJudged) {
    struct Case {
        const char* what;
        std::optional<std::string> categoriesBody; // none: the fixture's News and Night XXX
        bool unlocked;
        int offered;         // channels in the list, 0: the snack and no list
        int fetchesAfterTwo; // stream list fetches after two attempts
    };
    // The other playlist has 12 channels, and hiding the adult category leaves 9. When the
    // categories cannot be read while adult content is hidden, nothing is offered or cached, hence
    // 2 fetches. Once unlocked, the categories are not needed for that judgement, so the same
    // unreadable body still gives 12 channels and 1 fetch.
    const Case cases[] = {
        {"hidden: the adult category's channels go", std::nullopt, false, 9, 1},
        {"hidden, categories unreadable: nothing, fetched again", std::string("not a list"), false, 0, 2},
        {"visible: everything", std::string("not a list"), true, 12, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MultiViewFixture m;
        OtherPlaylistPanel other(m.f);
        if (c.categoriesBody) {
            other.panel.clearFaults();
            other.panel.addFault("get_live_categories", PanelFault::withBody(*c.categoriesBody));
        }
        // The unlocking is done before the view is built, so both attempts run under the same
        // setting.
        if (c.unlocked) {
            m.f.setProfile(false);
            state::markAdultUnlocked(m.f.fx.container);
        }
        m.open();
        m.picker.playlistAnswer = 1;
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Cleared for each attempt, so that index 0 and the snack list below belong to the
            // current one.
            m.picker.lists.clear();
            m.picker.snacks.clear();
            // No channel has this id, so the list closes without a choice and no right pane
            // appears, as the last check of the case expects.
            m.add(u"none"_s);
            if (c.offered == 0) {
                EXPECT_TRUE(m.picker.lists.isEmpty());
                EXPECT_EQ(m.picker.snacks, QStringList{u"no_channels_match"_s});
            } else {
                ASSERT_EQ(m.picker.lists.size(), 1);
                EXPECT_EQ(m.picker.lists[0].channels.size(), c.offered);
                EXPECT_EQ(m.picker.lists[0].playlistName, u"Playlist p2"_s);
            }
        }
        EXPECT_EQ(other.panel.hits("get_live_streams"), c.fetchesAfterTwo);
        EXPECT_EQ(m.picker.loadingOpen, 0);
        EXPECT_FALSE(m.view->hasRight());
    }
}

TEST(MultiViewOtherPlaylist, AChosenChannelPlaysFromItsOwnPlaylistsLogin) {
    MultiViewFixture m;
    OtherPlaylistPanel other(m.f);
    // The login is stored under p2, the playlist of the chosen row, so the address must be built
    // from it and not from the active playlist p1.
    other.access.logins.insert(u"p2"_s, XtreamConfig{other.panel.base(), u"pass"_s, u"user"_s});
    m.open();
    m.picker.playlistAnswer = 1;
    m.add(u"5"_s);
    ASSERT_TRUE(m.view->rightPlayable());
    EXPECT_EQ(m.view->rightPlayable()->url(), other.panel.base() + u"/live/user/pass/5.ts"_s);
    EXPECT_EQ(m.view->rightPlayable()->playlistId(), u"p2"_s);
    const auto& groups = m.picker.lists.at(0).groups;
    // The group of all channels comes first and News second. The adult category is hidden here and
    // must not form a third.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[1].label, u"News"_s);
    EXPECT_EQ(groups[1].channels.size(), 3);
}

// The same stream id can belong to different channels in two playlists, so hiding is always looked
// up per playlist.
TEST(MultiViewFilters, HiddenChannelsAndCategoriesLeaveTheListOfTheirOwnPlaylist) {
    using features::multiview::OtherCatalogue;
    state::HiddenByPlaylist channels;
    channels.byPlaylist[u"p2"_s] = {u"2"_s};
    channels.byPlaylist[u"p1"_s] = {u"1"_s};
    state::HiddenByPlaylist categories;
    categories.byPlaylist[u"p2"_s] = {u"night"_s};
    const OtherCatalogue catalogue{{Category(u"news"_s, u"News"_s), Category(u"night"_s, u"Night"_s)},
                                   {channel(u"1"_s, u"One"_s, u"news"_s), channel(u"2"_s, u"Two"_s, u"news"_s),
                                    channel(u"3"_s, u"Three"_s, u"night"_s), channel(u"4"_s, u"Four"_s)}};
    // For p2, channel 2 is hidden by its id and channel 3 by its category. Channel 1 stays because
    // it is hidden only under p1, and channel 4 because it has no category. The hidden category
    // itself goes too, which leaves News.
    const auto kept = features::multiview::hiddenSafeOtherCatalogue(catalogue, u"p2"_s, channels, categories);
    QStringList ids;
    for (const auto& ch : kept.channels) ids << ch.streamId();
    EXPECT_EQ(ids, (QStringList{u"1"_s, u"4"_s}));
    ASSERT_EQ(kept.categories.size(), 1);

    // The active playlist's list judges each channel by its own playlist, else by the active one.
    LiveChannel::Data fromP2{.streamId = u"2"_s, .name = u"Two"_s, .playlistId = u"p2"_s};
    // The first channel names no playlist, is judged by p1 and goes. The second belongs to p2,
    // where id 2 is hidden, and goes as well. The third has the same id but falls back to p1,
    // which hides only id 1, so it stays.
    const QList<LiveChannel> own{channel(u"1"_s, u"One"_s), LiveChannel(fromP2), channel(u"2"_s, u"Two"_s)};
    const auto shown = features::multiview::dropHiddenOnOwnLine(own, u"p1"_s, channels, categories);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].playlistId(), std::nullopt);
    EXPECT_EQ(shown[0].streamId(), u"2"_s);
}

TEST(MultiViewFilters, GroupsFollowTheCategoriesAndTheSearchNarrowsOnlyTheSelectedGroup) {
    using features::multiview::OtherCatalogue;
    const OtherCatalogue catalogue{
        {Category(u"a"_s, u"Sport"_s), Category(u"empty"_s, u"Empty"_s), Category(u"b"_s, u"News"_s)},
        {channel(u"1"_s, u"Sky Sport"_s, u"a"_s), channel(u"2"_s, u"World News"_s, u"b"_s),
         channel(u"3"_s, u"Sports Extra"_s), channel(u"4"_s, u"Eurosport"_s, u"a"_s)}};
    // The group of all channels leads and also holds channel 3, which has no category. The others
    // keep the order of the categories, and one without channels gets no group.
    const auto groups = features::multiview::groupsFromCategories(catalogue);
    QStringList labels;
    for (const auto& g : groups) labels << g.label + u'=' + QString::number(g.channels.size());
    EXPECT_EQ(labels, (QStringList{u"all_channels=4"_s, u"Sport=2"_s, u"News=1"_s}));

    struct Case {
        int group; // -1: none selected
        QString search;
        QStringList ids;
    };
    // Group 0 holds all channels, 1 is Sport and 2 is News. The search ignores case and matches
    // anywhere in the name: "sport" finds Eurosport, and "ld n" finds World News across the space.
    // Searching "news" inside Sport finds nothing, because World News is outside that group.
    const Case cases[] = {
        {-1, {}, {u"1"_s, u"2"_s, u"3"_s, u"4"_s}},
        {0, u"sport"_s, {u"1"_s, u"3"_s, u"4"_s}},
        {1, u"sport"_s, {u"1"_s, u"4"_s}},
        {1, u"news"_s, {}},
        {2, u"ld n"_s, {u"2"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        const auto rows = features::multiview::shownChannels(catalogue.channels,
                                                             c.group < 0 ? nullptr : &groups[c.group], c.search);
        QStringList ids;
        for (const auto& ch : rows) ids << ch.streamId();
        EXPECT_EQ(ids, c.ids);
    }
}
