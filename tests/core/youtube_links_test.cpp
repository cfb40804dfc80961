/*
 * Covers the YouTube helpers: whether videos may play inside the app, how a watch address is
 * built, how a video id is read out of free text, and the hand-over to the browser. The first
 * decision rests on state that a probe answer and a failure report both write to, so the fixture
 * resets it around its tests. The id parser depends on its argument alone and is tested without
 * the fixture.
 */
#include "core/YoutubeLinks.h"

#include "support/Async.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

struct LinksFixture : ::testing::Test {
    void SetUp() override { resetYoutubeLinksForTest(); }
    void TearDown() override { resetYoutubeLinksForTest(); }
};

TEST_F(LinksFixture, FirstReadStartsTheProbeOnceAndIsTrueUntilAnswered) {
    int probes = 0;
    // This probe counts its calls and gives no answer, so both reads below meet the undecided
    // state, and the second must not start it again.
    setYoutubeWebViewProbe([&] { ++probes; });
    EXPECT_TRUE(kInAppYoutube());
    EXPECT_TRUE(kInAppYoutube());
    EXPECT_EQ(probes, 1);
    recordYoutubeWebViewProbe(false);
    EXPECT_FALSE(kInAppYoutube());
}

TEST_F(LinksFixture, AFailureWinsOverTheProbeForTheRun) {
    recordYoutubeWebViewProbe(true);
    recordYoutubeWebViewFailure();
    // A success reported after the failure must not lift it.
    recordYoutubeWebViewProbe(true);
    EXPECT_FALSE(kInAppYoutube());
}

TEST_F(LinksFixture, WatchAddressOnlyForVideoIds) {
    EXPECT_EQ(youtubeWatchUri(QStringLiteral("dQw4w9WgXcQ")).toString(),
              QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
    // The last two are eleven characters long like a real id, so length alone is not enough: one
    // forbidden sign already gives an empty address.
    for (const char* bad : {"", "dQw4w9WgXc", "dQw4w9WgXcQQ", "dQw4w9WgX&Q", "a/b?c=d#e&f"})
        EXPECT_TRUE(youtubeWatchUri(QString::fromLatin1(bad)).isEmpty()) << bad;
}

TEST_F(LinksFixture, BrowserFallbackShowsTheSnackOnlyWhenItFails) {
    QList<QUrl> opened;
    bool answer = true;
    // Both locals are read by reference at call time, so changing answer later makes this same
    // launcher fail.
    setYoutubeLauncher([&](QUrl url) -> QCoro::Task<bool> {
        opened << url;
        co_return answer;
    });
    QStringList snacks;
    auto snack = [&](const QString& text) { snacks << text; };
    test::await(watchYoutubeInBrowser(QStringLiteral("dQw4w9WgXcQ"), snack));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(snacks.isEmpty());
    answer = false;
    test::await(watchYoutubeInBrowser(QStringLiteral("dQw4w9WgXcQ"), snack));
    EXPECT_EQ(snacks, QStringList{QStringLiteral("Could not open the browser.")});
    // A text that is no video id never reaches the browser.
    test::await(watchYoutubeInBrowser(QStringLiteral("javascript:x"), snack));
    EXPECT_EQ(opened.size(), 2);
    // One snack came from the failed launch, the other from the refused text, so the user hears of
    // both.
    EXPECT_EQ(snacks.size(), 2);
}

} // namespace

TEST(ParseYoutubeId, FindsTheIdOfEachAddressFormAndRefusesTheRest) {
    struct Case {
        std::optional<QString> raw;
        std::optional<QString> id;
    };
    const QString id = QStringLiteral("dQw4w9WgXcQ");
    const std::optional<QString> none;
    const QList<Case> cases{
        {id, id},
        {QStringLiteral("  dQw4w9WgXcQ \n"), id},
        {QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"), id},
        {QStringLiteral("https://www.youtube.com/watch?feature=share&t=4&v=a_b-C1d2E3f"),
         QStringLiteral("a_b-C1d2E3f")},
        {QStringLiteral("https://youtu.be/dQw4w9WgXcQ?t=10"), id},
        {QStringLiteral("https://www.youtube.com/embed/dQw4w9WgXcQ"), id},
        {QStringLiteral("http://www.youtube.com/v/dQw4w9WgXcQ?version=3"), id},
        // "v=" is tried before the embed path.
        {QStringLiteral("https://www.youtube.com/embed/AAAAAAAAAAA?v=BBBBBBBBBBB"), QStringLiteral("BBBBBBBBBBB")},
        // A bare twelve-character text is no id; with a marker the first eleven are found.
        {QStringLiteral("dQw4w9WgXcQQ"), none},
        {QStringLiteral("youtu.be/dQw4w9WgXcQQ"), id},
        {QStringLiteral("https://youtu.be/dQw4w9WgXc"), none},                 // ten characters
        {QStringLiteral("https://www.youtube.com/watch?V=dQw4w9WgXcQ"), none}, // case-sensitive key
        {QStringLiteral("dQw4w9WgX!Q"), none},
        {QStringLiteral("   "), none},
        {none, none},
    };
    // The fallback text keeps the failure message printable for the row without input.
    for (const Case& c : cases)
        EXPECT_EQ(parseYoutubeId(c.raw), c.id) << c.raw.value_or(QStringLiteral("<none>")).toStdString();
}
