#include "state/hub/HubFeed.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Log.h"

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

QCoro::Task<QList<HubCollection>> readHubCategory(std::shared_ptr<Ref> ref, QString slug) {
    const HubCollectionsReader reader = ref->read(hubCollectionsReaderProvider);
    QList<HubCollection> collections;
    try {
        auto reading = reader(slug);
        collections = co_await std::move(reading);
    } catch (...) {
        log::caught(u"hub category");
    }
    co_return collections;
}

} // namespace

const Family<QString, FutureProvider<QList<HubCollection>>> hubCategoryProvider{
    "hubCategoryProvider", [](const QString& slug) {
        return [slug](std::shared_ptr<Ref> ref) { return readHubCategory(std::move(ref), slug); };
    }};

QString HubItem::durationLabel() const {
    if (durationSeconds < 1) return {};
    const qint64 minutes = durationSeconds / 60;
    if (minutes < 60) return QString::number(minutes) + u'm';
    return QString::number(minutes / 60) + u"h "_s + QString::number(minutes % 60) + u'm';
}

HubCat HubCat::of(HubCategory category) {
    switch (category) {
    case HubCategory::liveCams: return {u"live_cams"_s, i18n::trKey(u"hub_cat_live_cams"_s)};
    case HubCategory::news: return {u"news"_s, i18n::trKey(u"news"_s)};
    case HubCategory::sports: return {u"sports"_s, i18n::trKey(u"sports"_s)};
    case HubCategory::gameShows: return {u"game_shows"_s, i18n::trKey(u"hub_rail_game_shows"_s)};
    case HubCategory::comedy: return {u"comedy"_s, i18n::trKey(u"search_genre_comedy"_s)};
    case HubCategory::documentaries: return {u"documentaries"_s, i18n::trKey(u"documentaries"_s)};
    case HubCategory::crime: return {u"crime"_s, i18n::trKey(u"hub_rail_crime"_s)};
    case HubCategory::ufo: return {u"ufo"_s, i18n::trKey(u"hub_rail_ufo"_s)};
    }
    return {};
}

const QList<HubCategory>& builtInHubCategories() {
    static const QList<HubCategory> all{HubCategory::liveCams,  HubCategory::news,   HubCategory::sports,
                                        HubCategory::gameShows, HubCategory::comedy, HubCategory::documentaries,
                                        HubCategory::crime,     HubCategory::ufo};
    return all;
}

} // namespace tarvo::state

namespace tarvo::state {

const FutureProvider<QList<HubCat>> hubCategoriesProvider{"hubCategoriesProvider",
                                                          [](std::shared_ptr<Ref>) -> QCoro::Task<QList<HubCat>> {
                                                              QList<HubCat> cats;
                                                              for (const HubCategory c : builtInHubCategories())
                                                                  cats.append(HubCat::of(c));
                                                              co_return cats;
                                                          }};

const Provider<HubCollectionsReader> hubCollectionsReaderProvider{
    "hubCollectionsReaderProvider", [](Ref&) -> HubCollectionsReader {
        return [](QString) -> QCoro::Task<QList<HubCollection>> { co_return QList<HubCollection>{}; };
    }};

const Provider<OpenArchivePlayer> openArchivePlayerProvider{
    "openArchivePlayerProvider",
    [](Ref&) -> OpenArchivePlayer { return [](ArchiveClip, QList<ArchiveClip>) -> QCoro::Task<> { co_return; }; }};

const Provider<OpenHubCategory> openHubCategoryProvider{
    "openHubCategoryProvider", [](Ref&) -> OpenHubCategory { return [](HubCat) -> QCoro::Task<> { co_return; }; }};

} // namespace tarvo::state
