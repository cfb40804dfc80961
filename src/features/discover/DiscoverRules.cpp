/*
 * Turns catalogue titles into what the discover views show and opens what the user picks. Films
 * and series share one card type, with their differences resolved in mixedCardRows(). Opening a
 * title is deferred to the event loop, while opening a grid happens at once and hands its state
 * object to the new page.
 */
#include "features/discover/DiscoverRules.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/domain/TitleMatch.h"
#include "features/discover/DiscoveryGridState.h"
#include "state/vod/ViewAllSeams.h"
#include "widgets/navigation/PagePush.h"
#include "widgets/navigation/RootNavigator.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace tarvo::features::discover {

const QList<MoodChip>& moodChips() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<MoodChip> chips{
        {u"\U0001F631"_s, u"mood_horror"_s, u"horror"_s}, {u"\U0001F602"_s, u"mood_comedy"_s, u"comedy"_s},
        {u"\U0001F4A5"_s, u"mood_action"_s, u"action"_s}, {u"\u2764\uFE0F"_s, u"mood_romance"_s, u"romance"_s},
        {u"\U0001F680"_s, u"mood_sci_fi"_s, u"sci-fi"_s}, {u"\U0001F46A"_s, u"mood_family"_s, u"kids family"_s},
        {u"\U0001F195"_s, u"mood_new"_s, u"new"_s},       {u"\u2B50"_s, u"mood_top_rated"_s, u"top rated"_s},
    };
    return chips;
}

const QStringList& moodLoadingPhrases() {
    static const QStringList phrases{u"mood_loading_1"_s, u"mood_loading_2"_s, u"mood_loading_3"_s,
                                     u"mood_loading_4"_s};
    return phrases;
}

std::optional<QString> chipRating(std::optional<double> rating) {
    // Written as not above 0, so zero and negative ratings both give no text.
    if (!rating || std::isnan(*rating) || !(*rating > 0)) return std::nullopt;
    return QString::number(*rating, 'f', 1);
}

QString becauseHeading(const QString& seedTitle) {
    return i18n::fillPlaceholder(i18n::trKey(u"because_you_watched"_s), u"%s", displayTitle(seedTitle));
}

DiscoveryGridLayout discoveryGridLayout(double screenWidth) {
    // A width of 1280 gives 7 columns (1280 / 170 is 7.5, rounded down), and cards of (1280 - 32 -
    // 72) / 7 = 168 px. A width of 400 would give 2 and is raised to 3.
    const int columns = std::clamp(int(std::floor(std::max(0.0, screenWidth) / 170.0)), 3, 8);
    return {columns, (screenWidth - 32 - (columns - 1) * 12.0) / columns};
}

std::vector<state::RowRole<MixedCardRow>> MixedCardRow::roles() {
    return {{"cardKey", &MixedCardRow::cardKey},  {"title", &MixedCardRow::title},   {"poster", &MixedCardRow::poster},
            {"year", &MixedCardRow::year},        {"rating", &MixedCardRow::rating}, {"itemId", &MixedCardRow::itemId},
            {"isSeries", &MixedCardRow::isSeries}};
}

// Keeps the order and length of the list, so a card's index is also the index of its title; the
// open() methods rely on this.
std::vector<MixedCardRow> mixedCardRows(const QList<state::CatalogueTitle>& titles) {
    std::vector<MixedCardRow> rows;
    rows.reserve(size_t(titles.size()));
    for (const state::CatalogueTitle& title : titles) {
        std::visit(
            [&rows](const auto& t) {
                // Decided at compile time, because the two types have different accessors for the
                // id and the picture.
                constexpr bool series = std::is_same_v<std::decay_t<decltype(t)>, Series>;
                MixedCardRow row;
                if constexpr (series) {
                    row.itemId = t.seriesId();
                    row.poster = t.cover().value_or(QString());
                } else {
                    row.itemId = t.streamId();
                    row.poster = t.poster().value_or(QString());
                }
                // The prefix keeps keys distinct when a film and a series share an id: 42 becomes
                // "m42" or "s42".
                row.cardKey = (series ? u"s"_s : u"m"_s) + row.itemId;
                row.title = t.name();
                row.year = t.year().value_or(QString());
                row.rating = chipRating(t.rating()).value_or(QString());
                row.isSeries = series;
                rows.push_back(std::move(row));
            },
            title);
    }
    return rows;
}

void openMixedResult(QPointer<state::Container> container, const state::CatalogueTitle& title, bool replace) {
    // On the next turn, so the card that asked is not inside a page being closed; a title page
    // replacing this one opens once this page has gone, so it is not stacked on it.
    QTimer::singleShot(0, qApp, [container, title, replace] {
        // The container may be gone by the time this runs, so the weak pointer is checked here and
        // not at the call. The title is captured by copy and does not depend on the caller's list.
        if (!container) return;
        if (replace) {
            if (ui::RootNavigator* navigator = ui::RootNavigator::root()) navigator->pop();
        }
        if (const auto* movie = std::get_if<Movie>(&title))
            runDetached(container->read(state::openMovieDetailProvider)(*movie), u"discover film"_s);
        else
            runDetached(container->read(state::openSeriesDetailProvider)(std::get<Series>(title)),
                        u"discover series"_s);
    });
}

void openDiscoveryGrid(QPointer<state::Container> container, const QString& title,
                       const QList<state::CatalogueTitle>& items) {
    // Checked before the state is made, so nothing has to be undone when there is no engine.
    if (!ui::rootPageEngine()) return;
    // Has no parent until the page exists, so it must be deleted by hand if the push fails. The
    // page receives it as its "screen" property.
    auto* screen = new DiscoveryGridState(container, title, items);
    QQuickItem* page = ui::pushRootPage({u"TarvoTV.Discover"_s,
                                         u"DiscoveryResultsGridScreen"_s,
                                         u"qrc:/discover/DiscoveryGridRoute.qml"_s,
                                         {{u"screen"_s, QVariant::fromValue(screen)}}},
                                        u"DISCOVER"_s);
    if (!page) {
        delete screen;
        return;
    }
    // The page owns its state from here.
    screen->setParent(page);
}

} // namespace tarvo::features::discover

namespace tarvo::features::discover {

// Starts empty. Each tab has its own provider, so a query set for films leaves the one for series
// alone.
const state::StateProvider<QString> moviesSmartSearchQueryProvider{"moviesSmartSearchQueryProvider",
                                                                   [](state::Ref&) { return QString(); }};

const state::StateProvider<QString> seriesSmartSearchQueryProvider{"seriesSmartSearchQueryProvider",
                                                                   [](state::Ref&) { return QString(); }};

} // namespace tarvo::features::discover
