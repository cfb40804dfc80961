/*
 * Opens the Free Hub's pages and keeps the state behind them. Apart from news and sports, which go
 * to their own hubs, a show function builds a state object, hands it to a root page as a property
 * and waits for that page. The category and collection states watch container cells; a change
 * requests refresh(), which reads the cell again, rebuilds the row models and emits changed().
 * Rows carry an index, source, into the list they were built from, and the play methods look it up
 * in the list kept beside the model, so the two must stay in step.
 */
#include "features/free_hub/HubPages.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "widgets/navigation/PagePush.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::free_hub {

namespace {

state::ArchiveClip clipOf(const state::HubItem& item) { return {.id = item.id, .title = item.title}; }

void playClip(state::Container& container, const state::HubItem& item, QList<state::ArchiveClip> related) {
    // Only a checked video id reaches the player (the readers cleared every other one).
    if (item.id.isEmpty()) return;
    runDetached(container.read(state::openArchivePlayerProvider)(clipOf(item), std::move(related)), u"hub clip"_s);
}

state::ArchiveClip clipOf(const state::CityCam& cam) { return {.id = cam.id, .title = cam.name}; }

// A live camera plays as a clip with every camera of the list its card belongs to, itself included.
void playCamClip(state::Container& container, const QList<state::CityCam>& cams, int source) {
    // Both callers pass the index on unchecked, so this is the one range test before
    // cams.at(source).
    if (source < 0 || source >= cams.size()) return;
    QList<state::ArchiveClip> related;
    related.reserve(cams.size());
    for (const auto& cam : cams) related.append(clipOf(cam));
    runDetached(container.read(state::openArchivePlayerProvider)(clipOf(cams.at(source)), std::move(related)),
                u"hub camera"_s);
}

// The title and cameras are taken by value, so they live in the coroutine's frame and do not
// depend on the caller's lists while the page is open.
QCoro::Task<> showHubCamGroup(QPointer<state::Container> container, QString title, QList<state::CityCam> cams) {
    if (!container) co_return;
    auto* screen = new HubCamGroupState(container, std::move(title), std::move(cams));
    auto showing = ui::showRootPage({u"TarvoTV.FreeHub"_s,
                                     u"HubCamGroupScreen"_s,
                                     u"qrc:/free_hub/HubCamGroupRoute.qml"_s,
                                     {{u"group"_s, QVariant::fromValue(screen)}}},
                                    u"HUB"_s, screen);
    co_await std::move(showing);
}

QCoro::Task<> showHubCollection(QPointer<state::Container> container, state::HubCollection collection) {
    if (!container) co_return;
    auto* screen = new HubCollectionState(container, collection.id, collection.title, collection.count);
    auto showing = ui::showRootPage({u"TarvoTV.FreeHub"_s,
                                     u"HubCollectionScreen"_s,
                                     u"qrc:/free_hub/HubCollectionRoute.qml"_s,
                                     {{u"collection"_s, QVariant::fromValue(screen)}}},
                                    u"HUB"_s, screen);
    co_await std::move(showing);
}

} // namespace

QCoro::Task<> showHubCategory(QPointer<state::Container> container, state::HubCat category) {
    if (!container) co_return;
    if (category.builtIn == state::HubCategory::news || category.builtIn == state::HubCategory::sports) {
        // Only news and sports get past the test above, so whatever is not news here is sports.
        const QString hub = category.builtIn == state::HubCategory::news ? u"news"_s : u"sports"_s;
        auto opening = container->read(state::openHubFeatureProvider)(hub);
        co_await std::move(opening);
        co_return;
    }
    auto* screen = new HubCategoryState(container, std::move(category));
    auto showing = ui::showRootPage({u"TarvoTV.FreeHub"_s,
                                     u"HubCategoryScreen"_s,
                                     u"qrc:/free_hub/HubCategoryRoute.qml"_s,
                                     {{u"category"_s, QVariant::fromValue(screen)}}},
                                    u"HUB"_s, screen);
    co_await std::move(showing);
}

// The quoted names are what the page's delegates bind to; renaming one here means renaming it
// there too.
std::vector<state::RowRole<HubCollectionRow>> HubCollectionRow::roles() {
    return {{"collectionId", &HubCollectionRow::collectionId},
            {"title", &HubCollectionRow::title},
            {"logo", &HubCollectionRow::logo},
            {"viewAll", &HubCollectionRow::viewAll},
            {"items", &HubCollectionRow::items}};
}

std::vector<state::RowRole<HubCamRailRow>> HubCamRailRow::roles() {
    return {{"cityId", &HubCamRailRow::cityId},
            {"name", &HubCamRailRow::name},
            {"credit", &HubCamRailRow::credit},
            {"viewAll", &HubCamRailRow::viewAll},
            {"cams", &HubCamRailRow::cams}};
}

// The slug is read from m_category because the category parameter has already been moved from. The
// cells are connected before the first refresh(), so a change that this first read sets off is not
// missed. The cells of single cities are connected later, in refreshRails().
HubCategoryState::HubCategoryState(state::Container* container, state::HubCat category, QObject* parent)
    : QObject(parent), m_container(container), m_category(std::move(category)) {
    if (m_container) {
        connect(&m_container->cell(state::hubCategoryProvider, m_category.slug), &state::CellBase::changed, this,
                [this] { m_refreshLater.request(); });
        if (showsCams())
            connect(&m_container->cell(state::camCitiesProvider), &state::CellBase::changed, this,
                    [this] { m_refreshLater.request(); });
    }
    // The status lines and the "View all N" labels come from the translation tables.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            [this] { m_refreshLater.request(); });
    refresh();
}

QString HubCategoryState::statusTitle() const {
    if (m_status == u"error"_s) return i18n::trKey(u"couldnt_load"_s);
    if (m_status == u"empty"_s) return i18n::trKey(u"coming_soon"_s);
    return {};
}

QString HubCategoryState::statusText() const {
    // One pass: a category title holding "%s" is shown as written.
    const auto fill = [this](const QString& key) {
        // Only the first "%s" is replaced, by position; a translation without one is returned
        // unchanged.
        QString text = i18n::trKey(key);
        const qsizetype at = text.indexOf(u"%s"_s);
        if (at >= 0) text.replace(at, 2, m_category.title);
        return text;
    };
    if (m_status == u"error"_s) return fill(u"hub_category_unreachable"_s);
    if (m_status == u"empty"_s) return fill(u"hub_category_building"_s);
    return {};
}

void HubCategoryState::refresh() {
    if (!m_container) return;
    const auto& cell = m_container->read(state::hubCategoryProvider, m_category.slug);
    // A cell without data leaves the previous list in place, so the rows stay while it loads
    // again.
    if (cell.data) m_list = *cell.data;
    QString status;
    // An error wins even when the cell still holds data. "loading" needs a cell without data, so a
    // reload over existing data keeps the status empty and the collections on show.
    if (cell.hasError()) status = u"error"_s;
    else if (cell.isLoading() && !cell.data) status = u"loading"_s;
    else if (cell.hasData() && m_list.isEmpty()) status = u"empty"_s;
    // With the list cleared the rows go too, and find() returns null, so play() and
    // openCollection() do nothing until data is back.
    if (cell.hasError()) m_list.clear();

    std::vector<HubCollectionRow> rows;
    for (const auto& c : m_list) {
        if (c.items.isEmpty()) continue;
        // One model per collection id, owned by m_items and reused on later refreshes. The row
        // holds only a raw pointer to it, so a stable model keeps the row equal to its former self
        // when nothing else changed.
        auto& model = m_items[c.id];
        if (!model) model = std::make_unique<state::RowListModel<HubVideoRow>>();
        model->setRows(hubVideoRows(c.items, kRowItems));
        const int shown = std::min(kRowItems, int(c.items.size()));
        // The larger of the two numbers is the size, in case the stated count is below what is
        // already here. With 50 items and a count of 137, shown is 20 and size 137, so the label
        // reads 137; with 12 items and a count of 0 both are 12 and there is no label.
        const int size = std::max(int(c.items.size()), c.count);
        rows.push_back(
            {c.id, c.title, c.logo,
             size > shown ? i18n::trKey(u"view_all_count"_s).replace(u"%s"_s, QString::number(size)) : QString(),
             model.get()});
    }
    m_collections.setRows(std::move(rows));
    m_status = status;
    refreshRails();
    // Sent last, so that whoever reads the status on this signal finds the rows and rails already
    // up to date.
    Q_EMIT changed();
}

bool HubCategoryState::showsCams() const { return m_category.slug == u"live_cams"_s; }

void HubCategoryState::refreshRails() {
    if (!m_container || !showsCams()) return;
    // The cities while the list has none are none; the cells never fail (a failure is the empty
    // list, as is the cameras' switch turned off by the service).
    const auto& cities = m_container->read(state::camCitiesProvider);
    m_cities = cities.value() ? *cities.value() : QList<state::CityCamCity>{};

    std::vector<HubCamRailRow> rails;
    for (const auto& city : m_cities) {
        // The page starts watching a city once: an empty or outdated set is asked for again then,
        // and the page follows the cell from there on.
        auto* cell = &m_container->cell(state::camsForCityProvider, city.id);
        // The entry in m_camWatches marks a city as started. Without this test each refresh would
        // ask for the set again and add one more connection.
        if (!m_camWatches.contains(city.id)) {
            cell = &state::freshCamSetCell(*m_container, city.id);
            m_camWatches[city.id] = connect(cell, &state::CellBase::changed, this,
                                            [this] { m_refreshLater.request(); });
        }
        const auto& value = cell->get();
        const state::CityCamSet* set = value.value();
        QList<state::CityCam> playable = set ? hubPlayableCams(set->cams) : QList<state::CityCam>{};
        // Stored before the empty check, so a city that lost its cameras also loses its old list.
        // playCam() and openCamGroup() work from this filtered list, the same one the rail's
        // source indexes count in.
        m_playable[city.id] = playable;
        // A city without a playable camera (loading, failed, only stills) takes no room.
        if (playable.isEmpty()) continue;
        auto& model = m_camItems[city.id];
        if (!model) model = std::make_unique<state::RowListModel<HubCamRow>>();
        model->setRows(hubCamRows(playable, kRailCams));
        const int n = int(playable.size());
        // set is not null here: a null set gives an empty playable list, which was skipped above.
        rails.push_back(
            {city.id, city.name, set->credit,
             n > kRailCams ? i18n::trKey(u"view_all_count"_s).replace(u"%s"_s, QString::number(n)) : QString(),
             model.get()});
    }
    m_camRails.setRows(std::move(rails));
}

// The pointer leads into m_list and holds only until the next refresh() replaces or clears that
// list.
const state::HubCollection* HubCategoryState::find(const QString& collectionId) const {
    for (const auto& c : m_list)
        if (c.id == collectionId) return &c;
    return nullptr;
}

// The related clips include the chosen one and skip items without an id. With ids "a", "" and "c",
// source 0 plays "a" with "a" and "c" as related clips, while source 1 plays nothing because
// playClip() stops on the empty id.
void HubCategoryState::play(const QString& collectionId, int source) {
    const state::HubCollection* c = find(collectionId);
    if (!m_container || !c || source < 0 || source >= c->items.size()) return;
    QList<state::ArchiveClip> related;
    for (const auto& item : c->items)
        if (!item.id.isEmpty()) related.append(clipOf(item));
    playClip(*m_container, c->items.at(source), std::move(related));
}

void HubCategoryState::openCollection(const QString& collectionId) {
    const state::HubCollection* c = find(collectionId);
    if (!c) return;
    // The coroutine takes the collection by value, so a later refresh of m_list does not reach the
    // page being opened.
    runDetached(showHubCollection(m_container, *c), u"hub collection"_s);
}

void HubCategoryState::playCam(const QString& cityId, int source) {
    const auto it = m_playable.find(cityId);
    if (!m_container || it == m_playable.end()) return;
    playCamClip(*m_container, it->second, source);
}

void HubCategoryState::openCamGroup(const QString& cityId) {
    const auto it = m_playable.find(cityId);
    if (it == m_playable.end() || it->second.isEmpty()) return;
    // The id stands in as the title when the city is no longer in the list.
    QString title = cityId;
    for (const auto& city : m_cities)
        if (city.id == cityId) title = city.name;
    runDetached(showHubCamGroup(m_container, title, it->second), u"hub camera group"_s);
}

// The group is a snapshot: it connects to no cell, so its rows, title and count stay as they were
// when the page opened.
HubCamGroupState::HubCamGroupState(state::Container* container, QString title, QList<state::CityCam> cams,
                                   QObject* parent)
    : QObject(parent), m_container(container), m_title(std::move(title)), m_list(std::move(cams)) {
    m_cams.setRows(hubCamRows(m_list));
}

void HubCamGroupState::play(int source) {
    if (m_container) playCamClip(*m_container, m_list, source);
}

HubCollectionState::HubCollectionState(state::Container* container, QString collectionId, QString title, int total,
                                       QObject* parent)
    : QObject(parent), m_container(container), m_collectionId(std::move(collectionId)), m_title(std::move(title)),
      m_total(total) {
    if (m_container)
        connect(&m_container->cell(state::hubCollectionProvider, m_collectionId), &state::CellBase::changed, this,
                [this] { m_refreshLater.request(); });
    // Must come before the error test below, since it is what copies the pager's page into m_page.
    refresh();
    // Reopening a collection whose last page failed asks for it again.
    if (m_page.error) loadMore();
}

// Looked up anew on each call, and null once the container is gone, so callers test it first.
state::HubCollectionNotifier* HubCollectionState::pager() const {
    if (!m_container) return nullptr;
    return &m_container->read(state::hubCollectionProvider, m_collectionId);
}

// A total of 0 counts as unknown. With 50 loaded, a total of 0 or 40 gives just "50".
QString HubCollectionState::countText() const {
    const int loaded = int(m_page.items.size());
    if (m_total > 0 && loaded < m_total) return QString::number(loaded) + u" of "_s + QString::number(m_total);
    return QString::number(loaded);
}

void HubCollectionState::refresh() {
    // Without a pager the last page read is kept, and the rows are rebuilt from it.
    if (auto* p = pager()) m_page = p->page();
    m_items.setRows(hubVideoRows(m_page.items));
    Q_EMIT changed();
}

void HubCollectionState::loadMore() {
    // Nothing is read back here; the new page arrives through the cell's changed signal, which
    // leads to refresh().
    if (auto* p = pager()) runDetached(p->loadMore(), u"hub collection page"_s);
}

// Unlike the category page, the chosen video is left out of the related clips, and by id, so its
// duplicates go as well: ids "a", "b", "a" with source 0 leave only "b".
void HubCollectionState::play(int source) {
    if (!m_container || source < 0 || source >= m_page.items.size()) return;
    const state::HubItem& chosen = m_page.items.at(source);
    QList<state::ArchiveClip> related;
    for (const auto& item : m_page.items)
        if (!item.id.isEmpty() && item.id != chosen.id) related.append(clipOf(item));
    playClip(*m_container, chosen, std::move(related));
}

} // namespace tarvo::features::free_hub
