/*
 * Feeds the hub page from three container cells: a change in the categories, the featured list or
 * the slide index asks m_refreshLater for a refresh, which rereads the cells and refills the row
 * models. The slide index itself lives in its cell and m_slide is a local copy, so code that moves
 * the hero writes the cell and then calls refresh before m_slide is used again. A one-shot timer
 * rearms itself to turn the slides, and the open methods look a category up by slug and start the
 * opening detached.
 */
#include "features/free_hub/HubScreenState.h"

#include "core/utils/Detached.h"
#include "state/app/UiContext.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::free_hub {

HubScreenState::HubScreenState(QObject* parent) : HubScreenState(ui::appContainer(), parent) {}

HubScreenState::HubScreenState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    m_slides.setRows(hubHeroSlides());
    if (m_container) {
        // Read before the first refresh, so starting on a slide other than 0 does not emit
        // slideChanged.
        m_slide = m_container->read(state::hubHeroSlideProvider);
        for (state::CellBase* cell : std::initializer_list<state::CellBase*>{
                 &m_container->cell(state::hubCategoriesProvider), &m_container->cell(state::hubFeaturedProvider),
                 &m_container->cell(state::hubHeroSlideProvider)})
            connect(cell, &state::CellBase::changed, this, [this] { m_refreshLater.request(); });
    }
    refresh();
    arm();
}

HubScreenState::~HubScreenState() { Clock::instance().cancel(m_timer); }

QList<state::HubCat> HubScreenState::categories() const {
    if (m_container) {
        const auto& cell = m_container->read(state::hubCategoriesProvider);
        if (cell.data) return *cell.data;
    }
    // Stands in while the cell holds no data, so the shelf has cards and slugs can be matched
    // before the catalogue arrives.
    return state::builtInHubCats();
}

void HubScreenState::refresh() {
    if (!m_container) return;
    const int slide = m_container->read(state::hubHeroSlideProvider);
    if (slide != m_slide) {
        m_slide = slide;
        Q_EMIT slideChanged();
    }
    std::vector<HubShelfSectionRow> sections;
    for (auto& section : hubShelf(categories())) {
        // Each heading keeps its model across refreshes, so the pointer in the shelf row stays the
        // same and only the cards inside change. The map owns the models and the rows hold bare
        // pointers, so an entry must not be erased while m_shelf still shows it.
        auto& model = m_sectionCards[section.heading];
        if (!model) model = std::make_unique<state::RowListModel<HubShelfCardRow>>();
        model->setRows(std::move(section.cards));
        sections.push_back({section.heading, model.get()});
    }
    m_shelf.setRows(std::move(sections));

    const auto& featured = m_container->read(state::hubFeaturedProvider);
    // Kept in step with the rows below: openFeatured uses a row's index to look into this list.
    m_featuredList = featured.value() ? *featured.value() : QList<state::HubFeatured>{};
    std::vector<HubFeaturedRow> rows;
    for (int i = 0; i < m_featuredList.size(); ++i) {
        const auto& f = m_featuredList.at(i);
        // The index makes the key unique when an id comes twice: "abc" at 0 and 2 gives "abc#0"
        // and "abc#2".
        rows.push_back({f.id + u'#' + QString::number(i), i, f.title, f.logo});
    }
    m_featured.setRows(std::move(rows));
}

void HubScreenState::arm() {
    Clock::instance().cancel(m_timer);
    m_timer = 0;
    if (m_heroFocused) return;
    m_timer = Clock::instance().callLater(kHeroPeriodMs, this, [this] {
        // This id has fired, so it is forgotten before arm would cancel it.
        m_timer = 0;
        if (!m_heroFocused && m_container) {
            const int count = int(hubHeroSlides().size());
            // Wraps at the end: with five slides, 4 goes to (4 + 1) % 5 = 0.
            m_container->set(state::hubHeroSlideProvider, (m_slide + 1) % count);
            refresh();
        }
        arm();
    });
}

void HubScreenState::setHeroFocused(bool focused) {
    // A repeated report of the same focus must not restart the running period.
    if (focused == m_heroFocused) return;
    m_heroFocused = focused;
    arm();
}

void HubScreenState::stepHero(int delta) {
    if (!m_container) return;
    const int count = int(hubHeroSlides().size());
    // C++ keeps the sign in %, hence the added count: from slide 0 with delta -1 and five slides,
    // (-1 + 5) % 5 = 4.
    m_container->set(state::hubHeroSlideProvider, ((m_slide + delta) % count + count) % count);
    refresh();
    arm();
}

void HubScreenState::openSlide() {
    if (!m_container || m_slide < 0 || m_slide >= int(hubHeroSlides().size())) return;
    const QString slug = hubHeroSlides().at(std::size_t(m_slide)).slug;
    for (const auto& c : categories())
        if (c.slug == slug) return openCategory(*m_container, c);
}

void HubScreenState::openCard(const QString& cardId, bool feature) {
    if (!m_container) return;
    if (feature) {
        runDetached(m_container->read(state::openHubFeatureProvider)(cardId), u"hub feature"_s);
        return;
    }
    for (const auto& c : categories())
        if (c.slug == cardId) return openCategory(*m_container, c);
}

void HubScreenState::openFeatured(int source) {
    if (!m_container || source < 0 || source >= m_featuredList.size()) return;
    const QString slug = m_featuredList.at(source).category;
    for (const auto& c : categories())
        if (c.slug == slug) return openCategory(*m_container, c);
    openCategory(*m_container, state::HubCat::of(state::HubCategory::gameShows));
}

void HubScreenState::openCategory(state::Container& container, const state::HubCat& category) {
    runDetached(container.read(state::openHubCategoryProvider)(category), u"hub category"_s);
}

} // namespace tarvo::features::free_hub
