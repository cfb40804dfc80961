/*
 * Keeps the category the guide page shows together with the name for its bar, and builds the rows
 * of the category picker. The page state copies the live categories from a container cell and
 * resolves the name of a preset id once they are known; a choice from the picker brings its own
 * name. The picker model holds categories, current id and search text, and rebuilds its rows after
 * a change to one of them. Free functions do the filtering, focus and scroll arithmetic, so they
 * depend on nothing but their arguments.
 */
#include "StandaloneGuideState.h"

#include "core/i18n/LocaleController.h"
#include "state/app/UiContext.h"
#include "state/live/LiveCells.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::guide {

QString guideBarLabel(const std::optional<QString>& categoryId, const std::optional<QString>& name) {
    auto& strings = i18n::LocaleController::instance();
    if (!categoryId) return strings.tr(u"all"_s);
    return name ? *name : strings.tr(u"guide"_s);
}

std::optional<QString> categoryNameOf(const std::vector<GuideCategory>& categories, const QString& categoryId) {
    std::optional<QString> name;
    for (const GuideCategory& c : categories)
        if (c.id == categoryId) name = c.name;
    return name;
}

StandaloneGuideState::StandaloneGuideState(QObject* parent) : StandaloneGuideState(ui::appContainer(), parent) {}

StandaloneGuideState::StandaloneGuideState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(*container) {
    connect(&m_container.cell(state::liveCategoriesProvider), &state::CellBase::changed, this,
            &StandaloneGuideState::refresh, Qt::QueuedConnection);
    // The bar's "all" and "guide" follow the language.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &StandaloneGuideState::changed);
    // Picks up categories that are already loaded, for which no change signal would come.
    refresh();
}

void StandaloneGuideState::setInitialCategory(const QString& id) {
    const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    // Setting the same id again returns early and so keeps a name that choose stored.
    if (next == m_categoryId) return;
    m_categoryId = next;
    m_name.reset();
    // Before the first non-empty list there is nothing to search; refresh then does the lookup
    // when the list arrives.
    if (m_nameLooked && m_categoryId) m_name = categoryNameOf(m_categories, *m_categoryId);
    Q_EMIT changed();
}

void StandaloneGuideState::refresh() {
    // Loading or failed categories count as none.
    const auto* list = m_container.read(state::liveCategoriesProvider).value();
    m_categories.clear();
    if (list)
        for (const Category& c : *list) m_categories.push_back({c.categoryId(), c.categoryName()});
    // Runs once, at the first non-empty list, even if no category is set. Later reloads leave the
    // name alone, so one given by choose is not overwritten.
    if (!m_nameLooked && !m_categories.empty()) {
        m_nameLooked = true;
        if (m_categoryId) m_name = categoryNameOf(m_categories, *m_categoryId);
    }
    Q_EMIT changed();
}

QVariantList StandaloneGuideState::categories() const {
    QVariantList out;
    for (const GuideCategory& c : m_categories) out.append(QVariantMap{{u"id"_s, c.id}, {u"name"_s, c.name}});
    return out;
}

// Trusts the name passed in and does no lookup.
void StandaloneGuideState::choose(const QString& id, const QString& name, bool all) {
    if (all) {
        m_categoryId.reset();
        m_name.reset();
    } else {
        m_categoryId = id;
        m_name = name;
    }
    Q_EMIT changed();
}

std::vector<state::RowRole<PickerRow>> PickerRow::roles() {
    return {{"rowKey", &PickerRow::rowKey},
            {"name", &PickerRow::name},
            {"all", &PickerRow::all},
            {"selected", &PickerRow::selected}};
}

std::vector<PickerRow> pickerRows(const std::vector<GuideCategory>& categories, const std::optional<QString>& currentId,
                                  const QString& query) {
    std::vector<PickerRow> rows;
    // " Sp " becomes "sp" and matches "Sports"; a search of spaces alone counts as none.
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty()) rows.push_back({QString(), QString(), true, !currentId});
    for (const GuideCategory& c : categories)
        if (needle.isEmpty() || c.name.toLower().contains(needle))
            rows.push_back({c.id, c.name, false, currentId && *currentId == c.id});
    return rows;
}

int pickerFocusRow(const std::vector<PickerRow>& rows, bool searching) {
    if (rows.empty()) return -1;
    // A search puts the focus on the first result even if the current category is among the
    // results.
    if (searching) return 0;
    const auto current = std::find_if(rows.cbegin(), rows.cend(), [](const PickerRow& r) { return r.selected; });
    // No selected row, as when the current id is not in the list, gives -1.
    return current == rows.cend() ? -1 : int(current - rows.cbegin());
}

qreal pickerStartScroll(const std::vector<GuideCategory>& categories, const std::optional<QString>& currentId) {
    int k = 0;
    if (currentId) {
        const auto found = std::find_if(categories.cbegin(), categories.cend(),
                                        [&](const GuideCategory& c) { return c.id == *currentId; });
        // Adds 1 for the all-channels row at the top. An unknown id leaves 0 and the list starts
        // at the top.
        if (found != categories.cend()) k = int(found - categories.cbegin()) + 1;
    }
    // Leaves two rows above the current one: index 4 gives k = 5 and a scroll of 3 x 56 = 168,
    // while k = 2 gives 0.
    return k > 2 ? qreal(k - 2) * GuideCategoryPickerModel::kRowHeight : 0;
}

// Builds at once so that the all-channels row exists before any property is set.
GuideCategoryPickerModel::GuideCategoryPickerModel(QObject* parent) : QObject(parent) { rebuild(); }

void GuideCategoryPickerModel::setCategories(const QVariantList& list) {
    m_list = list;
    m_categories.clear();
    for (const QVariant& v : list) {
        const QVariantMap m = v.toMap();
        m_categories.push_back({m.value(u"id"_s).toString(), m.value(u"name"_s).toString()});
    }
    // Sent before the rebuild because startScroll, which it announces, depends on the inputs and
    // not on the rows.
    Q_EMIT inputsChanged();
    rebuild();
}

void GuideCategoryPickerModel::setCurrentId(const QString& id) {
    const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (next == m_current) return;
    m_current = next;
    Q_EMIT inputsChanged();
    rebuild();
}

void GuideCategoryPickerModel::setQuery(const QString& query) {
    // Compares the raw text, so an added space still triggers a rebuild although the trimmed
    // search is the same.
    if (query == m_query) return;
    m_query = query;
    Q_EMIT inputsChanged();
    rebuild();
}

void GuideCategoryPickerModel::rebuild() {
    m_rows.setRows(pickerRows(m_categories, m_current, m_query));
    // Must follow setRows: focusRow reads the stored rows and would otherwise be worked out from
    // the old ones.
    Q_EMIT rowsChanged();
}

} // namespace tarvo::features::guide
