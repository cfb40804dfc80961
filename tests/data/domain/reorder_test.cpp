// The reorder moves: hidden items keep their places while the shown ones move, positions count
// shown items only, a move that changes nothing hands back the very list it was given, and a
// stored list is arranged by a held key order with newcomers at the end.
#include "data/domain/Reorder.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

bool shownItem(const QString& item) { return !item.startsWith(u'h'); }

} // namespace

TEST(Reorder, MovesAmongShownItemsAndHiddenOnesStayPut) {
    const struct {
        QStringList items;
        qsizetype from, to;
        QStringList expected; // empty: no move, the input itself comes back
    } cases[] = {
        {{u"A"_s, u"h1"_s, u"B"_s, u"h2"_s, u"C"_s}, 0, 2, {u"B"_s, u"h1"_s, u"C"_s, u"h2"_s, u"A"_s}},
        {{u"A"_s, u"h1"_s, u"B"_s, u"h2"_s, u"C"_s}, 2, 0, {u"C"_s, u"h1"_s, u"A"_s, u"h2"_s, u"B"_s}},
        {{u"A"_s, u"h1"_s, u"B"_s, u"h2"_s, u"C"_s}, 1, 2, {u"A"_s, u"h1"_s, u"C"_s, u"h2"_s, u"B"_s}},
        {{u"h1"_s, u"A"_s, u"B"_s}, 0, 1, {u"h1"_s, u"B"_s, u"A"_s}}, // position 0 is A, not h1
        {{}, 0, 0, {}},
        {{u"A"_s}, 0, 0, {}},
        {{u"A"_s, u"h1"_s, u"B"_s}, 1, 1, {}},
        {{u"A"_s, u"h1"_s, u"B"_s}, -1, 0, {}},
        {{u"A"_s, u"h1"_s, u"B"_s}, 0, 2, {}}, // two shown items: 2 is past the end
        {{u"h1"_s, u"h2"_s}, 0, 1, {}},
    };
    for (const auto& c : cases) {
        const QList<QString> input = c.items;
        const QList<QString> out = moveWithinVisible(input, shownItem, c.from, c.to);
        const std::string what = (c.items.join(u',') + u" %1→%2"_s.arg(c.from).arg(c.to)).toStdString();
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(sameList(out, input)) << what << ": a no-op must hand back the input itself";
        } else {
            EXPECT_EQ(out, c.expected) << what;
            EXPECT_FALSE(sameList(out, input)) << what;
            EXPECT_EQ(input, c.items) << what << ": the input is left as it was";
        }
    }
}

TEST(Reorder, MoveByStepsOnePlaceAndStopsAtEitherEnd) {
    const QList<QString> abc{u"a"_s, u"b"_s, u"c"_s};
    EXPECT_EQ(moveBy(abc, 1, -1), (QList<QString>{u"b"_s, u"a"_s, u"c"_s}));
    EXPECT_EQ(moveBy(abc, 1, +1), (QList<QString>{u"a"_s, u"c"_s, u"b"_s}));
    EXPECT_TRUE(sameList(moveBy(abc, 0, -1), abc));
    EXPECT_TRUE(sameList(moveBy(abc, 2, +1), abc));
    EXPECT_TRUE(sameList(moveBy(abc, 1, 0), abc));
    // A list with the same items is not the same list.
    QList<QString> copy = abc;
    copy.detach();
    EXPECT_FALSE(sameList(copy, abc));
}

TEST(Reorder, ArrangeByKeysFollowsTheFirstPlaceOfEachKeyThenTheNewcomers) {
    const auto self = [](const QString& s) { return s; };
    const QList<QString> stored{u"x"_s, u"y"_s, u"z"_s, u"w"_s};
    EXPECT_EQ(arrangeByKeys(stored, {u"z"_s, u"q"_s, u"x"_s, u"z"_s}, self),
              (QList<QString>{u"z"_s, u"x"_s, u"y"_s, u"w"_s}));
    const QList<QString> kept = arrangeByKeys(stored, {}, self);
    EXPECT_EQ(kept, stored);
    EXPECT_FALSE(sameList(kept, stored)); // always a list of its own
    // Items that left since the order was taken drop out; keys are read through the key function.
    const QList<QString> pairs{u"p|2"_s, u"p|1"_s};
    EXPECT_EQ(arrangeByKeys(pairs, {u"1"_s, u"9"_s, u"2"_s}, [](const QString& s) { return s.section(u'|', 1); }),
              (QList<QString>{u"p|1"_s, u"p|2"_s}));
}
