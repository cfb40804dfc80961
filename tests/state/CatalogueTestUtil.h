#pragma once

// A container over a fake catalogue source, a settable current profile and an in-memory
// database, for the cells that shape the active playlist's lists.

#include "core/DesktopExit.h"
#include "fakes/FakeContentRepository.h"
#include "state/StateTestUtil.h"
#include "state/adult/AdultCells.h"
#include "support/Async.h"

#include <gtest/gtest.h>

namespace tarvo::test {

using ProfileValue = state::AsyncValue<std::optional<db::Profile>>;

inline const state::StateProvider<ProfileValue> testProfile{"testProfile",
                                                            [](state::Ref&) { return ProfileValue::loading(); }};

inline db::Profile profileRow(bool kid) {
    db::Profile p;
    p.id = kid ? QStringLiteral("kid") : QStringLiteral("grown");
    p.isKid = kid;
    p.adultContentVisible = true; // the stored column must not unlock anything
    return p;
}

struct CatalogueFixture {
    StateFixture fx;
    std::shared_ptr<FakeContentRepository> repo = std::make_shared<FakeContentRepository>();

    CatalogueFixture() {
        DesktopExit::reset();
        auto& c = fx.container;
        c.overrideWith(state::currentProfileProvider, [](state::Ref& ref) { return ref.watch(testProfile); });
        c.overrideWith(state::contentRepoForActivePlaylistProvider,
                       [this](std::shared_ptr<state::Ref>) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                           std::shared_ptr<ContentRepository> out = repo;
                           co_return out;
                       });
    }
    ~CatalogueFixture() { DesktopExit::reset(); }

    void setProfile(bool kid) { fx.container.set(testProfile, ProfileValue::ofData(profileRow(kid))); }

    // The settled value of a future cell (fails the test while it loads or on error).
    template <typename P, typename... Key>
    auto settled(const P& provider, const Key&... key) {
        auto& c = fx.container;
        EXPECT_TRUE(waitUntil([&] { return !c.read(provider, key...).isLoading(); }));
        const auto& state = c.read(provider, key...);
        EXPECT_FALSE(state.hasError()) << state.error.toStdString();
        using T = std::decay_t<decltype(*state.data)>;
        return state.value() ? *state.value() : T{};
    }
};

} // namespace tarvo::test
