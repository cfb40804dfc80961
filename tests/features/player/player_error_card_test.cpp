// The player's error card on a fake engine: it blames an expired, refused or unreachable line
// (only for a stream of the active playlist), then a connection the delivery probe found blocked,
// and offers the next channel of a live list; its buttons act by their names.
#include "FakePlayer.h"

#include "core/i18n/LocaleController.h"
#include "state/health/PlaylistHealth.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace tarvo;
using namespace tarvo::test;
using state::PlaylistHealth;

namespace {

// Gives the action names in button order, so comparing with a whole list checks the order and also
// that no further button is offered.
QStringList cardActions(const features::player::PlayerScreenState& screen) {
    QStringList actions;
    for (const auto& b : screen.cardButtons()) actions << b.toMap().value(u"action"_qs).toString();
    return actions;
}

// The line's health and the active playlist, set before the screen starts.
std::function<void(state::Container&)> lineOf(PlaylistHealth health, QString activePlaylist) {
    // Health and playlist id are captured by value, here and in the inner lambdas: the overrides
    // run after lineOf has returned, when references to its parameters would dangle.
    return [health, activePlaylist](state::Container& c) {
        c.overrideWith(state::playlistHealthProvider, [health](state::Ref&) { return health; });
        c.overrideWith(state::activePlaylistProvider, [activePlaylist](state::Ref&) {
            return state::AsyncValue<std::optional<db::Playlist>>::ofData(playlistRow(activePlaylist, true));
        });
    };
}

// The URLs count from 0 like the index, so a step on from index 0 must ask the engine for
// live/1.ts.
playback::LiveZapContext cardChannels(int count, int index) {
    QList<playback::Playable> items;
    for (int i = 0; i < count; ++i) items.append(liveChannel(u"http://panel.example/live/%1.ts"_qs.arg(i)));
    return playback::LiveZapContext(items, index);
}

// The open gave no picture: the failure waits its 5 s and shows the card.
void failToStart(PlayerFixture& p) {
    p.engine->show(0);
    p.engine->fail(u"first_frame_timeout"_qs);
    p.advance(5000);
}

} // namespace

// The rows fix an order of precedence. A bad line of the playing playlist wins: "refused" shows
// the line's title and makes no probe, although the verdict would be blocked. When the active
// playlist is "y" and the film comes from "x", the line's health says nothing about the film, so
// "refused elsewhere" falls back to the plain title and "blocked elsewhere" isn't even probed.
TEST(PlayerCardLine, TheLineAndThenABlockedConnectionAreNamedBeforeTheFailure) {
    struct Case {
        const char* name;
        PlaylistHealth health;
        QString activePlaylist; // the film plays from "x"
        DeliveryVerdict delivery;
        QString title;
        bool probed;
    };
    const Case cases[] = {
        {"expired", PlaylistHealth::Expired, u"x"_qs, DeliveryVerdict::unknown, u"Your playlist has expired"_qs, false},
        {"refused", PlaylistHealth::Refused, u"x"_qs, DeliveryVerdict::blocked,
         u"Your playlist isn't working right now"_qs, false},
        {"unreachable", PlaylistHealth::Unreachable, u"x"_qs, DeliveryVerdict::unknown, u"Can't reach your provider"_qs,
         false},
        {"refused elsewhere", PlaylistHealth::Refused, u"y"_qs, DeliveryVerdict::unknown, u"Playback stopped"_qs,
         false},
        {"blocked", PlaylistHealth::Ok, u"x"_qs, DeliveryVerdict::blocked, u"Something is blocking this stream"_qs,
         true},
        {"reachable", PlaylistHealth::Ok, u"x"_qs, DeliveryVerdict::reachable, u"Playback stopped"_qs, true},
        {"blocked elsewhere", PlaylistHealth::Ok, u"y"_qs, DeliveryVerdict::blocked, u"Playback stopped"_qs, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixture per row: the recorded probes start empty, and no failure of an earlier row
        // counts against this one.
        PlayerFixture p(state::PlayerRoute{.playable = film()}, 0, 0, lineOf(c.health, c.activePlaylist));
        // The verdict has to be in place before fail(), because the failure is what starts the
        // probe.
        p.services.delivery = c.delivery;
        // Two rising values make the failure a stop in mid-playback: "Playback stopped" stands
        // after advance(0), where failToStart() shows 0, waits 5 s and gets "Can't play this right
        // now".
        p.engine->show(1000);
        p.engine->show(2000);
        p.engine->fail(u"stream_froze"_qs);
        p.advance(0);
        EXPECT_EQ(p.screen->cardTitle(), c.title);
        EXPECT_EQ(p.services.deliveryProbes,
                  c.probed ? QStringList{u"http://panel.example/movie/7.mkv"_qs} : QStringList{});
        // The film's route carries no zap list, so there is no next channel to offer, whatever the
        // title says.
        EXPECT_EQ(cardActions(*p.screen), QStringList{u"retry"_qs});
        // A healthy engine takes the card and the blocked verdict away.
        Q_EMIT p.engine->errorItem(std::nullopt);
        EXPECT_FALSE(p.screen->hasError());
        EXPECT_FALSE(p.screen->deliveryBlocked());
    }
}

// The health answer comes while the card is up: the card changes its texts in place.
TEST(PlayerCardLine, ALineFoundRefusedWhileTheCardShowsRenamesTheCard) {
    // Static, so the override below can name it without a capture and it outlives the container
    // that holds that override.
    static const state::StateProvider<PlaylistHealth> health{"cardHealth",
                                                             [](state::Ref&) { return PlaylistHealth::Ok; }};
    PlayerFixture p(state::PlayerRoute{.playable = film()}, 0, 0, [](state::Container& c) {
        lineOf(PlaylistHealth::Ok, u"x"_qs)(c);
        // Must come after lineOf(), whose constant Ok override it replaces; the other way round,
        // the set() below would change nothing. Watching the provider is what makes the health
        // follow it.
        c.overrideWith(state::playlistHealthProvider, [](state::Ref& ref) { return ref.watch(health); });
    });
    p.engine->show(1000);
    p.engine->show(2000);
    p.engine->fail(u"stream_froze"_qs);
    p.advance(0);
    ASSERT_EQ(p.screen->cardTitle(), u"Playback stopped"_qs);
    // Created once the card is up, so the signals it counts belong to the health change and not to
    // the failure.
    QSignalSpy rebuilt(p.screen.get(), &features::player::PlayerScreenState::changed);
    p.f.container.set(health, PlaylistHealth::Refused);
    p.advance(0);
    EXPECT_FALSE(rebuilt.isEmpty()) << "the card was not told";
    EXPECT_EQ(p.screen->cardTitle(), u"Your playlist isn't working right now"_qs);
}

// The language changes while the card is up: its texts follow, as the rest of the screen's do.
TEST(PlayerCardLine, TheCardSpeaksTheLanguageChosenWhileItShows) {
    PlayerFixture p(state::PlayerRoute{.playable = film()}, 0, 0, lineOf(PlaylistHealth::Ok, u"x"_qs));
    failToStart(p);
    ASSERT_EQ(p.screen->cardTitle(), u"Can't play this right now"_qs);
    QSignalSpy rebuilt(p.screen.get(), &features::player::PlayerScreenState::changed);
    i18n::LocaleController::instance().setLanguage(u"de"_qs);
    // The texts are read while German is set, and English is restored before the checks: the
    // controller is one shared instance, and other tests compare English texts.
    const QString german = i18n::trKey(u"err_open_title"_qs);
    const QString title = p.screen->cardTitle();
    const QString retry = p.screen->cardButtons().at(0).toMap().value(u"label"_qs).toString();
    i18n::LocaleController::instance().setLanguage(u"en"_qs);
    EXPECT_FALSE(rebuilt.isEmpty()) << "the card was not told";
    // Without this, a missing translation that fell back to English would let the title check
    // below pass with nothing translated.
    EXPECT_NE(german, u"Can't play this right now"_qs);
    EXPECT_EQ(title, german);
    EXPECT_NE(retry, u"Retry"_qs);
}

// The verdict is blocked for all three codes, so the number of probes depends on the code alone:
// one for decode_failed, none for the other two.
TEST(PlayerCardLine, OnlyFailuresOfTheStreamItselfAreProbed) {
    for (const QString& code : {u"media_kit_error"_qs, u"unsupported_codec"_qs, u"decode_failed"_qs}) {
        SCOPED_TRACE(code.toStdString());
        PlayerFixture p(state::PlayerRoute{.playable = film()}, 0, 0, lineOf(PlaylistHealth::Ok, u"x"_qs));
        p.services.delivery = DeliveryVerdict::blocked;
        p.engine->show(1000);
        p.engine->show(2000);
        p.engine->fail(u"media_kit_error"_qs); // spends the one silent reopen
        // Playback has to move again after the reopen, so that the next failure meets a running
        // stream with the silent reopen already used up.
        p.engine->show(3000);
        p.engine->show(4000);
        p.engine->fail(code);
        p.advance(0);
        // The card must be up first; otherwise zero probes could just mean that the failure had
        // not been dealt with yet.
        ASSERT_TRUE(p.screen->hasError());
        EXPECT_EQ(p.services.deliveryProbes.size(), code == u"decode_failed"_qs ? 1 : 0);
    }
}

// With three channels, index 0 has a next one and index 2 is the last: there the card offers Retry
// alone, with no wrap round to the first.
TEST(PlayerCardLine, ADeadChannelOffersTheNextOneWhichTheCardOpens) {
    struct Case {
        int index;
        QStringList actions;
    };
    for (const Case& c : {Case{0, {u"retry"_qs, u"next"_qs}}, Case{2, {u"retry"_qs}}}) {
        SCOPED_TRACE(c.index);
        const auto zap = cardChannels(3, c.index);
        PlayerFixture p(state::PlayerRoute{.playable = zap.current(), .zap = zap}, 0, 0,
                        lineOf(PlaylistHealth::Ok, u"x"_qs));
        failToStart(p);
        ASSERT_EQ(p.screen->errorCode(), u"first_frame_timeout"_qs);
        ASSERT_EQ(cardActions(*p.screen), c.actions);
        if (c.index != 0) continue;
        EXPECT_EQ(p.screen->cardButtons().at(1).toMap().value(u"label"_qs).toString(), u"Next channel"_qs);
        // Opening the player has already asked the engine for URLs, so the checks below count from
        // here: "next" adds one open, and "retry" one more.
        const auto opens = p.engine->openUrls.size();
        p.screen->cardAction(u"next"_qs);
        p.advance(0);
        EXPECT_EQ(p.screen->zapContext()->index(), 1);
        ASSERT_EQ(p.engine->openUrls.size(), opens + 1);
        EXPECT_EQ(p.engine->openUrls.last(), u"http://panel.example/live/1.ts"_qs);
        EXPECT_FALSE(p.screen->hasError());
        // The other buttons by name: Retry opens the channel again, Back leaves.
        failToStart(p);
        ASSERT_TRUE(p.screen->hasError());
        p.screen->cardAction(u"retry"_qs);
        p.advance(0);
        EXPECT_EQ(p.engine->openUrls.size(), opens + 2);
        EXPECT_EQ(p.engine->openUrls.last(), u"http://panel.example/live/1.ts"_qs);
        failToStart(p);
        // "exit" isn't among the listed buttons, yet cardAction() takes it by name.
        p.screen->cardAction(u"exit"_qs);
        p.advance(0);
        EXPECT_TRUE(p.result.has_value());
    }
}
