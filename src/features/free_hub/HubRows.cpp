/*
 * Turns the hub's categories, videos and cameras into the plain row values its list models show,
 * and holds the fixed hero slides and feature launchers. hubShelf() joins the catalogue's
 * categories with those launchers under ordered headings, while hubVideoRows() and hubCamRows()
 * cut a list to a limit and number its rows. Pictures named by asset path go through hubAsset(),
 * which yields an empty string for one that is not built in. The only state is a few static
 * tables, filled on first use and unchanged after that.
 */
#include "features/free_hub/HubRows.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace tarvo::features::free_hub {

std::vector<state::RowRole<HubHeroRow>> HubHeroRow::roles() {
    return {{"slug", &HubHeroRow::slug},
            {"title", &HubHeroRow::title},
            {"body", &HubHeroRow::body},
            {"action", &HubHeroRow::action},
            {"image", &HubHeroRow::image}};
}

const std::vector<HubHeroRow>& hubHeroSlides() {
    auto slide = [](QString slug, QString title, QString body, QString action) {
        // Built before the return moves slug away. The slug also picks the picture: "ufo" gives
        // assets/hub/hero_ufo.webp.
        QString image = hubAsset(u"assets/hub/hero_"_s + slug + u".webp"_s);
        return HubHeroRow{std::move(slug), std::move(title), std::move(body), std::move(action), std::move(image)};
    };
    // Filled on the first call, so the result of each picture lookup is kept for as long as the
    // program runs.
    static const std::vector<HubHeroRow> slides{
        slide(u"live_cams"_s, u"The world, live"_s, u"Watch cities, beaches, wildlife and more as it happens."_s,
              u"Explore Live Cams"_s),
        slide(u"sports"_s, u"The action starts here"_s,
              u"Enjoy sporting highlights, unforgettable moments and live action."_s, u"Explore Sports"_s),
        slide(u"crime"_s, u"Inside the investigation"_s,
              u"Follow real cases, hidden clues and the search for answers."_s, u"Explore Crime"_s),
        slide(u"documentaries"_s, u"Stories worth discovering"_s,
              u"Explore real people, remarkable places and incredible events."_s, u"Watch Documentaries"_s),
        slide(u"ufo"_s, u"Beyond the known"_s, u"Investigate strange events, mysteries and unexplained encounters."_s,
              u"Explore the Unknown"_s)};
    return slides;
}

std::vector<state::RowRole<HubShelfCardRow>> HubShelfCardRow::roles() {
    return {{"cardId", &HubShelfCardRow::cardId}, {"feature", &HubShelfCardRow::feature},
            {"title", &HubShelfCardRow::title},   {"line", &HubShelfCardRow::line},
            {"icon", &HubShelfCardRow::icon},     {"tint", &HubShelfCardRow::tint},
            {"art", &HubShelfCardRow::art}};
}

std::vector<state::RowRole<HubShelfSectionRow>> HubShelfSectionRow::roles() {
    return {{"heading", &HubShelfSectionRow::heading}, {"cards", &HubShelfSectionRow::cards}};
}

std::vector<state::RowRole<HubFeaturedRow>> HubFeaturedRow::roles() {
    return {{"source", &HubFeaturedRow::source}, {"title", &HubFeaturedRow::title}, {"logo", &HubFeaturedRow::logo}};
}

// rowKey is left out on purpose of the roles: it serves key() and is not shown to the page.
std::vector<state::RowRole<HubVideoRow>> HubVideoRow::roles() {
    return {{"source", &HubVideoRow::source},
            {"title", &HubVideoRow::title},
            {"thumb", &HubVideoRow::thumb},
            {"duration", &HubVideoRow::duration}};
}

std::vector<HubVideoRow> hubVideoRows(const QList<state::HubItem>& items, int limit) {
    // A negative limit means no limit. A limit of 20 gives 20 rows for 50 items and 12 rows for 12
    // items. Only the end is cut, so a row's source is also its index in the full list.
    const int n = limit < 0 ? int(items.size()) : std::min(limit, int(items.size()));
    std::vector<HubVideoRow> rows;
    rows.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const auto& item = items.at(i);
        // Keyed by place: a collection may hold one video twice, and ids may be empty.
        rows.push_back({QString::number(i), i, item.title, item.thumbnail, item.durationLabel()});
    }
    return rows;
}

// Leaving out stills moves the later cameras up: a still followed by two streams becomes places 0
// and 1. Rows built from this result must be played from it too, not from the unfiltered list.
QList<state::CityCam> hubPlayableCams(const QList<state::CityCam>& cams) {
    QList<state::CityCam> out;
    for (const auto& cam : cams)
        if (cam.isLiveStream()) out.append(cam);
    return out;
}

std::vector<state::RowRole<HubCamRow>> HubCamRow::roles() {
    return {{"source", &HubCamRow::source}, {"title", &HubCamRow::title}, {"thumb", &HubCamRow::thumb}};
}

std::vector<HubCamRow> hubCamRows(const QList<state::CityCam>& cams, int limit) {
    const int n = limit < 0 ? int(cams.size()) : std::min(limit, int(cams.size()));
    std::vector<HubCamRow> rows;
    rows.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // The place alone already makes the key unique; the id makes it change when another camera
        // takes that place. Stream "x" listed twice gets "0|x" and "1|x".
        const auto& cam = cams.at(i);
        // Keyed by place and id: a group may list one stream twice.
        rows.push_back({QString::number(i) + u'|' + cam.id, i, cam.name, cam.image});
    }
    return rows;
}

const QList<HubFeature>& hubFeatures() {
    // The id also names the card's picture in hubShelf(), as in card_radio.webp, so changing an id
    // changes the file looked for.
    static const QList<HubFeature> features{
        {u"radio"_s, u"Radio"_s, u"Thousands of live stations"_s, u"radio"_s, QColor(0xEF, 0x44, 0x44)},
        {u"podcasts"_s, u"Podcasts"_s, u"Stories, talk & more"_s, u"mic_none"_s, QColor(0xA8, 0x55, 0xF7)},
        {u"audiobooks"_s, u"Audiobooks"_s, u"Full books, read aloud"_s, u"auto_stories"_s, QColor(0x0E, 0xA5, 0xA5)},
        {u"space"_s, u"Earth & Satellites"_s, u"Live from orbit"_s, u"satellite_alt"_s, QColor(0x63, 0x66, 0xF1)},
        {u"trivia"_s, u"Daily Trivia"_s, u"Beat your streak"_s, u"contact_support"_s, QColor(0x2E, 0xD3, 0xEE)},
        {u"weather"_s, u"Weather"_s, u"Your local forecast"_s, u"wb_sunny"_s, QColor(0xF5, 0x9E, 0x0B)},
        {u"daily_dose"_s, u"Daily Dose"_s, u"Jokes, words & facts"_s, u"emoji_objects"_s, QColor(0xEC, 0x48, 0x99)},
    };
    return features;
}

QString hubCardLine(const state::HubCat& category) {
    if (category.videos < 1) return category.blurb;
    // Groups of three digits with "," whatever the interface language: the hub's texts are English.
    return QLocale(QLocale::English).toString(category.videos) + u" videos"_s;
}

// Groups "Travel", "Discover" and none, met in that order, give the headings Free Features,
// Discover, Travel, More. Add a "Featured Hubs" group and it comes first, with Free Features
// second. Without categories only Free Features is left.
std::vector<HubShelfSection> hubShelf(const QList<state::HubCat>& categories) {
    static const QStringList fixedOrder{u"Featured Hubs"_s, u"Entertainment"_s, u"Discover"_s, u"Lifestyle"_s,
                                        u"Family & Community"_s};
    const QString featuredHubs = fixedOrder.first();
    QStringList seen;
    // The map sorts by name, so the order of headings comes from seen; within a group the cards
    // keep the order of the categories.
    std::map<QString, std::vector<HubShelfCardRow>> byGroup;
    for (const auto& c : categories) {
        // Only a missing group becomes "More"; a group that is present but empty keeps its empty
        // heading.
        const QString group = c.group.value_or(u"More"_s);
        if (!seen.contains(group)) seen.append(group);
        byGroup[group].push_back({c.slug, false, c.title, hubCardLine(c), c.icon, c.tint, hubAsset(c.card)});
    }
    QStringList order;
    for (const QString& g : fixedOrder)
        if (seen.contains(g)) order.append(g);
    // order takes each name once, so no section appears twice.
    for (const QString& g : seen)
        if (!order.contains(g)) order.append(g);

    HubShelfSection features{u"Free Features"_s, {}};
    for (const auto& f : hubFeatures())
        features.cards.push_back(
            {f.id, true, f.title, f.blurb, f.icon, f.tint, hubAsset(u"assets/hub/card_"_s + f.id + u".webp"_s)});

    std::vector<HubShelfSection> shelf;
    // This test and the one in the loop exclude each other, so the features are added exactly
    // once.
    if (!order.contains(featuredHubs)) shelf.push_back(features);
    for (const QString& g : order) {
        shelf.push_back({g, byGroup[g]});
        if (g == featuredHubs) shelf.push_back(features);
    }
    return shelf;
}

QString hubAsset(const QString& path) {
    if (path.isEmpty()) return {};
    // The same resource has two spellings: QFile looks for ":/assets/…", while QML loads
    // "qrc:/assets/…". The path must come without a leading slash, as both prefixes end in one.
    return QFile::exists(u":/"_s + path) ? u"qrc:/"_s + path : QString();
}

int hubColumnsFor(double width) {
    // The limits belong to the wider side: 499 gives 2 columns, 500 gives 3, 799 still 3 and 800
    // gives 5.
    if (width < 500) return 2;
    if (width >= 800) return 5;
    return 3;
}

} // namespace tarvo::features::free_hub
