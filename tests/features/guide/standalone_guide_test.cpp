/*
 * Checks the standalone guide page's bar label and its category picker. One test drives the page
 * state over a container whose category load fails and then succeeds. The others call the label
 * and picker functions directly, where the rows built from categories, current id and query feed
 * the focus rule. The last test sends the same categories through the picker model, so its scroll,
 * rows and focus must agree with those functions.
 */
#include "features/guide/StandaloneGuideState.h"

#include "core/i18n/LocaleController.h"
#include "state/CatalogueTestUtil.h"
#include "state/live/LiveCells.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::guide;
using namespace Qt::StringLiterals;
namespace state = tarvo::state;
using tarvo::test::waitUntil;

namespace {

QString text(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

std::vector<GuideCategory> sevenCategories() {
    return {{u"c0"_s, u"News"_s},  {u"c1"_s, u"Sport"_s},     {u"c2"_s, u"Kids"_s},       {u"c3"_s, u"Movies"_s},
            {u"c4"_s, u"Music"_s}, {u"c5"_s, u"Sports HD"_s}, {u"c6"_s, u"Documentary"_s}};
}

} // namespace

TEST(StandaloneGuide, BarSaysGuideUntilTheCategoriesLoadThenTheName) {
    test::CatalogueFixture f;
    f.setProfile(false);
    f.fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
    f.repo->live = {Category(u"c1"_s, u"News"_s), Category(u"c2"_s, u"Sport"_s)};
    // The failure is set before the page exists, so its first category load already fails.
    f.repo->failing.insert(u"live"_s);

    StandaloneGuideState page(&f.fx.container);
    page.setInitialCategory(u"c2"_s);
    // Waits for loading to end, not for data, because the failed load brings none.
    ASSERT_TRUE(waitUntil([&] { return !f.fx.container.read(state::liveCategoriesProvider).isLoading(); }));
    EXPECT_EQ(page.barLabel(), text("guide")) << "no categories yet";
    EXPECT_FALSE(page.hasCategories()) << "the picker does nothing meanwhile";

    f.repo->failing.clear();
    // Invalidates the provider holding all categories; the page must pick up the reload without
    // being rebuilt, and must still remember the initial c2.
    f.fx.container.invalidate(state::allLiveCategoriesProvider);
    ASSERT_TRUE(waitUntil([&] { return page.hasCategories(); }));
    EXPECT_EQ(page.barLabel(), u"Sport"_s);
    EXPECT_EQ(page.categoryId(), u"c2"_s);

    // The picker's all-channels row clears the group; a category names it.
    page.choose({}, {}, true);
    EXPECT_EQ(page.barLabel(), text("all"));
    EXPECT_EQ(page.categoryId(), QString());
    page.choose(u"c1"_s, u"News"_s, false);
    EXPECT_EQ(page.barLabel(), u"News"_s);
    EXPECT_EQ(page.categoryId(), u"c1"_s);
}

TEST(StandaloneGuide, BarLabelRules) {
    // No id means all channels, while an id without a name falls back to the guide title, so a
    // vanished category is not mistaken for the full list.
    EXPECT_EQ(guideBarLabel(std::nullopt, std::nullopt), text("all"));
    EXPECT_EQ(guideBarLabel(u"gone"_s, std::nullopt), text("guide"));
    EXPECT_EQ(guideBarLabel(u"c1"_s, u"News"_s), u"News"_s);
    // Several categories with one id: the last one names it.
    EXPECT_EQ(categoryNameOf({{u"c"_s, u"First"_s}, {u"c"_s, u"Last"_s}}, u"c"_s), u"Last"_s);
    EXPECT_EQ(categoryNameOf({{u"c"_s, u"First"_s}}, u"x"_s), std::nullopt);
}

TEST(GuideCategoryPicker, OpensScrolledToTheCurrentRow) {
    const auto categories = sevenCategories();
    struct Case {
        std::optional<QString> current;
        qreal scroll;
        int focus;
    };
    // The all-channels row sits at 0, so a category's row k is its index plus one. For c5, k is 6
    // and the scroll is (6 - 2) * 56 = 224, which leaves two rows above it; for c0 and c1 the
    // scroll stays at 0.
    const Case cases[] = {
        {u"c5"_s, 4 * 56.0, 6}, // index 5: k = 6
        {u"c1"_s, 0, 2},        // k = 2
        {u"c0"_s, 0, 1},        // k = 1
        {std::nullopt, 0, 0},   // the all-channels row
        {u"missing"_s, 0, -1},  // not in the list: nothing is current
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.current.value_or(u"none"_s).toStdString());
        EXPECT_EQ(pickerStartScroll(categories, k.current), k.scroll);
        EXPECT_EQ(pickerFocusRow(pickerRows(categories, k.current, {}), false), k.focus);
    }
}

TEST(GuideCategoryPicker, SearchKeepsMatchingCategoriesWithoutTheAllRow) {
    const auto categories = sevenCategories();
    auto names = [](const std::vector<PickerRow>& rows) {
        QStringList out;
        for (const PickerRow& r : rows) out << (r.all ? u"*"_s : r.name);
        return out;
    };
    // The query is trimmed and its case ignored, and a match may be just part of the name.
    EXPECT_EQ(names(pickerRows(categories, u"c3"_s, u"  SPORT "_s)), (QStringList{u"Sport"_s, u"Sports HD"_s}));
    EXPECT_EQ(pickerFocusRow(pickerRows(categories, u"c3"_s, u"sport"_s), true), 0) << "the first result";
    EXPECT_TRUE(pickerRows(categories, std::nullopt, u"zzz"_s).empty());
    // An empty result has no row to focus, so the search rule gives -1 instead of 0.
    EXPECT_EQ(pickerFocusRow({}, true), -1);
    const auto all = pickerRows(categories, std::nullopt, u"   "_s);
    ASSERT_EQ(all.size(), categories.size() + 1);
    EXPECT_TRUE(all.front().all && all.front().selected) << "cleared: the all-channels row is back and current";

    // The model follows its inputs.
    GuideCategoryPickerModel model;
    QVariantList list;
    for (const auto& c : categories) list.append(QVariantMap{{u"id"_s, c.id}, {u"name"_s, c.name}});
    model.setCategories(list);
    model.setCurrentId(u"c5"_s);
    EXPECT_EQ(model.rows()->rowCount(), 8);
    EXPECT_EQ(model.startScroll(), 224);
    // Only Music contains "mu", so the eight rows shrink to one and focus moves from c5's row to
    // row 0.
    model.setQuery(u"mu"_s);
    EXPECT_EQ(model.rows()->rowCount(), 1);
    EXPECT_TRUE(model.searching());
    EXPECT_EQ(model.focusRow(), 0);
}
