// The activity a page publishes while it is shown: set when the page is built, its change while
// it is still the current one followed, and the one before it back when the page goes, unless a
// page opened over it has published its own.
#include "state/StateTestUtil.h"
#include "state/shell/ShellCells.h"
#include "widgets/shell/ActivityScope.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {
std::unique_ptr<ui::ActivityScope> scopeOf(state::Container& c, const QString& label) {
    auto scope = std::make_unique<ui::ActivityScope>(&c, nullptr);
    scope->setLabel(label);
    scope->componentComplete();
    return scope;
}
std::optional<QString> current(state::Container& c) { return c.read(state::currentActivityProvider); }
} // namespace

TEST(ActivityScope, PublishesWhileShownAndGivesTheEarlierOneBack) {
    test::StateFixture f;
    f.container.set(state::currentActivityProvider, std::optional<QString>(u"Movies"_s));
    auto page = scopeOf(f.container, u"🎬 Alien"_s);
    EXPECT_EQ(current(f.container), u"🎬 Alien"_s);
    page->setLabel(u"🎬 Aliens"_s);
    EXPECT_EQ(current(f.container), u"🎬 Aliens"_s);
    page.reset();
    EXPECT_EQ(current(f.container), u"Movies"_s);
}

TEST(ActivityScope, APageOverItKeepsItsOwnActivity) {
    test::StateFixture f;
    auto below = scopeOf(f.container, u"🎬 Alien"_s);
    auto above = scopeOf(f.container, u"📺 Lost"_s);
    below.reset();
    EXPECT_EQ(current(f.container), u"📺 Lost"_s);
}
