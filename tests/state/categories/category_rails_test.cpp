/*
 * Checks how pinned categories and user-defined category orders are encoded, stored in preferences
 * and applied to a category list. Each storage test makes its own in-memory Preferences, builds a
 * notifier on it, then compares the notifier's state with the stored JSON text. The count of write
 * requests shows whether a call that changes nothing leaves storage alone. Selection ids and list
 * ordering are tested as plain functions, without preferences.
 */
#include "state/categories/CategoryRails.h"

#include "data/database/SyncSignal.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;

// The split happens at the first colon after the "pin:" prefix, so a category id may itself
// contain colons: "a:b:c" comes back whole. With no second colon, as in "pin:p1", the id still
// counts as pinned but both parts are empty.
TEST(CategoryRails, PinSelectionIdsSplitBackIntoPlaylistAndCategory) {
    struct Case {
        QString sel;
        bool pinned;
        QString playlist;
        QString category;
    };
    const Case cases[] = {
        {pinSelId("p1", "42"), true, "p1", "42"},
        {pinSelId("p1", "a:b:c"), true, "p1", "a:b:c"},
        {"pin:p1", true, "", ""},
        {"pin:p1:", true, "p1", ""},
        {"42", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isPinnedSel(c.sel), c.pinned) << c.sel.toStdString();
        EXPECT_EQ(pinPlaylistOf(c.sel), c.playlist) << c.sel.toStdString();
        EXPECT_EQ(pinCategoryOf(c.sel), c.category) << c.sel.toStdString();
    }
}

TEST(CategoryRails, StoredPinsSkipBrokenElementsAndUnpinStoresAndMarks) {
    // The dirty flag is reached through static calls and so outlives a single test; without this
    // reset, the check that it is still false could fail because of an earlier test.
    SyncSignal::resetForTests();
    auto prefs = Preferences::inMemory();
    // Stored before the notifier exists, because its state is checked straight after construction.
    // The element without a pid and the bare 5 are skipped, the numeric id 7 becomes "7", and a
    // missing name becomes empty.
    prefs->setValue(
        kPinnedLiveCategoriesKey,
        QStringLiteral(R"([{"id":"1","name":"x"},{"pid":"p1","id":7,"name":"Sport"},5,{"pid":"p2","id":"a:b"}])"));
    PinnedCategoriesNotifier pins(*prefs);
    ASSERT_EQ(pins.state().size(), 2u);
    EXPECT_EQ(pins.state()[0], (PinnedCategory{"p1", "7", "Sport"}));
    EXPECT_EQ(pins.state()[1], (PinnedCategory{"p2", "a:b", ""}));
    EXPECT_EQ(PinnedCategoriesNotifier::liveInstance(), &pins);
    EXPECT_TRUE(PinnedCategoriesNotifier::decode("{not json").empty());
    EXPECT_TRUE(PinnedCategoriesNotifier::decode(R"({"pid":"p"})").empty());

    const int writes = prefs->writeRequests();
    pins.unpin("p1", "absent");
    EXPECT_EQ(prefs->writeRequests(), writes);
    EXPECT_FALSE(SyncSignal::dirty());

    pins.unpin("p1", "7");
    EXPECT_EQ(prefs->stringValue(kPinnedLiveCategoriesKey), R"([{"pid":"p2","id":"a:b","name":""}])");
    EXPECT_TRUE(SyncSignal::dirty());
    // Removing the last pin deletes the key rather than storing an empty array.
    pins.unpin("p2", "a:b");
    EXPECT_FALSE(prefs->contains(kPinnedLiveCategoriesKey));
}

TEST(CategoryRails, ReceivedPinsAreStoredOnceAndReachTheLiveNotifier) {
    auto prefs = Preferences::inMemory();
    PinnedCategoriesNotifier pins(*prefs);
    // The quotes inside the name check that it survives encoding to JSON and back.
    const std::vector<PinnedCategory> remote{{"p1", "9", "News \"24\""}};
    EXPECT_TRUE(applyRemotePinnedCategories(*prefs, remote));
    EXPECT_EQ(pins.state(), remote);
    EXPECT_EQ(PinnedCategoriesNotifier::decode(prefs->stringValue(kPinnedLiveCategoriesKey)), remote);

    const int writes = prefs->writeRequests();
    // An identical list returns false and causes no write.
    EXPECT_FALSE(applyRemotePinnedCategories(*prefs, remote));
    EXPECT_EQ(prefs->writeRequests(), writes);

    EXPECT_TRUE(applyRemotePinnedCategories(*prefs, {}));
    EXPECT_FALSE(prefs->contains(kPinnedLiveCategoriesKey));
    EXPECT_TRUE(pins.state().empty());
}

TEST(CategoryRails, MovingSwapsWithTheNeighbourAndStoresTheShownList) {
    auto prefs = Preferences::inMemory();
    prefs->setValue("category_order_movie", QStringLiteral(R"(["m2","m1"])"));
    prefs->setValue("category_order_series", QStringLiteral("garbage"));
    CategoryOrderNotifier order(*prefs);
    EXPECT_EQ(order.orderOf(CatOrderKind::Movie), (QStringList{"m2", "m1"}));
    EXPECT_TRUE(order.orderOf(CatOrderKind::Series).isEmpty());

    const QStringList shown{"a", "b", "c"};
    const int writes = prefs->writeRequests();
    // Moving the first id up, the last one down, or an unknown id changes nothing.
    order.moveUp(CatOrderKind::Live, shown, "a");
    order.moveDown(CatOrderKind::Live, shown, "c");
    order.moveUp(CatOrderKind::Live, shown, "zz");
    EXPECT_EQ(prefs->writeRequests(), writes);

    order.moveDown(CatOrderKind::Live, shown, "a");
    EXPECT_EQ(order.orderOf(CatOrderKind::Live), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(prefs->stringValue("category_order_live"), R"(["b","a","c"])");
    order.moveUp(CatOrderKind::Live, {"b", "a"}, "a"); // ids no longer shown drop out
    EXPECT_EQ(prefs->stringValue("category_order_live"), R"(["a","b"])");
}

TEST(CategoryRails, ApplyingAPartialOrderPutsNamedCategoriesFirst) {
    std::vector<Category> cats;
    for (const char* id : {"a", "b", "c", "d", "e"}) cats.emplace_back(id, QStringLiteral("Cat ") + id);
    const auto ids = [](const std::vector<Category>& v) {
        QStringList out;
        for (const auto& c : v) out << c.categoryId();
        return out;
    };
    EXPECT_EQ(ids(applyCategoryOrder({"d", "b"}, cats)), (QStringList{"d", "b", "a", "c", "e"}));
    // The second "b" overrides the first, leaving d before b; unnamed categories follow in their
    // original order.
    EXPECT_EQ(ids(applyCategoryOrder({"b", "d", "b"}, cats)),
              (QStringList{"d", "b", "a", "c", "e"})); // last position wins
    EXPECT_EQ(ids(applyCategoryOrder({}, cats)), ids(cats));
}
