/*
 * Follows catalogue statistics for live channels, movies and series, and turns them into a summary
 * line and a sorted list of category counts per section. The state object builds the sections
 * once, giving each a reader and the cell to watch. When a cell or the locale changes, the
 * section's refresh() reads the value again, recomputes the summary and rows through free
 * functions, and emits changed(). A section without a reader behaves as if still loading.
 */
#include "MyCatalogueState.h"

#include "core/i18n/LocaleController.h"
#include "features/films/CatalogueFilterBarRules.h"
#include "state/app/UiContext.h"
#include "state/vod/CatalogueStatsCells.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::films {

CatalogueSummary catalogueSummary(const state::AsyncValue<CatalogueStats>& value, const SummaryWords& words) {
    // Tested first, so an error wins even if figures are present.
    if (value.hasError()) return {false, words.failed};
    const CatalogueStats* stats = value.value();
    if (!stats) return {true, words.counting};
    // For incomplete figures with a total of 12345 over 3 categories, the English line reads "≈
    // 12,345 movies · 3 categories".
    QString text = stats->complete ? QString() : u"≈ "_s;
    text += ui::formatCatalogueCount(stats->total) + u' ' + words.unit + u" · "_s +
            ui::formatCatalogueCount(stats->categories.size()) + u' ' + words.categories;
    return {false, text};
}

std::vector<state::RowRole<CatalogueCountRow>> CatalogueCountRow::roles() {
    return {{"name", &CatalogueCountRow::name},
            {"count", [](const CatalogueCountRow& r) { return QVariant(ui::formatCatalogueCount(r.count)); }}};
}

std::vector<state::RowRole<CatalogueSectionRow>> CatalogueSectionRow::roles() {
    return {{"section", [](const CatalogueSectionRow& r) { return QVariant::fromValue(r.section); }}};
}

QList<CatalogueCountRow> catalogueCountRows(const state::AsyncValue<CatalogueStats>& value) {
    QList<CatalogueCountRow> rows;
    const CatalogueStats* stats = value.value();
    if (!stats) return rows;
    rows.reserve(stats->categories.size());
    for (const Category& c : stats->categories) rows.append({c.categoryName(), stats->forId(c.categoryId())});
    // Stable, so categories with equal counts keep the order of the statistics: counts 5, 9, 5
    // become 9, then the first 5, then the second.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CatalogueCountRow& a, const CatalogueCountRow& b) { return a.count > b.count; });
    return rows;
}

namespace {

QString catalogueText(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

// What a section shows of its kind, in the kinds' order.
struct KindFacts {
    QStringView name;
    QStringView icon;
    const char* titleKey;
    const char* unitKey;
};
// The table is indexed by the enum's value, so its entries must stay in the order of
// CatalogueKind, and a new kind needs an entry here or the lookup reads past the end.
const KindFacts& factsOf(CatalogueKind kind) {
    static const KindFacts table[] = {
        {u"live", u"live_tv", "live_tv", "unit_channels"},
        {u"movies", u"movie", "movies", "unit_movies"},
        {u"series", u"grid_view", "series_and_shows", "unit_series"},
    };
    return table[static_cast<int>(kind)];
}

} // namespace

MyCatalogueSection::MyCatalogueSection(CatalogueKind kind, Reader read, state::CellBase* cell, QObject* parent)
    : QObject(parent), m_kind(kind), m_read(std::move(read)) {
    // Queued, so refresh() runs from the event loop and not inside the cell's own change signal.
    if (cell) connect(cell, &state::CellBase::changed, this, &MyCatalogueSection::refresh, Qt::QueuedConnection);
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &MyCatalogueSection::refresh);
    // The signals report only later changes, so the first summary and rows are filled in here.
    refresh();
}

QString MyCatalogueSection::kindName() const { return factsOf(m_kind).name.toString(); }

QString MyCatalogueSection::icon() const { return factsOf(m_kind).icon.toString(); }

QString MyCatalogueSection::title() const { return catalogueText(factsOf(m_kind).titleKey); }

QList<CatalogueCountRow> MyCatalogueSection::countRows() const { return {m_rows.rows().begin(), m_rows.rows().end()}; }

void MyCatalogueSection::setExpanded(bool expanded) {
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    Q_EMIT expandedChanged();
}

void MyCatalogueSection::refresh() {
    // An empty reader gives the loading value, which leads to the counting text and no rows.
    const state::AsyncValue<CatalogueStats> value = m_read ? m_read() : state::AsyncValue<CatalogueStats>::loading();
    m_summary = catalogueSummary(value, {catalogueText("counting"), catalogueText("couldnt_load_counts"),
                                         catalogueText(factsOf(m_kind).unitKey), catalogueText("categories")});
    const QList<CatalogueCountRow> rows = catalogueCountRows(value);
    m_rows.setRows({rows.begin(), rows.end()});
    Q_EMIT changed();
}

MyCatalogueState::MyCatalogueState(QObject* parent) : MyCatalogueState(ui::appContainer(), parent) {}

MyCatalogueState::MyCatalogueState(state::Container* container, QObject* parent) : QObject(parent) {
    // Each section is a child of this object and dies with it; the list and the row model only
    // borrow the pointer. The model takes whole lists, so the rows are copied, extended and set
    // again. The order of the calls is the page order.
    const auto add = [this](CatalogueKind kind, MyCatalogueSection::Reader read, state::CellBase* cell) {
        auto* section = new MyCatalogueSection(kind, std::move(read), cell, this);
        m_sections.append(section);
        std::vector<CatalogueSectionRow> rows = m_sectionRows.rows();
        rows.push_back({section->kindName(), section});
        m_sectionRows.setRows(std::move(rows));
    };
    // Without a container the page still gets its three sections, each staying in the counting
    // state.
    if (!container) {
        for (CatalogueKind kind : {CatalogueKind::live, CatalogueKind::movies, CatalogueKind::series})
            add(kind, {}, nullptr);
        return;
    }
    auto& c = *container;
    // The readers capture the bare container pointer, so the container must outlive this object.
    add(
        CatalogueKind::live, [container] { return container->read(state::liveCatalogueStatsProvider); },
        &c.cell(state::liveCatalogueStatsProvider));
    add(
        CatalogueKind::movies, [container] { return container->read(state::movieCatalogueStatsProvider); },
        &c.cell(state::movieCatalogueStatsProvider));
    add(
        CatalogueKind::series, [container] { return container->read(state::seriesCatalogueStatsProvider); },
        &c.cell(state::seriesCatalogueStatsProvider));
}

MyCatalogueSection* MyCatalogueState::section(CatalogueKind kind) const {
    for (MyCatalogueSection* s : m_sections)
        if (s->kind() == kind) return s;
    return nullptr;
}

} // namespace tarvo::features::films
