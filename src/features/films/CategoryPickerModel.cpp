/*
 * Turns category and group lists, a selected id, a filter text and two switches into the flat list
 * of rows a picker shows. Each setter ignores an unchanged value, stores a changed one in the
 * shared inputs and calls rebuild(), which recomputes the whole list and then signals. Row order,
 * filtering and selection are decided in free functions over plain values, so they work without a
 * model object.
 */
#include "features/films/CategoryPickerModel.h"

#include "core/i18n/LocaleController.h"
#include "state/groups/MediaGroupCells.h"
#include "state/vod/CatalogueLists.h"

namespace tarvo::ui {

namespace {

QString pickerTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

// An entry that is not a map, or lacks "id" or "name", yields empty strings instead of being
// dropped, so the result keeps the input's length and order.
QList<NamedChoice> namedChoices(const QVariantList& list) {
    QList<NamedChoice> out;
    for (const QVariant& v : list) {
        const QVariantMap m = v.toMap();
        out.push_back({m.value(QStringLiteral("id")).toString(), m.value(QStringLiteral("name")).toString()});
    }
    return out;
}

QString kindName(CategoryPickerRow::Kind kind) {
    switch (kind) {
    case CategoryPickerRow::Kind::all: return QStringLiteral("all");
    case CategoryPickerRow::Kind::cinema: return QStringLiteral("cinema");
    case CategoryPickerRow::Kind::group: return QStringLiteral("group");
    case CategoryPickerRow::Kind::editGroups: return QStringLiteral("editGroups");
    case CategoryPickerRow::Kind::category: break;
    }
    return QStringLiteral("category");
}

} // namespace

std::vector<state::RowRole<CategoryPickerRow>> CategoryPickerRow::roles() {
    return {{"kind", [](const CategoryPickerRow& r) { return QVariant(kindName(r.kind)); }},
            {"pickId", &CategoryPickerRow::pickId},
            {"label", &CategoryPickerRow::label},
            {"selected", &CategoryPickerRow::selected}};
}

std::vector<CategoryPickerRow> categoryPickerRows(const CategoryPickerInputs& in, const QString& allLabel,
                                                  const QString& editGroupsLabel) {
    using Kind = CategoryPickerRow::Kind;
    // Trimming makes a filter of spaces count as empty. " Cat " becomes "cat", which "all
    // categories" contains, so that row stays; "drama" drops it.
    const QString f = in.filter.trimmed().toLower();
    std::vector<CategoryPickerRow> rows;
    // The English words on purpose, whatever the language.
    if (f.isEmpty() || QStringLiteral("all categories").contains(f))
        rows.push_back({Kind::all, QString(), allLabel, in.selectedId.isEmpty()});
    if (f.isEmpty()) {
        if (in.showCinemaEntry)
            rows.push_back({Kind::cinema, state::kCinemaSelectionId,
                            i18n::trKey(QStringLiteral("whats_on_at_the_movies")),
                            in.selectedId == state::kCinemaSelectionId});
        for (const NamedChoice& g : in.groups) {
            // A group is reported and compared by its groupSelId() form, so selectedId must hold
            // that form, not the raw group id, for the row to be marked.
            const QString sel = state::groupSelId(g.id);
            rows.push_back({Kind::group, sel, g.name, in.selectedId == sel});
        }
        // The pickId is empty like that of the all-categories row, so only the kind tells the two
        // apart.
        if (in.canEditGroups) rows.push_back({Kind::editGroups, QString(), editGroupsLabel, false});
    }
    // An empty selectedId belongs to the all-categories row; without the isEmpty() test a category
    // with an empty id would be marked as well.
    for (const NamedChoice& c : in.categories)
        if (f.isEmpty() || c.name.toLower().contains(f))
            rows.push_back({Kind::category, c.id, c.name, !in.selectedId.isEmpty() && c.id == in.selectedId});
    return rows;
}

bool categoryPickerShowsNoMatch(const std::vector<CategoryPickerRow>& rows) {
    for (const CategoryPickerRow& r : rows)
        if (r.kind == CategoryPickerRow::Kind::category || r.kind == CategoryPickerRow::Kind::all) return false;
    return true;
}

CategoryPickerModel::CategoryPickerModel(QObject* parent) : QObject(parent) { rebuild(); }

void CategoryPickerModel::setCategories(const QVariantList& list) {
    if (list == m_categories) return;
    m_categories = list;
    m_in.categories = namedChoices(list);
    rebuild();
}

void CategoryPickerModel::setGroups(const QVariantList& list) {
    if (list == m_groups) return;
    m_groups = list;
    m_in.groups = namedChoices(list);
    rebuild();
}

void CategoryPickerModel::setSelectedId(const QString& id) {
    if (id == m_in.selectedId) return;
    m_in.selectedId = id;
    rebuild();
}

void CategoryPickerModel::setFilter(const QString& text) {
    if (text == m_in.filter) return;
    m_in.filter = text;
    rebuild();
}

void CategoryPickerModel::setShowCinemaEntry(bool on) {
    if (on == m_in.showCinemaEntry) return;
    m_in.showCinemaEntry = on;
    rebuild();
}

void CategoryPickerModel::setCanEditGroups(bool on) {
    if (on == m_in.canEditGroups) return;
    m_in.canEditGroups = on;
    rebuild();
}

// Scans the current rows, so the index shifts with the filter and is -1 when the selected entry is
// filtered out.
int CategoryPickerModel::firstSelected() const {
    const auto& r = m_rows.rows();
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i].selected) return int(i);
    return -1;
}

void CategoryPickerModel::rebuild() {
    auto rows = categoryPickerRows(m_in, pickerTr(QStringLiteral("all_categories")),
                                   pickerTr(QStringLiteral("edit_groups")));
    // Must run before the move below, which gives the rows away.
    m_noMatch = categoryPickerShowsNoMatch(rows);
    m_rows.setRows(std::move(rows));
    // Both signals go out whichever input changed, and only after the flag and the rows are
    // updated, so a handler reads the new state.
    Q_EMIT inputsChanged();
    Q_EMIT rowsChanged();
}

} // namespace tarvo::ui
