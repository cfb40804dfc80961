#include "MyCatalogueState.h"

#include "core/i18n/LocaleController.h"
#include "features/films/CatalogueFilterBarRules.h"
#include "state/app/UiContext.h"
#include "state/vod/CatalogueStatsCells.h"

#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::films {

CatalogueSummary catalogueSummary(const state::AsyncValue<CatalogueStats>& value, const SummaryWords& words) {
    if (value.hasError()) return {false, words.failed};
    const CatalogueStats* stats = value.value();
    if (!stats) return {true, words.counting};
    QString text = stats->complete ? QString() : u"≈ "_s;
    text += ui::formatCatalogueCount(stats->total) + u' ' + words.unit + u" · "_s +
            ui::formatCatalogueCount(stats->categories.size()) + u' ' + words.categories;
    return {false, text};
}

QList<CatalogueCountRow> catalogueCountRows(const state::AsyncValue<CatalogueStats>& value) {
    QList<CatalogueCountRow> rows;
    const CatalogueStats* stats = value.value();
    if (!stats) return rows;
    rows.reserve(stats->categories.size());
    for (const Category& c : stats->categories) rows.append({c.categoryName(), stats->forId(c.categoryId())});
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CatalogueCountRow& a, const CatalogueCountRow& b) { return a.count > b.count; });
    return rows;
}

namespace {

QString catalogueText(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

} // namespace

MyCatalogueSection::MyCatalogueSection(CatalogueKind kind, Reader read, state::CellBase* cell, QObject* parent)
    : QObject(parent), m_kind(kind), m_read(std::move(read)) {
    if (cell) connect(cell, &state::CellBase::changed, this, &MyCatalogueSection::refresh, Qt::QueuedConnection);
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &MyCatalogueSection::refresh);
    refresh();
}

QString MyCatalogueSection::kindName() const {
    switch (m_kind) {
    case CatalogueKind::live: return u"live"_s;
    case CatalogueKind::movies: return u"movies"_s;
    case CatalogueKind::series: return u"series"_s;
    }
    return {};
}

QString MyCatalogueSection::icon() const {
    switch (m_kind) {
    case CatalogueKind::live: return u"live_tv"_s;
    case CatalogueKind::movies: return u"movie"_s;
    case CatalogueKind::series: return u"grid_view"_s;
    }
    return {};
}

QString MyCatalogueSection::title() const {
    switch (m_kind) {
    case CatalogueKind::live: return catalogueText("live_tv");
    case CatalogueKind::movies: return catalogueText("movies");
    case CatalogueKind::series: return catalogueText("series_and_shows");
    }
    return {};
}

QVariantList MyCatalogueSection::rows() const {
    QVariantList out;
    out.reserve(m_rows.size());
    for (const CatalogueCountRow& r : m_rows)
        out.append(QVariantMap{{u"name"_s, r.name}, {u"count"_s, ui::formatCatalogueCount(r.count)}});
    return out;
}

void MyCatalogueSection::setExpanded(bool expanded) {
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    Q_EMIT expandedChanged();
}

void MyCatalogueSection::refresh() {
    const char* unit = m_kind == CatalogueKind::live     ? "unit_channels"
                       : m_kind == CatalogueKind::movies ? "unit_movies"
                                                         : "unit_series";
    const state::AsyncValue<CatalogueStats> value = m_read ? m_read() : state::AsyncValue<CatalogueStats>::loading();
    m_summary = catalogueSummary(value, {catalogueText("counting"), catalogueText("couldnt_load_counts"),
                                         catalogueText(unit), catalogueText("categories")});
    m_rows = catalogueCountRows(value);
    Q_EMIT changed();
}

MyCatalogueState::MyCatalogueState(QObject* parent) : MyCatalogueState(ui::appContainer(), parent) {}

MyCatalogueState::MyCatalogueState(state::Container* container, QObject* parent) : QObject(parent) {
    const auto add = [this](CatalogueKind kind, MyCatalogueSection::Reader read, state::CellBase* cell) {
        m_sections.append(new MyCatalogueSection(kind, std::move(read), cell, this));
    };
    if (!container) {
        for (CatalogueKind kind : {CatalogueKind::live, CatalogueKind::movies, CatalogueKind::series})
            add(kind, {}, nullptr);
        return;
    }
    auto& c = *container;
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

QVariantList MyCatalogueState::sectionList() const {
    QVariantList out;
    for (MyCatalogueSection* s : m_sections) out.append(QVariant::fromValue(s));
    return out;
}

MyCatalogueSection* MyCatalogueState::section(CatalogueKind kind) const {
    for (MyCatalogueSection* s : m_sections)
        if (s->kind() == kind) return s;
    return nullptr;
}

} // namespace tarvo::features::films
