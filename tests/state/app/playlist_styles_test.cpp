/*
 * Checks how a playlist's colour and icon are derived, stored and announced. The first test reads
 * the cells through a container while it rewrites the preferences below them, so each stored value
 * must show at the next read. The map readers and the setters are called directly on an in-memory
 * store. Both hooks are global, and HookCounts occupies them for the length of one test to tell
 * local changes from remote ones.
 */
#include "state/app/PlaylistStyles.h"

#include "state/StateTestUtil.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonValue>

using namespace tarvo;
using namespace tarvo::state;
using tarvo::test::playlistRow;
using tarvo::test::StateFixture;

namespace {

// Counts the calls of both hooks for one test and unsets them afterwards.
struct HookCounts {
    int changed{0};
    int remote{0};
    // The hooks capture this, so the counter must stay in place while they are set; the destructor
    // empties them before the counts go away.
    HookCounts() {
        onPlaylistStyleChanged = [this] { ++changed; };
        onRemotePlaylistStyleApplied = [this] { ++remote; };
    }
    ~HookCounts() {
        onPlaylistStyleChanged = nullptr;
        onRemotePlaylistStyleApplied = nullptr;
    }
};

} // namespace

TEST(PlaylistStyles, DerivedColourFollowsTheHostAndRankAndAChoiceWins) {
    StateFixture f;
    // Case, scheme and port do not count, so b-2 and a-1 share the host panel.example. The rank
    // within a host goes by id and not by list order: a-1 gets the base colour, b-2 the one five
    // further on. With a base of 9 that is 14 % 12, so 2.
    f.setPlaylists({playlistRow(QStringLiteral("b-2"), true, QStringLiteral("http://Panel.example:8080")),
                    playlistRow(QStringLiteral("a-1"), false, QStringLiteral("panel.example")),
                    playlistRow(QStringLiteral("solo"))});
    auto colourOf = [&](const char* id) {
        return f.container.read(playlistColourIndexProvider, QString::fromLatin1(id));
    };
    const int base = static_cast<int>(fnv31(QStringLiteral("panel.example")) % 12);
    EXPECT_EQ(colourOf("a-1"), base);
    EXPECT_EQ(colourOf("b-2"), (base + 5) % 12);
    EXPECT_EQ(colourOf(" a-1 "), base) << "the id is trimmed";
    // This row was made without an address argument, and its colour comes from its id instead of a
    // host.
    EXPECT_EQ(colourOf("solo"), static_cast<int>(fnv31(QStringLiteral("solo")) % 12));
    EXPECT_EQ(colourOf("gone"), 0);

    struct ColourCase {
        QJsonValue stored;
        int shown;
        const char* why;
    };
    const int derived = static_cast<int>(fnv31(QStringLiteral("solo")) % 12);
    // A whole number from 0 up is a choice and wraps at 12; the other values fall back to the
    // derived colour.
    const ColourCase colours[] = {{14, 2, "modulo 12"},
                                  {7, 7, "a choice wins"},
                                  {-3, derived, "negative is no choice"},
                                  {2.5, derived, "not a whole number"},
                                  {QStringLiteral("3"), derived, "not a number"},
                                  {QJsonValue(), derived, "removed"}};
    for (const auto& c : colours) {
        f.prefs->setValue(playlistColourPrefKey(QStringLiteral("solo")), c.stored);
        EXPECT_EQ(colourOf("solo"), c.shown) << c.why;
    }

    struct IconCase {
        QJsonValue stored;
        std::optional<int> icon;
    };
    // 0 and 126 are the ends of the accepted range. Unlike a colour, an icon beyond it is dropped
    // and not wrapped.
    const IconCase icons[] = {
        {QJsonValue(), std::nullopt}, {0, 0}, {126, 126}, {127, std::nullopt}, {-1, std::nullopt}};
    for (const auto& ic : icons) {
        f.prefs->setValue(playlistIconPrefKey(QStringLiteral("solo")), ic.stored);
        EXPECT_EQ(f.container.read(playlistIconProvider, QStringLiteral("solo")), ic.icon) << ic.stored.toInt();
    }
}

TEST(PlaylistStyles, OneValueOfAnotherTypeEmptiesTheWholeMap) {
    auto prefs = Preferences::inMemory();
    prefs->setValue(playlistColourPrefKey(QStringLiteral("a")), 3);
    // A negative number is left out on its own, whereas the boolean stored further down empties
    // the whole colour map. Icons are read separately and keep their entry.
    prefs->setValue(playlistColourPrefKey(QStringLiteral("b")), -1);
    prefs->setValue(playlistIconPrefKey(QStringLiteral("a")), 9);
    prefs->setValue(QStringLiteral("other_key"), QStringLiteral("x"));
    EXPECT_EQ(allPlaylistColours(prefs.get()), (QHash<QString, int>{{QStringLiteral("a"), 3}}));
    EXPECT_EQ(allPlaylistIcons(prefs.get()), (QHash<QString, int>{{QStringLiteral("a"), 9}}));
    prefs->setValue(playlistColourPrefKey(QStringLiteral("c")), true);
    EXPECT_TRUE(allPlaylistColours(prefs.get()).isEmpty());
    EXPECT_EQ(allPlaylistIcons(prefs.get()).size(), 1);
    EXPECT_TRUE(allPlaylistColours(nullptr).isEmpty());
}

TEST(PlaylistStyles, SettersStoreRemoveAndCallTheirHook) {
    HookCounts hooks;
    auto prefs = Preferences::inMemory();
    const QString colourKey = playlistColourPrefKey(QStringLiteral("p"));
    const QString iconKey = playlistIconPrefKey(QStringLiteral("p"));

    // A blank id writes nothing and tells nobody.
    setPlaylistColour(prefs.get(), QStringLiteral("  "), 3);
    setPlaylistIcon(prefs.get(), QString(), 3);
    applyRemotePlaylistStyle(prefs.get(), QStringLiteral(" "), 1, 1);
    EXPECT_EQ(prefs->writeRequests(), 0);
    EXPECT_EQ(hooks.changed + hooks.remote, 0);

    setPlaylistColour(prefs.get(), QStringLiteral(" p "), 4);
    setPlaylistIcon(prefs.get(), QStringLiteral("p"), 10);
    EXPECT_EQ(prefs->value(colourKey), QJsonValue(4));
    EXPECT_EQ(prefs->value(iconKey), QJsonValue(10));
    EXPECT_EQ(hooks.changed, 2);
    // A removal is a change too, so it brings the count to 3.
    setPlaylistIcon(prefs.get(), QStringLiteral("p"), -1);
    EXPECT_FALSE(prefs->contains(iconKey)) << "a negative icon removes it";

    // A remote style is stored without being published back.
    applyRemotePlaylistStyle(prefs.get(), QStringLiteral("p"), std::nullopt, 5);
    EXPECT_FALSE(prefs->contains(colourKey));
    EXPECT_EQ(prefs->value(iconKey), QJsonValue(5));
    EXPECT_EQ(hooks.changed, 3);
    EXPECT_EQ(hooks.remote, 1);

    setPlaylistColour(prefs.get(), QStringLiteral("p"), 1);
    // Takes the icon along with the colour and calls the hook twice: the setter above made it 4,
    // and this call makes it 6.
    forgetPlaylistColour(prefs.get(), QStringLiteral("p"));
    EXPECT_FALSE(prefs->contains(colourKey));
    EXPECT_FALSE(prefs->contains(iconKey));
    EXPECT_EQ(hooks.changed, 6);

    // Without a store the hooks still run.
    setPlaylistColour(nullptr, QStringLiteral("p"), 1);
    EXPECT_EQ(hooks.changed, 7);
}
