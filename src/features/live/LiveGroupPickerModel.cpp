/*
 * Builds the rows of the live tab's group picker and turns a picked row into a signal.
 * livePickerRows() makes the whole list from the query, selection, categories, groups and
 * recordings count; the setters store these and call refresh(), which replaces the rows and then
 * emits changed(). choose() finds a row by its key and reads the action stored in it, so the
 * strings written by the row builders must match those it tests. A pick does not alter
 * m_selection; that takes a call to setSelection().
 */
#include "features/live/LiveGroupPickerModel.h"

#include <algorithm>

namespace tarvo::ui {

namespace {
// Headings and dividers carry no action, and choose() refuses them by their kind.
LivePickerRow heading(const QString& rowKey, const QString& textKey) {
    return {.rowKey = rowKey, .kind = QStringLiteral("heading"), .textKey = textKey};
}
LivePickerRow divider(const QString& rowKey) { return {.rowKey = rowKey, .kind = QStringLiteral("divider")}; }
// Callers fill either textKey, for the fixed entries, or text, for groups and categories whose
// names are shown as they are. The label is what chosen() sends along with the id.
LivePickerRow selectEntry(const QString& rowKey, const QString& textKey, const QString& text, const QString& icon,
                          bool selected, const QString& id, const QString& label) {
    return {.rowKey = rowKey,
            .kind = QStringLiteral("entry"),
            .textKey = textKey,
            .text = text,
            .icon = icon,
            .selected = selected,
            .action = QStringLiteral("select"),
            .selectId = id,
            .selectLabel = label};
}
// The action doubles as the row key, so an action can appear once in the list.
LivePickerRow actionEntry(const QString& action, const QString& textKey, const QString& icon,
                          const QString& subtitle = {}) {
    return {.rowKey = action,
            .kind = QStringLiteral("entry"),
            .textKey = textKey,
            .icon = icon,
            .subtitle = subtitle,
            .action = action};
}
} // namespace

std::vector<LivePickerRow> livePickerRows(const QString& query, const QString& selection,
                                          const std::vector<LiveNamedItem>& categories,
                                          const std::vector<LiveNamedItem>& groups, int recordingsCount) {
    // The query is matched without regard to case or outer spaces: " SPO " becomes "spo" and finds
    // "Sports".
    const QString needle = query.trimmed().toLower();
    std::vector<LivePickerRow> rows;
    // A search drops the fixed entries, groups, actions and headings, leaving a flat list of
    // matching categories. Group names are not searched.
    if (needle.isEmpty()) {
        rows.push_back(heading(QStringLiteral("head:fixed"), QStringLiteral("all")));
        rows.push_back(selectEntry(QStringLiteral("fixed:all"), QStringLiteral("all_channels"), {},
                                   QStringLiteral("grid_view"), selection.isEmpty(), {}, QStringLiteral("All")));
        rows.push_back(selectEntry(QStringLiteral("fixed:recent"), QStringLiteral("recently_watched"), {},
                                   QStringLiteral("history"), selection == kLiveSelRecent, kLiveSelRecent,
                                   QStringLiteral("Recently Watched")));
        rows.push_back(selectEntry(QStringLiteral("fixed:favourites"), QStringLiteral("favourites"), {},
                                   QStringLiteral("favorite"), selection == kLiveSelFavourites, kLiveSelFavourites,
                                   QStringLiteral("Favourites")));
        rows.push_back(selectEntry(QStringLiteral("fixed:sharedByMe"), QStringLiteral("shared_by_me"), {},
                                   QStringLiteral("outbox"), selection == kLiveSelSharedByMe, kLiveSelSharedByMe,
                                   QStringLiteral("Shared by me")));
        rows.push_back(divider(QStringLiteral("div:fixed")));
        if (!groups.empty()) {
            rows.push_back(heading(QStringLiteral("head:groups"), QStringLiteral("live_groups")));
            for (const auto& g : groups) {
                // The prefixed id, "__group__5" for group "5", is both compared with the selection
                // and sent on a pick, which lets isGroupSel() tell it from a category id.
                const QString id = groupSelId(g.id);
                rows.push_back(selectEntry(QStringLiteral("group:") + g.id, {}, g.name, QStringLiteral("star"),
                                           selection == id, id, g.name));
            }
        }
        // Outside the check above, so both group actions remain when there are no groups.
        rows.push_back(
            actionEntry(QStringLiteral("editGroups"), QStringLiteral("edit_groups"), QStringLiteral("edit")));
        rows.push_back(actionEntry(QStringLiteral("showHideGroups"), QStringLiteral("show_hide_groups"),
                                   QStringLiteral("visibility")));
        // The count becomes the entry's subtitle, "3" for three recordings; at 0 or below the
        // entry is left out.
        if (recordingsCount > 0) {
            rows.push_back(actionEntry(QStringLiteral("recordings"), QStringLiteral("recordings"),
                                       QStringLiteral("fiber_manual_record"), QString::number(recordingsCount)));
        }
        rows.push_back(divider(QStringLiteral("div:categories")));
        rows.push_back(heading(QStringLiteral("head:categories"), QStringLiteral("all")));
    }
    // The "cat:" and "group:" prefixes keep row keys distinct when a category and a group share an
    // id.
    for (const auto& c : categories) {
        if (!needle.isEmpty() && !c.name.toLower().contains(needle)) continue;
        rows.push_back(selectEntry(QStringLiteral("cat:") + c.id, {}, c.name, QStringLiteral("public"),
                                   selection == c.id, c.id, c.name));
    }
    return rows;
}

// Refreshing here gives the fixed entries and group actions before any input is set.
LiveGroupPickerModel::LiveGroupPickerModel(QObject* parent) : QObject(parent) { refresh(); }

// Rebuilds the full list at every call. There is no deferral as in LiveChipStripModel, so each
// input that changes during setup causes its own rebuild.
void LiveGroupPickerModel::refresh() {
    m_rows.setRows(livePickerRows(m_query, m_selection, m_categories, m_groups, m_recordingsCount));
    Q_EMIT changed();
}

void LiveGroupPickerModel::setSelection(const QString& selection) {
    if (selection == m_selection) return;
    m_selection = selection;
    refresh();
}

// Keeps the list as given beside the parsed items, and the rows use the parsed ones. An unset list
// simply means no categories, with no cell to fall back on.
void LiveGroupPickerModel::setCategories(const QVariant& list) {
    m_categoriesInput = list;
    m_categories = namedItemsOf(list);
    refresh();
}

void LiveGroupPickerModel::setGroups(const QVariant& list) {
    m_groupsInput = list;
    m_groups = namedItemsOf(list);
    refresh();
}

void LiveGroupPickerModel::setRecordingsCount(int count) {
    // The same count again neither rebuilds the rows nor emits changed().
    if (count == m_recordingsCount) return;
    m_recordingsCount = count;
    refresh();
}

void LiveGroupPickerModel::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    refresh();
}

// Returns true when the key belongs to an entry, and false for a heading, a divider or a key not
// in the current rows, such as an entry that the query has filtered out.
bool LiveGroupPickerModel::choose(const QString& rowKey) {
    const auto& rows = m_rows.rows();
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const LivePickerRow& r) { return r.rowKey == rowKey; });
    if (it == rows.end() || it->kind != u"entry") return false;
    // Copied: a signal's receiver may change the list.
    const LivePickerRow row = *it;
    // At most one signal goes out per pick. A new action needs a branch here as well as a row,
    // since an unmatched one still returns true without sending anything.
    if (row.action == u"select") Q_EMIT chosen(row.selectId, row.selectLabel);
    else if (row.action == u"editGroups") Q_EMIT editGroupsRequested();
    else if (row.action == u"showHideGroups") Q_EMIT showHideGroupsRequested();
    else if (row.action == u"recordings") Q_EMIT recordingsRequested();
    return true;
}

} // namespace tarvo::ui
