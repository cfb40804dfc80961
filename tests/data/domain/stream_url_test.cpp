/*
 * Checks how stream addresses are joined from a server base, a login and an item id, how a server
 * and user are reduced to a key that is equal for the same account, and which playlist id is
 * picked from a list. The builder cases pass a base with a trailing slash, so they also depend on
 * the base clean-up tested first. Keys are compared with each other, since their text is not fixed
 * here.
 */
#include "data/domain/StreamUrl.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

TEST(StreamUrlBuilder, NormalisesTheBase) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  HTTPS://Panel.Example:8080/// ", "https://Panel.Example:8080"},
        {"Http://host/path/", "http://host/path"},
        {"host.example:25461", "http://host.example:25461"},
        {"http://host", "http://host"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StreamUrlBuilder::normaliseBase(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(StreamUrlBuilder, BuildsEveryKindOfAddress) {
    const QString base = QStringLiteral("http://h:80/");
    const QString user = QStringLiteral("a b+c");
    const QString pass = QStringLiteral("p/w!~*'()é");
    // Both login parts are percent-encoded, so the slash in p/w becomes %2F and cannot start a new
    // path segment, and é becomes its two UTF-8 bytes, %C3%A9. The marks !~*'() stay as they are.
    const QString login = QStringLiteral("a%20b%2Bc/p%2Fw!~*'()%C3%A9");
    EXPECT_EQ(StreamUrlBuilder::live(base, user, pass, QStringLiteral("7")),
              QStringLiteral("http://h:80/live/") + login + QStringLiteral("/7.ts"));
    EXPECT_EQ(StreamUrlBuilder::vod(base, user, pass, QStringLiteral("9"), QStringLiteral(".mkv")),
              QStringLiteral("http://h:80/movie/") + login + QStringLiteral("/9.mkv"));
    // A blank extension counts as none and falls back to ts.
    EXPECT_EQ(StreamUrlBuilder::vod(base, user, pass, QStringLiteral("9"), QStringLiteral("  ")),
              QStringLiteral("http://h:80/movie/") + login + QStringLiteral("/9.ts"));
    // Leading dots and outer blanks are cut, so the address gets just one dot.
    EXPECT_EQ(StreamUrlBuilder::episode(base, user, pass, QStringLiteral("31"), QStringLiteral("..mp4 ")),
              QStringLiteral("http://h:80/series/") + login + QStringLiteral("/31.mp4"));
    EXPECT_EQ(
        StreamUrlBuilder::timeshift(base, user, pass, QStringLiteral("7"), QStringLiteral("2024-05-01:20-30"), 45),
        QStringLiteral("http://h:80/timeshift/") + login + QStringLiteral("/45/2024-05-01:20-30/7.ts"));
    // A length of 0 is raised to 1.
    EXPECT_EQ(StreamUrlBuilder::timeshift(base, user, pass, QStringLiteral("7"), QStringLiteral("s"), 0),
              QStringLiteral("http://h:80/timeshift/") + login + QStringLiteral("/1/s/7.ts"));
    EXPECT_EQ(StreamUrlBuilder::extension(QString()), u"ts");
}

TEST(LineId, IgnoresSchemePortAndCase) {
    const auto a = lineIdFor(QStringLiteral("http://Panel.Example:8080"), QStringLiteral("JohnDoe"));
    const auto b = lineIdFor(QStringLiteral("https://panel.example"), QStringLiteral("johndoe "));
    const auto c = lineIdFor(QStringLiteral("panel.example:25461/"), QStringLiteral("JOHNDOE"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->scope, u"line");
    EXPECT_EQ(a->key.size(), 32);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_NE(a, lineIdFor(QStringLiteral("http://panel.example"), QStringLiteral("other")));
    EXPECT_NE(a, lineIdFor(QStringLiteral("http://other.example"), QStringLiteral("johndoe")));
    // The user from the address itself gives the same line.
    EXPECT_EQ(a, lineIdFor(QStringLiteral("http://panel.example/get.php?USERNAME=JohnDoe&password=x")));
}

TEST(LineId, AddressesWithoutAUser) {
    const auto playlist = lineIdFor(QStringLiteral("https://cdn.example/lists/My.m3u8"));
    ASSERT_TRUE(playlist.has_value());
    EXPECT_EQ(playlist->scope, u"url");
    // Host and path are both compared without regard to case, and the port is ignored as it is for
    // a line.
    EXPECT_EQ(playlist, lineIdFor(QStringLiteral("http://CDN.example:81/lists/my.m3u8")));
    EXPECT_NE(playlist, lineIdFor(QStringLiteral("http://cdn.example/lists/other.m3u8")));

    // A path that is not an M3U file names its user by its first long dot-free segment.
    const auto segment = lineIdFor(QStringLiteral("http://h.example/live/abc/1.ts"));
    ASSERT_TRUE(segment.has_value());
    EXPECT_EQ(segment->scope, u"line");
    EXPECT_EQ(segment, lineIdFor(QStringLiteral("h.example"), QStringLiteral("live")));

    // With neither a user nor a path segment there is nothing to build a key from.
    EXPECT_EQ(lineIdFor(QStringLiteral("http://h.example/")), std::nullopt);
    EXPECT_EQ(lineIdFor(QStringLiteral("   ")), std::nullopt);
}

TEST(PlaylistToAskAbout, PrefersRequestedThenActiveThenFirst) {
    const QStringList ids{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_EQ(playlistToAskAbout(QStringLiteral("b"), ids, QStringLiteral(" c ")), u"c");
    // An id that is not in the list is passed over: zz gives way to the active b, which is trimmed
    // first.
    EXPECT_EQ(playlistToAskAbout(QStringLiteral(" b"), ids, QStringLiteral("zz")), u"b");
    EXPECT_EQ(playlistToAskAbout(std::nullopt, ids, std::nullopt), u"a");
    EXPECT_EQ(playlistToAskAbout(QStringLiteral("a"), {}, QStringLiteral("a")), std::nullopt);
}

} // namespace
