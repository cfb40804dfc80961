// The hub's live card: the time left, the time line and its edges (no entry yet, a filler title,
// the 24-hour line), which logo the tile draws, and the card's state over the guide: it asks for
// its channel once shown, again when its channel is replaced, on each tick only while its page is
// in front, and two cards of one stream in different playlists read their own entries.
#include "features/favourites/hub/HubLiveCardState.h"

#include "core/i18n/LocaleController.h"
#include "state/StateTestUtil.h"
#include "state/favourites/HubGuide.h"
#include "state/logos/ChannelLogoCache.h"
#include "state/prefs/PrefHolders.h"
#include "support/FakeClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::favourites;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kCardMin = 60'000;

EpgProgramme cardProgramme(const QString& title, const QDateTime& start, const QDateTime& end) {
    return EpgProgramme(title, std::nullopt, start.toUTC(), end.toUTC());
}

TEST(HubLiveCard, TimeLeft) {
    const struct {
        std::optional<qint64> seconds;
        const char* text;
    } cases[] = {
        {std::nullopt, "1m"}, {0, "1m"},          {59, "1m"},
        {119, "1m"},          {120, "2m"},        {45 * 60 + 30, "45m"},
        {3600, "1h"},         {61 * 60, "1h 1m"}, {2 * 3600 + 29 * 60 + 59, "2h 29m"},
        {3 * 3600, "3h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hubTimeLeft(c.seconds), QString::fromLatin1(c.text)) << c.seconds.value_or(-1);
}

TEST(HubLiveCard, LinesForNoEntryAFillerAndAProgrammeOnNow) {
    const bool was24 = state::use24HourClock();
    state::setUse24HourClock(true);
    const QDateTime eight(QDate(2026, 3, 10), QTime(20, 0));
    const qint64 now = eight.addSecs(25 * 60).toMSecsSinceEpoch(); // 35 minutes left

    // Before the planner wrote the entry the programme line is empty, not "No guide data".
    EXPECT_EQ(hubLiveLines(nullptr, now), HubLiveLines{});

    const QString noData = i18n::trKey(u"no_guide_data"_s);
    const QList<EpgProgramme> filler{cardProgramme(u"No information"_s, eight, eight.addSecs(3600))};
    EXPECT_EQ(hubLiveLines(&filler, now), (HubLiveLines{noData, QString(), -1}));
    const QList<EpgProgramme> none;
    EXPECT_EQ(hubLiveLines(&none, now), (HubLiveLines{noData, QString(), -1}));

    const QList<EpgProgramme> news{cardProgramme(u"  Evening News "_s, eight, eight.addSecs(3600)),
                                   cardProgramme(u"Film"_s, eight.addSecs(3600), eight.addSecs(7200))};
    const HubLiveLines lines = hubLiveLines(&news, now);
    EXPECT_EQ(lines.programme, u"Evening News"_s);
    EXPECT_EQ(lines.time, u"20:00 – 21:00  ·  "_s + i18n::trKey(u"programme_time_left"_s).replace(u"%s"_s, u"35m"_s));
    EXPECT_EQ(lines.time, u"20:00 – 21:00  ·  35m left"_s) << "in English";
    EXPECT_NEAR(lines.progress, 25.0 / 60.0, 1e-9);
    state::setUse24HourClock(was24);
}

TEST(HubLiveCard, LogoPrecedence) {
    QTemporaryDir dir;
    state::ChannelLogoCache cache(dir.filePath(u"logos.json"_s));
    state::ChannelLogoCache::setInstance(&cache);
    cache.remember(state::ChannelLogoCache::nameKey(u"Known One"_s), ChannelLogo{u"http://logo/known.png"_s, true});

    // Logos off: initials only, even with a logo of its own.
    EXPECT_EQ(hubLogoChoice(false, u"Known One"_s, u"http://own.png"_s), HubLogoChoice{});
    // A looked-up logo wins over the channel's own, with its light plate.
    EXPECT_EQ(hubLogoChoice(true, u"Known One"_s, u"http://own.png"_s),
              (HubLogoChoice{QString(), u"http://logo/known.png"_s, true}));
    // None looked up: the channel's own.
    EXPECT_EQ(hubLogoChoice(true, u"Unknown"_s, u"http://own.png"_s), (HubLogoChoice{u"http://own.png"_s, {}, false}));
    state::ChannelLogoCache::setInstance(nullptr);
}

// A guide whose fetches answer at once with one programme on now named after the key.
struct CardGuide {
    QStringList asked;
    state::HubEpgPlanner::Fetchers fetchers() {
        state::HubEpgPlanner::Fetchers f;
        f.fullOrShort = [this](std::optional<QString>, LiveChannel c) -> QCoro::Task<QList<EpgProgramme>> {
            const QString key = state::hubGuideKey(c);
            asked << key;
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs());
            co_return QList<EpgProgramme>{cardProgramme(u"On "_s + key, now.addSecs(-600), now.addSecs(3000))};
        };
        f.pool = [](std::optional<QString>, QList<LiveChannel>) -> QCoro::Task<int> { co_return 0; };
        f.fullOnly = [](std::optional<QString>, LiveChannel) -> QCoro::Task<QList<EpgProgramme>> { co_return {}; };
        f.nowMs = [] { return Clock::instance().nowMs(); };
        return f;
    }
};

TEST(HubLiveCard, CardsAskForTheirOwnChannelAndTickOnlyWhileInFront) {
    test::ScopedFakeClock clock;
    test::StateFixture fx;
    CardGuide guide;
    fx.container.overrideWith(state::hubEpgProvider, [&guide](state::Ref& ref) {
        return std::make_unique<state::HubEpgNotifier>(&ref.container(), guide.fetchers());
    });
    const auto settle = [&] {
        QCoreApplication::processEvents();
        clock->advance(state::HubEpgNotifier::kGatherMs);
        QCoreApplication::processEvents();
    };

    HubLiveCardState a(&fx.container, nullptr), b(&fx.container, nullptr);
    a.setPlaylistId(u"P1"_s);
    a.setStreamId(u"7"_s);
    b.setPlaylistId(u"P2"_s);
    b.setStreamId(u"7"_s);
    EXPECT_TRUE(guide.asked.isEmpty()) << "the cards ask after the current turn, together";
    settle();
    EXPECT_EQ(guide.asked, (QStringList{u"P1|7"_s, u"P2|7"_s}));
    EXPECT_EQ(a.programmeLine(), u"On P1|7"_s);
    EXPECT_EQ(b.programmeLine(), u"On P2|7"_s);
    EXPECT_FALSE(a.timeLine().isEmpty());

    // A tick with fresh entries costs nothing but moves the time line on.
    const QString before = a.timeLine();
    clock->advance(state::HubTickNotifier::kTickMs * 4);
    settle();
    EXPECT_EQ(guide.asked.size(), 2);
    EXPECT_NE(a.timeLine(), before);

    // Replaced by another channel at the same place: asks for the new one.
    a.setStreamId(u"8"_s);
    EXPECT_EQ(a.programmeLine(), QString()) << "no entry yet for the new channel";
    settle();
    EXPECT_EQ(guide.asked.last(), u"P1|8"_s);

    // Covered: no ticks, no asking; uncovered: asks once at once.
    b.setActive(false);
    b.setStreamId(u"9"_s);
    clock->advance(state::HubTickNotifier::kTickMs * 2);
    settle();
    EXPECT_FALSE(guide.asked.contains(u"P2|9"_s));
    b.setActive(true);
    settle();
    EXPECT_EQ(guide.asked.last(), u"P2|9"_s);
}

} // namespace
