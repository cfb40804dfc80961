/*
 * Looks up the other copies of a title in its playlist and lets the user pick one from a sheet.
 * Both available and open go through versionsOf, so they search by the same arguments; choose
 * skips the search and shows a list it is given. One sheet presenter, built for a TV or not,
 * serves open and choose.
 */
#include "app/startup/OtherVersionsWiring.h"

#include "core/DeviceFacts.h"
#include "core/utils/Detached.h"
#include "state/cells/SettledValue.h"
#include "state/vod/OtherVersionsCells.h"
#include "state/vod/ViewAllSeams.h"

#include <variant>

using namespace Qt::StringLiterals;

namespace tarvo::app {

AppOtherVersions::AppOtherVersions(state::Container& container)
    : m_container(container),
      m_sheet(std::make_shared<features::versions::OtherVersionsSheetPresenter>(DeviceTier::isTv())) {}

QCoro::Task<QList<TitleVersion>> AppOtherVersions::versionsOf(state::OtherVersionsQuery query) {
    // Without a playlist there is nothing to look in.
    if (!query.playlistId || query.playlistId->isEmpty()) co_return QList<TitleVersion>{};
    state::OtherVersionsArgs args{query.titleId, *query.playlistId, query.isSeries, query.name, query.year};
    auto looking = state::settledValue(m_container, state::otherVersionsProvider, std::move(args));
    const std::optional<QList<TitleVersion>> versions = co_await std::move(looking);
    // A lookup that settles without a value counts as no copies, so available answers false.
    co_return versions.value_or(QList<TitleVersion>{});
}

QCoro::Task<bool> AppOtherVersions::available(state::OtherVersionsQuery query) {
    auto looking = versionsOf(std::move(query));
    const QList<TitleVersion> versions = co_await std::move(looking);
    co_return !versions.isEmpty();
}

QCoro::Task<> AppOtherVersions::open(state::OtherVersionsQuery query) {
    auto looking = versionsOf(std::move(query));
    QList<TitleVersion> versions = co_await std::move(looking);
    // The hook keeps this plain pointer, so the container has to outlive the sheet's action.
    state::Container* container = &m_container;
    features::versions::OtherVersionsActionHooks hooks;
    // The chosen copy's page opens over the current one, which Back returns to.
    hooks.openVersion = [container](const TitleVersion& chosen) {
        // The item holds either a film or a series, and each has its own page opener. The opening
        // runs detached, so the hook returns without waiting for the page.
        if (const auto* film = std::get_if<Movie>(&chosen.item)) {
            runDetached(container->read(state::openMovieDetailProvider)(*film), u"other version page"_s);
        } else if (const auto* series = std::get_if<Series>(&chosen.item)) {
            runDetached(container->read(state::openSeriesDetailProvider)(*series), u"other version page"_s);
        }
    };
    auto acting = features::versions::runOtherVersionsAction(m_sheet, std::move(versions), std::move(hooks));
    co_await std::move(acting);
}

QCoro::Task<std::optional<TitleVersion>> AppOtherVersions::choose(QList<TitleVersion> versions) {
    // Nothing to choose from gives the same answer as no choice, without showing a sheet.
    if (versions.isEmpty()) co_return std::nullopt;
    auto showing = m_sheet->showOtherVersionsSheet(std::move(versions));
    std::optional<TitleVersion> chosen = co_await std::move(showing);
    co_return chosen;
}

} // namespace tarvo::app
