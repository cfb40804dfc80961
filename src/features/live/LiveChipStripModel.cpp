/*
 * Turns a selection id, the category and group lists and a few counts into the chip rows and
 * dropdown label of the live tab's strip. Free functions do the work on plain values;
 * LiveChipStripModel stores the inputs, and refresh() runs them all and emits changed() last, so
 * readers find chips and label in step. Refreshes come from the setters that affect the lists and
 * from two container cells. Between classBegin() and componentComplete() refresh() does nothing,
 * so inputs set then are just stored. A picked chip leaves as chosen(); m_selection itself changes
 * through setSelection() alone.
 */
#include "features/live/LiveChipStripModel.h"

#include "state/app/UiContext.h"
#include "state/live/LiveCells.h"
#include "state/live/RecentChannelCells.h"

#include <algorithm>

namespace tarvo::ui {

// An entry that is not a map converts to an empty map, so it is skipped for want of an id. Order
// and duplicate ids are kept.
std::vector<LiveNamedItem> namedItemsOf(const QVariant& list) {
    std::vector<LiveNamedItem> out;
    for (const QVariant& entry : list.toList()) {
        const QVariantMap map = entry.toMap();
        const QString id = map.value(QStringLiteral("id")).toString();
        if (id.isEmpty()) continue;
        out.push_back({id, map.value(QStringLiteral("name")).toString()});
    }
    return out;
}

QVariantList variantListOf(const std::vector<LiveNamedItem>& items) {
    QVariantList out;
    out.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items)
        out.push_back(QVariantMap{{QStringLiteral("id"), item.id}, {QStringLiteral("name"), item.name}});
    return out;
}

// Selection ids without a chip here, such as a group's or kLiveSelSharedByMe, leave every chip
// unselected. The last field of a row is the fixed label sent with a pick, separate from the
// translation key the chip shows.
std::vector<LiveChipRow> liveChipRows(const QString& selection, int recentCount, int unseenCount) {
    std::vector<LiveChipRow> rows;
    if (recentCount > 0) {
        rows.push_back({QStringLiteral("recent"), QStringLiteral("recent"), QStringLiteral("history"), 0,
                        selection == kLiveSelRecent, kLiveSelRecent, QStringLiteral("Recently Watched")});
    }
    rows.push_back({QStringLiteral("all"), QStringLiteral("all"), QString(), 0, selection.isEmpty(), QString(),
                    QStringLiteral("All")});
    rows.push_back({QStringLiteral("favourites"), QString(), QStringLiteral("favorite"), 0,
                    selection == kLiveSelFavourites, kLiveSelFavourites, QStringLiteral("Favourites")});
    // A negative unseen count is raised to 0, the value that shows no pill.
    rows.push_back({QStringLiteral("shared"), QStringLiteral("shared"), QStringLiteral("people"),
                    std::max(0, unseenCount), selection == kLiveSelSharedWithMe, kLiveSelSharedWithMe,
                    QStringLiteral("Shared with me")});
    return rows;
}

LiveDropdownLabel liveDropdownLabel(const QString& selection, const std::vector<LiveNamedItem>& categories,
                                    const std::vector<LiveNamedItem>& groups) {
    auto firstWithId = [](const std::vector<LiveNamedItem>& items, const QString& id) {
        return std::find_if(items.begin(), items.end(), [&](const LiveNamedItem& i) { return i.id == id; });
    };
    // For "__group__7" the group with id "7" is looked up. If there is none, the full string is
    // still tried as a category id, and failing that the general label is returned without
    // highlight.
    if (isGroupSel(selection)) {
        const auto group = firstWithId(groups, groupIdOf(selection));
        if (group != groups.end()) return {group->name, false, true};
    }
    if (!selection.isEmpty()) {
        const auto category = firstWithId(categories, selection);
        if (category != categories.end()) return {category->name, false, true};
    }
    return {QStringLiteral("live_categories_label"), true, false};
}

// Made by QML: the lists follow at componentComplete, once the inputs are set.
LiveChipStripModel::LiveChipStripModel(QObject* parent) : QObject(parent), m_container(appContainer()) {
    followCells();
}

LiveChipStripModel::LiveChipStripModel(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    followCells();
    refresh();
}

void LiveChipStripModel::componentComplete() {
    // Cleared first, since refresh() returns at once while it is set.
    m_deferred = false;
    refresh();
}

// A change of either cell rebuilds everything, even when the matching input is given and the
// cell's value is not used. Without a container the model works from its inputs alone.
void LiveChipStripModel::followCells() {
    if (!m_container) return;
    for (state::CellBase* cell :
         std::initializer_list<state::CellBase*>{&m_container->cell(state::liveCategoriesProvider),
                                                 &m_container->cell(state::recentlyWatchedChannelsProvider)}) {
        connect(cell, &state::CellBase::changed, this, &LiveChipStripModel::refresh);
    }
}

int LiveChipStripModel::recentCount() const {
    // A given count wins, including 0, which hides the "recent" chip. The default -1 reads as 0
    // without a container or while inputs are still being set, so the cell is not read early.
    if (m_recentInput >= 0 || !m_container || m_deferred) return std::max(0, m_recentInput);
    const auto& recent = m_container->read(state::recentlyWatchedChannelsProvider);
    return recent.data ? static_cast<int>(recent.data->size()) : 0;
}

void LiveChipStripModel::refresh() {
    if (m_deferred) return;
    // An empty list counts as given: it yields no categories and the cell stays unread.
    if (m_categoriesInput.isValid() && !m_categoriesInput.isNull()) {
        m_categories = namedItemsOf(m_categoriesInput);
    } else {
        m_categories.clear();
        if (m_container) {
            // Empty until loaded; the previous list stays while it reloads.
            const auto& loaded = m_container->read(state::liveCategoriesProvider);
            if (loaded.data) {
                m_categories.reserve(static_cast<size_t>(loaded.data->size()));
                for (const auto& c : *loaded.data) m_categories.push_back({c.categoryId(), c.categoryName()});
            }
        }
    }
    m_groups = namedItemsOf(m_groupsInput);
    // Must follow both lists, because the label's name is looked up in them.
    m_dropdown = liveDropdownLabel(m_selection, m_categories, m_groups);
    m_chips.setRows(liveChipRows(m_selection, recentCount(), m_unseenCount));
    Q_EMIT changed();
}

void LiveChipStripModel::setPart(StripPart part) {
    if (part == m_part) return;
    m_part = part;
    Q_EMIT changed();
}

void LiveChipStripModel::setSelection(const QString& selection) {
    if (selection == m_selection) return;
    m_selection = selection;
    refresh();
}

// Lists are not compared with the previous value, so once setup is complete each write rebuilds
// the rows and emits changed().
void LiveChipStripModel::setCategories(const QVariant& list) {
    m_categoriesInput = list;
    refresh();
}

void LiveChipStripModel::setGroups(const QVariant& list) {
    m_groupsInput = list;
    refresh();
}

void LiveChipStripModel::setRecentCount(int count) {
    // Compares the raw input, not recentCount(): going from -1 to 0 matters even if both read 0,
    // as it stops following the cell.
    if (count == m_recentInput) return;
    m_recentInput = count;
    refresh();
}

void LiveChipStripModel::setUnseenCount(int count) {
    if (count == m_unseenCount) return;
    m_unseenCount = count;
    refresh();
}

// No chip or label depends on this count, so changed() is enough and nothing is rebuilt.
void LiveChipStripModel::setRecordingsCount(int count) {
    if (count == m_recordingsCount) return;
    m_recordingsCount = count;
    Q_EMIT changed();
}

// Looks only among the rows now in the strip, so "recent" sends nothing while that chip is absent.
void LiveChipStripModel::chooseChip(const QString& chipId) {
    const auto& rows = m_chips.rows();
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const LiveChipRow& r) { return r.chipId == chipId; });
    if (it == rows.end()) return;
    Q_EMIT chosen(it->selectId, it->selectLabel);
}

} // namespace tarvo::ui
