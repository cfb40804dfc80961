/*
 * Fills each hub rail from the collections of one category and names the rails and the categories
 * behind them. A rail's cell is looked up by slug, waits for that category's collections and mixes
 * them into one short list. Failures end as an empty rail, while a cancelled build is passed on.
 */
#include "state/home/HomeHubRails.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

constexpr int kHubMixPasses = 4;

QCoro::Task<QList<HubItem>> buildHubRail(std::shared_ptr<Ref> ref, QString slug) {
    // A failed category gives an empty rail; the category asks again by itself and the rail,
    // watching it, follows.
    QList<HubCollection> collections;
    try {
        auto waiting = awaitData(ref, hubCategoryProvider, slug);
        collections = co_await std::move(waiting);
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        collections.clear();
    }
    co_return mixHubCollections(collections);
}

} // namespace

const QList<HomeHubRailSpec>& homeHubRails() {
    static const QList<HomeHubRailSpec> rails{{u"free_movies"_s, u"hub_rail_free_movies"_s},
                                              {u"kids"_s, u"hub_rail_kids"_s},
                                              {u"game_shows"_s, u"hub_rail_game_shows"_s},
                                              {u"crime"_s, u"hub_rail_crime"_s},
                                              {u"ufo"_s, u"hub_rail_ufo"_s}};
    return rails;
}

QList<HubItem> mixHubCollections(const QList<HubCollection>& collections) {
    QList<HubItem> items;
    QSet<QString> taken;
    // Collections a, b, c and a, d give a in the first pass, b and d in the second and c in the
    // third: a, b, d, c.
    for (int pass = 0; pass < kHubMixPasses && items.size() < kHomeHubRailItems; ++pass) {
        bool tookAny = false;
        for (const auto& collection : collections) {
            if (items.size() >= kHomeHubRailItems) break;
            if (pass >= collection.items.size()) continue;
            const HubItem& item = collection.items.at(pass);
            // A repeated or id-less item costs the collection its turn in this pass; its next item
            // waits for the next pass.
            if (item.id.isEmpty() || taken.contains(item.id)) continue;
            taken.insert(item.id);
            items.append(item);
            tookAny = true;
        }
        // Later passes are not tried once a pass adds nothing, whether the collections ran out or
        // their items were all skipped.
        if (!tookAny) break;
    }
    return items;
}

std::optional<HubCat> hubRailCategory(const QString& slug, const QList<HubCat>& categories) {
    for (const auto& cat : categories) {
        if (cat.slug == slug) return cat;
    }
    for (const HubCategory builtIn : builtInHubCategories()) {
        if (HubCat cat = HubCat::of(builtIn); cat.slug == slug) return cat;
    }
    return std::nullopt;
}

const Family<QString, FutureProvider<QList<HubItem>>> homeHubRailProvider{
    "homeHubRailProvider", [](const QString& slug) {
        // The slug is captured by value because the inner function runs after the reference passed
        // to the outer one may have ended.
        return [slug](std::shared_ptr<Ref> ref) { return buildHubRail(std::move(ref), slug); };
    }};

} // namespace tarvo::state
