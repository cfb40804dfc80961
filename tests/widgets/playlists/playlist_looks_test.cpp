/*
 * Pins the playlist colour and icon tables by size and sampled entries, and fixes the edge inputs:
 * colour 12 wraps to colour 0, while an icon index past the end or absent gives an empty name.
 */
#include "widgets/icons/IconFont.h"
#include "widgets/playlists/PlaylistLooks.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tarvo::ui;

TEST(PlaylistLooks, TwelveColoursAndEveryIconNameIsInTheFont) {
    EXPECT_EQ(playlistColour(0), QColor(0xE5, 0x39, 0x35));
    EXPECT_EQ(playlistColour(11), QColor(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(playlistColour(12), playlistColour(0));
    // Fatal on purpose: the at() calls below need a list this long.
    ASSERT_EQ(playlistIcons().size(), 127);
    EXPECT_EQ(playlistIcons().at(0), QStringLiteral("looks_one"));
    EXPECT_EQ(playlistIcons().at(118), QStringLiteral("category"));
    EXPECT_EQ(playlistIconName(2), QStringLiteral("looks_3"));
    EXPECT_EQ(playlistIconName(127), QString());
    EXPECT_EQ(playlistIconName(std::nullopt), QString());
    for (const auto& name : playlistIcons()) EXPECT_TRUE(IconFont::instance().has(name)) << name.toStdString();
}
