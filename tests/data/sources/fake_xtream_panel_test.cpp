/*
 * Sends HTTP requests to a fake provider panel and checks status, headers and body of the
 * playlist, guide, stream and account paths. Each test gets its own panel from the fixture, so hit
 * counts, faults and account state start fresh and do not leak between tests. Requests go out one
 * at a time through a blocking helper, which keeps the order of scripted faults and the hit counts
 * predictable. The category test skips HTTP and reads the generated JSON directly.
 */
#include "fakes/FakeXtreamPanel.h"

#include "support/Async.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

using namespace tarvo::test;

namespace {

// Holds copies of the reply parts the tests compare, so nothing refers to the reply after get()
// has destroyed it. If no HTTP answer arrived, status stays 0, because a missing attribute
// converts to 0.
struct Got {
    int status{0};
    QByteArray body;
    QByteArray contentType;
    QByteArray retryAfter;
    // Set only when the remote side closed the connection early. A truncated answer can still
    // carry status 200, so status alone does not reveal it.
    bool cut{false};
};

// Waits for the reply, with a limit of 10 s. A timeout is recorded with EXPECT_TRUE, since the
// ASSERT macros cannot be used in a function that returns a value, so the caller still receives
// whatever had arrived.
Got get(const QUrl& url) {
    QNetworkAccessManager nam;
    // Declared after the manager so that it is destroyed first. The manager is the reply's parent
    // and would otherwise delete it before the unique_ptr does so again.
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(url)));
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 10'000)) << url.toString().toStdString();
    Got g;
    g.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    g.body = reply->readAll();
    g.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    g.retryAfter = reply->rawHeader("retry-after");
    g.cut = reply->error() == QNetworkReply::RemoteHostClosedError;
    return g;
}

class FakeXtreamPanelTest : public ::testing::Test {
protected:
    QUrl url(const QString& pathAndQuery) const { return QUrl(m_panel.base() + pathAndQuery); }
    FakeXtreamPanel m_panel;
};

TEST_F(FakeXtreamPanelTest, PlaylistAndGuideListTheCatalogue) {
    const Got m3u = get(url(QStringLiteral("/get.php?username=user&password=pass&type=m3u_plus&output=ts")));
    ASSERT_EQ(m3u.status, 200);
    EXPECT_TRUE(m3u.body.startsWith("#EXTM3U\n"));
    // The expected total is channels plus films, so an entry for anything else, such as an
    // episode, would break the equality.
    EXPECT_EQ(m3u.body.count("#EXTINF:"), m_panel.catalogue().channels + m_panel.catalogue().films);
    EXPECT_TRUE(m3u.body.contains((m_panel.base() + QStringLiteral("/live/user/pass/3.ts")).toUtf8()));
    EXPECT_TRUE(m3u.body.contains("tvg-id=\"ch3.fake\""));

    const Got guide = get(url(QStringLiteral("/xmltv.php?username=user&password=pass")));
    ASSERT_EQ(guide.status, 200);
    EXPECT_EQ(guide.body.count("<programme "), m_panel.catalogue().channels * m_panel.catalogue().programmesPerChannel);
    EXPECT_TRUE(guide.body.contains("<channel id=\"ch1.fake\">"));

    EXPECT_EQ(get(url(QStringLiteral("/get.php?username=user&password=nope"))).status, 401);
    // The refused login counts as a hit too: one 200 and one 401 make 2.
    EXPECT_EQ(m_panel.hits("get.php"), 2);
    EXPECT_EQ(m_panel.hits("xmltv.php"), 1);
}

TEST_F(FakeXtreamPanelTest, StreamPathsServeMediaToTheRightLoginOnly) {
    m_panel.enableMedia();
    struct Case {
        const char* path;
        int status;
        // Compared only for rows that expect 200; the refused rows leave it empty.
        const char* contentType;
    } cases[] = {
        {"/live/user/pass/3.ts", 200, "video/mp2t"},
        {"/live/user/pass/3.m3u8", 200, "application/vnd.apple.mpegurl"},
        {"/movie/user/pass/4.mp4", 200, "video/mp4"},
        {"/series/user/pass/10101.mkv", 200, "video/x-matroska"},
        {"/timeshift/user/pass/60/2026-12-15:06-00/3.ts", 200, "video/mp2t"},
        {"/live/user/wrong/3.ts", 401, ""},
        {"/live/user/pass/../../etc/passwd", 404, ""},
    };
    for (const auto& c : cases) {
        const Got g = get(url(QString::fromLatin1(c.path)));
        EXPECT_EQ(g.status, c.status) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(g.contentType, QByteArray(c.contentType)) << c.path;
            EXPECT_GT(g.body.size(), 100) << c.path;
        }
    }
    // The master names variant playlists that the same path serves.
    const Got master = get(url(QStringLiteral("/live/user/pass/3.m3u8")));
    const QList<QByteArray> lines = master.body.split('\n');
    QByteArray variant;
    // Keeps the last matching line if several variants are listed. The split is on '\n' alone, so
    // a line ending in "\r" would not match.
    for (const QByteArray& line : lines)
        if (line.endsWith(".m3u8")) variant = line;
    ASSERT_FALSE(variant.isEmpty());
    // The variant name is appended to the master's directory, so the master has to list it as a
    // relative name.
    EXPECT_EQ(get(url(QStringLiteral("/live/user/pass/") + QString::fromLatin1(variant))).status, 200);

    // Earlier requests in this test already raised the count, so the check below compares the
    // difference.
    const int before = m_panel.hits("live");
    m_panel.setAccountStatus("Banned");
    // The login is correct here, so the account status gives 403, whereas the wrong password above
    // gives 401.
    EXPECT_EQ(get(url(QStringLiteral("/live/user/pass/3.ts"))).status, 403);
    EXPECT_EQ(m_panel.hits("live"), before + 1);
}

TEST_F(FakeXtreamPanelTest, FaultsApplyInOrderForTheirCountThenTheNormalAnswerReturns) {
    // Faults for one action are used up in the order they were added. Their counts 1 + 2 + 1 cover
    // four requests, and the fifth gets the normal answer.
    m_panel.addFault("get_live_categories", PanelFault::tooManyRequests("3600", 1));
    m_panel.addFault("get_live_categories", PanelFault::httpStatus(503, 2));
    m_panel.addFault("get_live_categories", PanelFault::dropped(5, 1));
    const QString path = QStringLiteral("/player_api.php?username=user&password=pass&action=get_live_categories");
    const Got first = get(url(path));
    EXPECT_EQ(first.status, 429);
    EXPECT_EQ(first.retryAfter, "3600");
    EXPECT_EQ(get(url(path)).status, 503);
    EXPECT_EQ(get(url(path)).status, 503);
    const Got cut = get(url(path));
    // The status line arrives before the connection closes, so the status is 200 and only the cut
    // flag shows the failure.
    EXPECT_EQ(cut.status, 200);
    EXPECT_TRUE(cut.cut);
    const Got normal = get(url(path));
    EXPECT_EQ(normal.status, 200);
    EXPECT_EQ(normal.body, QByteArray::fromStdString(m_panel.categoriesJson("live")));
    // Faulted requests are counted and logged like normal ones: four faults and one normal answer
    // make 5.
    EXPECT_EQ(m_panel.hits("get_live_categories"), 5);
    const auto log = m_panel.hitLog();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log.back().params.at("action"), "get_live_categories");
}

TEST_F(FakeXtreamPanelTest, AccountAnswersFollowTheScriptedState) {
    const QString login = QStringLiteral("/player_api.php?username=user&password=pass");
    EXPECT_TRUE(get(url(login)).body.contains("\"status\":\"Active\""));
    m_panel.setAccountStatus("Expired");
    EXPECT_TRUE(get(url(login)).body.contains("\"status\":\"Expired\""));
    // An expired account can still read its own state, as the request above shows, but asking for
    // a list is refused with 403.
    EXPECT_EQ(get(url(login + QStringLiteral("&action=get_vod_streams"))).status, 403);
    // A wrong password is reported here in the body as auth 0, and the comparison is exact, so an
    // extra field would fail it.
    EXPECT_EQ(get(url(QStringLiteral("/player_api.php?username=user&password=bad"))).body,
              "{\"user_info\":{\"auth\":0}}");
}

TEST_F(FakeXtreamPanelTest, CategoryFiltersSplitTheListsEvenly) {
    PanelCatalogue cat;
    cat.films = 1000;
    cat.vodCategories = 10;
    // A separate panel, because the catalogue is passed at construction. With 1000 films over 10
    // categories, an even split gives 100 each.
    FakeXtreamPanel big(cat);
    const std::string all = big.vodStreamsJson();
    const std::string one = big.vodStreamsJson(FakeXtreamPanel::vodCategoryId(3));
    auto count = [](const std::string& s) {
        size_t n = 0;
        // Each search resumes one character past the previous hit, so a match is counted once and
        // the loop ends at npos.
        for (size_t at = s.find("\"stream_id\""); at != std::string::npos; at = s.find("\"stream_id\"", at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(all), 1000u);
    EXPECT_EQ(count(one), 100u);
    // The count of 100 would also fit a different category's films; the absence of id 101 shows
    // that those are left out.
    EXPECT_EQ(one.find("\"category_id\":\"101\""), std::string::npos);
}

} // namespace
