/*
 * Turns catalogue titles, each either a film or a series, into the maps a rail draws, and opens a
 * chosen title through the matching provider. Opening is put off by a zero timer, so the caller
 * can finish closing its own page first.
 */
#include "features/detail/DetailRail.h"

#include "core/utils/Detached.h"
#include "data/domain/TitleMatch.h"
#include "state/cells/Cell.h"
#include "state/vod/ViewAllSeams.h"

#include <QCoreApplication>
#include <QTimer>

#include <type_traits>

using namespace Qt::StringLiterals;

namespace tarvo::features::detail {

QVariantList moreLikeRows(const QList<state::CatalogueTitle>& titles) {
    QVariantList out;
    for (const state::CatalogueTitle& title : titles) {
        if (out.size() == 24) break;
        std::visit(
            [&out](const auto& t) {
                using T = std::decay_t<decltype(t)>;
                // Settled at compile time for each alternative, so `cover()` is compiled only for
                // a series and `poster()` only for the other type.
                constexpr bool series = std::is_same_v<T, Series>;
                std::optional<QString> poster;
                if constexpr (series) poster = t.cover();
                else poster = t.poster();
                // Missing values become empty strings, and a rating of zero or less does too; 7.46
                // is shown as "7.5".
                out.append(QVariantMap{
                    {u"title"_s, displayTitle(t.name())},
                    {u"poster"_s, poster.value_or(QString())},
                    {u"subtitle"_s, t.year().value_or(QString())},
                    {u"rating"_s, t.rating().value_or(0) > 0 ? QString::number(*t.rating(), 'f', 1) : QString()},
                    {u"isSeries"_s, series}});
            },
            title);
    }
    return out;
}

void openMoreLikeTitle(QPointer<state::Container> container, state::CatalogueTitle title) {
    // The lambda holds its own copy of the title, since the caller's page may be gone when it
    // runs. The container is held weakly and checked again then.
    QTimer::singleShot(0, qApp, [container, title] {
        if (!container) return;
        if (const auto* movie = std::get_if<Movie>(&title))
            runDetached(container->read(state::openMovieDetailProvider)(*movie), u"more-like film"_s);
        else
            runDetached(container->read(state::openSeriesDetailProvider)(std::get<Series>(title)),
                        u"more-like series"_s);
    });
}

} // namespace tarvo::features::detail
