#include "data/domain/PlaylistColour.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

db::Playlist playlistRow(QString id, bool active = false, QString server = {}) {
    db::Playlist p;
    p.id = std::move(id);
    p.isActive = active;
    if (!server.isEmpty()) p.serverUrl = server;
    return p;
}

} // namespace

TEST(PlaylistColour, HashMatchesThePublishedFnv1aVectorsWithTheTopBitCleared) {
    // Published FNV-1a 32-bit values: "a" 0xE40C292C, "foobar" 0xBF9CF968. Keeping 31 bits after
    // every step gives the same low 31 bits, so these are the expected results.
    EXPECT_EQ(fnv31(QStringLiteral("a")), 0x640C292Cu);
    EXPECT_EQ(fnv31(QStringLiteral("foobar")), 0x3F9CF968u);
    // One UTF-16 code unit per step, not one byte of UTF-8.
    EXPECT_EQ(fnv31(QString(QChar(0x20AC))), ((0x811C9DC5u ^ 0x20ACu) * 16777619u) & 0x7FFFFFFFu);
}

TEST(PlaylistColour, ProviderHostOfEachAddressForm) {
    struct Case {
        std::optional<QString> server;
        std::optional<QString> m3u;
        QString host;
    };
    const Case cases[] = {
        {QStringLiteral("  Panel.EXAMPLE:8080 "), std::nullopt, QStringLiteral("panel.example")},
        {QStringLiteral("https://Tv.Example/get.php?x=1"), std::nullopt, QStringLiteral("tv.example")},
        {QStringLiteral("   "), QStringLiteral("http://Lists.Example/a.m3u"), QStringLiteral("lists.example")},
        {std::nullopt, std::nullopt, QString()},
        // No host to be found: the whole trimmed address, lower-cased.
        {QStringLiteral(" HTTP://:80/X "), std::nullopt, QStringLiteral("http://:80/x")},
    };
    for (const auto& c : cases) {
        db::Playlist p = playlistRow(QStringLiteral("p"));
        p.serverUrl = c.server;
        p.m3uUrl = c.m3u;
        EXPECT_EQ(playlistProviderHost(p), c.host) << c.server.value_or(QStringLiteral("-")).toStdString();
    }
}

TEST(PlaylistColour, PlaylistsOfOneHostAreFiveColoursApartInIdOrder) {
    // fnv31("tv.provider.test") is 1316337696, a multiple of 12.
    const QString server = QStringLiteral("http://tv.provider.test:8080");
    // Listed out of id order, one with the host in upper case and no scheme.
    const std::vector<db::Playlist> rows{playlistRow(QStringLiteral("c"), false, server),
                                         playlistRow(QStringLiteral("a"), false, QStringLiteral("TV.Provider.test")),
                                         playlistRow(QStringLiteral("b"), false, server),
                                         playlistRow(QStringLiteral("solo")),
                                         playlistRow(QStringLiteral("other"), false, QStringLiteral("other.example"))};
    EXPECT_EQ(fnv31(QStringLiteral("tv.provider.test")), 1316337696u);
    EXPECT_EQ(derivedPlaylistColour(QStringLiteral("a"), rows), 0);
    EXPECT_EQ(derivedPlaylistColour(QStringLiteral("b"), rows), 5);
    EXPECT_EQ(derivedPlaylistColour(QStringLiteral("c"), rows), 10);
    EXPECT_EQ(derivedPlaylistColour(QStringLiteral("other"), rows),
              static_cast<int>(fnv31(QStringLiteral("other.example")) % 12));
    // Neither address: the id's hash.
    EXPECT_EQ(derivedPlaylistColour(QStringLiteral("solo"), rows),
              static_cast<int>(fnv31(QStringLiteral("solo")) % 12));
    EXPECT_EQ(derivedPlaylistColour(QStringLiteral("gone"), rows), 0);
}
