// Relinker addresses: recognised in any case, resolved through their XML answer with a browser
// identity, and left alone when the answer names nothing playable.
#include "data/repositories/RelinkerStreams.h"

#include "../sources/ProviderDriver.h"
#include "support/Async.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks how a relinker answer becomes a playable address, first on literal bodies through
// addressIn, then end to end against a local HTTP server. streamValue drives the end-to-end calls:
// it starts the task, waits for it to finish and hands back its value. The second test changes the
// server's answer halfway, so the same url is resolved once with success and once without.
template <typename T>
T streamValue(QCoro::Task<T>&& task) {
    auto out = start(std::move(task));
    EXPECT_TRUE(waitUntil([&] { return out->done; }, 10'000));
    return *out->value;
}

TEST(RelinkerStreamsTest, AnswerBodiesNameTheirContentAddress) {
    struct Case {
        QString body;
        std::optional<QString> address;
    };
    // The first body mixes upper and lower case in its tags, pads the CDATA with blanks and
    // escapes the ampersand, and must still give a clean address. The others are refused, one for
    // its rtmp scheme, one for its type.
    const Case cases[] = {
        {u"<URL type=\"content\">\n<![CDATA[ http://x/a.m3u8?a=1&amp;b=2 ]]>\n</url>"_s, u"http://x/a.m3u8?a=1&b=2"_s},
        {u"<url type=\"content\">rtmp://x/a</url>"_s, std::nullopt},
        {u"<url type=\"other\">http://x/a</url>"_s, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(RelinkerStreams::addressIn(c.body), c.address) << c.body.toStdString();
    EXPECT_TRUE(RelinkerStreams::isRelinkerUrl(u"http://m/RelinkerServlet.htm?cont=1"_s));
    EXPECT_FALSE(RelinkerStreams::isRelinkerUrl(u"http://m/live.m3u8"_s));
}

TEST(RelinkerStreamsTest, ResolvedStreamPlaysWithTheBrowserIdentityAndTheCallersHeaders) {
    FakeHttpServer server;
    std::string agent;
    std::string output;
    // The handler reads the locals above: the server stops before they go.
    const auto stopServerFirst = server.stopOnExit();
    server.route("/relinkerservlet.htm", [&](const RecordedRequest& r) {
        agent = r.header("user-agent");
        output = r.param("output");
        return FakeResponse::text("<url type=\"content\"><![CDATA[http://127.0.0.1/real.m3u8]]></url>");
    });
    const QString url = server.url(u"/relinkerservlet.htm?cont=7"_s).toString();
    const auto [address, headers] = streamValue(RelinkerStreams::resolveStream(url, {{u"referer"_s, u"r"_s}}));
    EXPECT_EQ(address, u"http://127.0.0.1/real.m3u8"_s);
    EXPECT_EQ(headers.value(u"user-agent"_s), RelinkerStreams::kBrowserAgent);
    EXPECT_EQ(headers.value(u"referer"_s), u"r"_s);
    EXPECT_EQ(QString::fromStdString(agent), RelinkerStreams::kBrowserAgent);
    // The url carries only cont, so the output parameter was added by resolveStream.
    EXPECT_EQ(output, "45");

    // An ftp address is not accepted, so the call falls back to its input: the same url and the
    // caller's headers, without a user-agent.
    server.route("/relinkerservlet.htm", FakeResponse::text("<url type=\"content\">ftp://nope</url>"));
    const auto [same, only] = streamValue(RelinkerStreams::resolveStream(url, {{u"referer"_s, u"r"_s}}));
    EXPECT_EQ(same, url);
    EXPECT_EQ(only, (QMap<QString, QString>{{u"referer"_s, u"r"_s}}));
}

} // namespace
