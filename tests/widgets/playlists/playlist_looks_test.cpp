#include "widgets/icons/IconFont.h"
#include "widgets/playlists/PlaylistLooks.h"

#include "state/StateTestUtil.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonValue>

using tarvo::test::playlistRow;
using tarvo::test::StateFixture;
using namespace tarvo::ui;

TEST(PlaylistLooks, TwelveColoursAndEveryIconNameIsInTheFont) {
    EXPECT_EQ(playlistColour(0), QColor(0xE5, 0x39, 0x35));
    EXPECT_EQ(playlistColour(11), QColor(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(playlistColour(12), playlistColour(0));
    ASSERT_EQ(playlistIcons().size(), 127);
    EXPECT_EQ(playlistIcons().at(0), QStringLiteral("looks_one"));
    EXPECT_EQ(playlistIcons().at(118), QStringLiteral("category"));
    for (const auto& name : playlistIcons()) EXPECT_TRUE(IconFont::instance().has(name)) << name.toStdString();
}

TEST(PlaylistLooks, DerivedColourFollowsTheHostAndRankAndAChoiceWins) {
    StateFixture f;
    const auto a = playlistRow(QStringLiteral("b-2"), true, QStringLiteral("http://Panel.example:8080"));
    const auto b = playlistRow(QStringLiteral("a-1"), false, QStringLiteral("panel.example"));
    const auto c = playlistRow(QStringLiteral("solo"));
    const std::vector<tarvo::db::Playlist> list{a, b, c};
    EXPECT_EQ(playlistProviderHost(a), QStringLiteral("panel.example"));
    EXPECT_EQ(playlistProviderHost(b), QStringLiteral("panel.example"));
    EXPECT_EQ(playlistProviderHost(c), QString());
    const int base = static_cast<int>(fnv31(QStringLiteral("panel.example")) % 12);
    // Same provider: ids in code-unit order, five colour steps apart.
    EXPECT_EQ(playlistColourIndex(QStringLiteral("a-1"), list, *f.prefs), base);
    EXPECT_EQ(playlistColourIndex(QStringLiteral("b-2"), list, *f.prefs), (base + 5) % 12);
    EXPECT_EQ(playlistColourIndex(QStringLiteral("solo"), list, *f.prefs),
              static_cast<int>(fnv31(QStringLiteral("solo")) % 12));
    EXPECT_EQ(playlistColourIndex(QStringLiteral("gone"), list, *f.prefs), 0);
    // The masked hash keeps 31 bits at every step.
    EXPECT_EQ(fnv31(QString()), 0x811C9DC5u);
    EXPECT_LT(fnv31(QStringLiteral("panel.example")), 0x80000000u);

    f.prefs->setValue(playlistColourKey(QStringLiteral("solo")), 14);
    EXPECT_EQ(playlistColourIndex(QStringLiteral("solo"), list, *f.prefs), 2);
    f.prefs->setValue(playlistColourKey(QStringLiteral("a-1")), QStringLiteral("3")); // not a number: ignored
    EXPECT_EQ(playlistColourIndex(QStringLiteral("a-1"), list, *f.prefs), base);

    struct IconCase {
        QJsonValue stored;
        std::optional<QString> icon;
    };
    const IconCase icons[] = {{QJsonValue(), std::nullopt},
                              {0, QStringLiteral("looks_one")},
                              {126, playlistIcons().at(126)},
                              {127, std::nullopt},
                              {-1, std::nullopt}};
    for (const auto& ic : icons) {
        f.prefs->setValue(playlistIconKey(QStringLiteral("solo")), ic.stored);
        EXPECT_EQ(playlistIconName(QStringLiteral("solo"), *f.prefs), ic.icon) << ic.stored.toInt();
    }
}
