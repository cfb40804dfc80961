// The diagnostic autoplay's configuration from the environment, and one start per process on
// the home's first frame however often the element is made.
#include "DiagAutoPlay.h"

#include "player/diag/PlaybackDiag.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QQuickWindow>

using namespace tarvo;
using namespace tarvo::app;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

// Every case gives the variables, whether this is the desktop, and the expected result as address,
// play seconds, delay seconds. The seconds are held to 5..3600 and the delay to 0..600, so 2
// becomes 5 and 601 becomes 600. Text that is no whole number falls back to the defaults 60 and 5:
// "1.5" gives 60, not 1.
TEST(DiagAutoPlayConfig, ReadsAnHttpAddressAndClampsTheTimes) {
    const QString url = u"http://127.0.0.1:8080/live/a.m3u8"_s;
    using Env = player::DiagEnv;
    const std::tuple<const char*, Env, bool, std::optional<DiagAutoPlayConfig>> cases[] = {
        {"no address", {}, true, std::nullopt},
        {"not the desktop", {{player::kEnvDiagPlayUrl, url}}, false, std::nullopt},
        {"defaults, blanks trimmed",
         {{player::kEnvDiagPlayUrl, u"  "_s + url + u" "_s}},
         true,
         DiagAutoPlayConfig{url, 60, 5}},
        {"scheme in capitals", {{player::kEnvDiagPlayUrl, u"HTTP://127.0.0.1/a.ts"_s}}, true, std::nullopt},
        {"rtmp", {{player::kEnvDiagPlayUrl, u"rtmp://127.0.0.1/a"_s}}, true, std::nullopt},
        {"too short and negative",
         {{player::kEnvDiagPlayUrl, url}, {kEnvDiagPlaySeconds, u"2"_s}, {kEnvDiagPlayDelay, u"-3"_s}},
         true,
         DiagAutoPlayConfig{url, 5, 0}},
        {"too long",
         {{player::kEnvDiagPlayUrl, url}, {kEnvDiagPlaySeconds, u"99999"_s}, {kEnvDiagPlayDelay, u"601"_s}},
         true,
         DiagAutoPlayConfig{url, 3600, 600}},
        {"not whole numbers",
         {{player::kEnvDiagPlayUrl, url}, {kEnvDiagPlaySeconds, u"1.5"_s}, {kEnvDiagPlayDelay, u"abc"_s}},
         true,
         DiagAutoPlayConfig{url, 60, 5}},
        {"blanks around numbers",
         {{player::kEnvDiagPlayUrl, url}, {kEnvDiagPlaySeconds, u" 25 "_s}, {kEnvDiagPlayDelay, u"0"_s}},
         true,
         DiagAutoPlayConfig{url, 25, 0}},
    };
    for (const auto& [name, env, desktop, expected] : cases)
        EXPECT_EQ(diagAutoPlayFromEnv(env, desktop), expected) << name;
}

// The started flag and the diagnostic output are shared by the whole process, so both are reset
// around each case; otherwise one case's start would keep the next from starting.
class DiagAutoPlayElement : public ::testing::Test {
protected:
    void SetUp() override {
        DiagAutoPlay::resetForTests();
        player::PlaybackDiag::reset();
        // The callback holds a pointer to this fixture, so it must not be called once the fixture
        // is gone.
        player::PlaybackDiag::setOut([this](const QString& line) { lines << line; });
    }
    void TearDown() override {
        DiagAutoPlay::resetForTests();
        player::PlaybackDiag::reset();
    }
    [[nodiscard]] int openings() const { return int(lines.filter(u"PBDIAG autoplay: opening"_s).size()); }

    // The start delay is measured on this clock, so the cases move it with advance() instead of
    // sleeping.
    ScopedFakeClock clock;
    QStringList lines;
};

TEST_F(DiagAutoPlayElement, StartsOnceAfterTheDelayFollowingTheFirstFrameEvenWhenMadeTwice) {
    // Set before the elements are made, since armed() is checked right after construction. The
    // values are 5 s of play after a 2 s delay.
    DiagAutoPlay::overrideConfig(DiagAutoPlayConfig{u"http://127.0.0.1:9/live/a.m3u8"_s, 5, 2});
    QQuickWindow window;
    window.resize(320, 200);
    auto* first = new DiagAutoPlay(window.contentItem());
    auto* second = new DiagAutoPlay(window.contentItem());
    ASSERT_TRUE(first->armed());
    window.show();
    bool framed = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { framed = true; });
    ASSERT_TRUE(waitUntil([&] { return framed; }));
    // Both delays must be running before the clock moves; one that began later would end after the
    // 2000 ms counted below.
    EXPECT_TRUE(waitUntil([&] { return first->delaying() && second->delaying(); }, 30'000));

    // 1999 ms is one short of the 2 s delay, so nothing may open yet; the next millisecond ends it
    // for both elements.
    clock->advance(1999);
    EXPECT_EQ(openings(), 0);
    clock->advance(1);
    // Comparing the whole list also proves that the second element, whose delay ends at the same
    // moment, wrote nothing. The line carries the host with its port and the container, but not
    // the path.
    EXPECT_EQ(lines, QStringList{u"PBDIAG autoplay: opening host=127.0.0.1:9 container=m3u8 for 5s"_s});
    EXPECT_TRUE(DiagAutoPlay::started());

    // Rebuilt after the start: the new element never starts another one.
    delete first;
    delete second;
    auto* again = new DiagAutoPlay(window.contentItem());
    window.contentItem()->update();
    // A full delay's worth of time again, yet the count stays at the 1 from the first start.
    clock->advance(2000);
    EXPECT_EQ(openings(), 1);
    delete again;
}

TEST_F(DiagAutoPlayElement, AnElementGoneBeforeTheDelayEndsStartsNothing) {
    DiagAutoPlay::overrideConfig(DiagAutoPlayConfig{u"http://127.0.0.1:9/a.ts"_s, 5, 3});
    QQuickWindow window;
    auto* element = new DiagAutoPlay(window.contentItem());
    window.show();
    // Its own timer: work left by earlier cases in this process may hold others on the clock.
    ASSERT_TRUE(waitUntil([&] { return element->delaying(); }, 30'000));
    // Deleted while its delay is running, so the 10 s below pass well beyond the 3 s at which it
    // would have started.
    delete element;
    clock->advance(10'000);
    EXPECT_EQ(openings(), 0);
    EXPECT_FALSE(DiagAutoPlay::started());
}

TEST_F(DiagAutoPlayElement, WithoutAnAddressNothingIsArmed) {
    DiagAutoPlay::overrideConfig(std::nullopt);
    QQuickWindow window;
    auto* element = new DiagAutoPlay(window.contentItem());
    window.show();
    EXPECT_FALSE(element->armed());
    bool framed = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { framed = true; });
    ASSERT_TRUE(waitUntil([&] { return framed; }));
    // Lets queued work from the frame run first, so that a delay begun by it would be seen by the
    // check below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(element->delaying());
}
