#pragma once

// The detail pages' other-versions action over the playlist's search index: whether the title has
// other copies, and their sheet, whose chosen copy opens its own detail page.

#include "features/versions/OtherVersionsPresenter.h"
#include "state/vod/DetailSeams.h"

#include <memory>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

class AppOtherVersions final : public state::OtherVersionsSeam {
public:
    explicit AppOtherVersions(state::Container& container);

    QCoro::Task<bool> available(state::OtherVersionsQuery query) override;
    QCoro::Task<> open(state::OtherVersionsQuery query) override;
    QCoro::Task<std::optional<TitleVersion>> choose(QList<TitleVersion> versions) override;

private:
    QCoro::Task<QList<TitleVersion>> versionsOf(state::OtherVersionsQuery query);

    state::Container& m_container;
    std::shared_ptr<features::versions::OtherVersionsSheetPresenter> m_sheet;
};

} // namespace tarvo::app
