/*
 * Builds the rows of the live category rail from the container's cells and turns actions on a row
 * into selections, signals or focus moves. Cell, language, selection and search changes lead to
 * rebuild(), which gathers plain inputs, runs railEntries() over them and replaces both m_entries
 * and the model. Row indexes coming from the view refer to m_entries, so the two must be replaced
 * together. Focus passes between this rail and the channel column through two pulse cells, one for
 * each direction.
 */
#include "features/live/LiveCategoryRail.h"

#include "features/live/LiveColumnRules.h"
#include "features/live/LiveScreenState.h"
#include "features/live/LiveTexts.h"
#include "state/app/UiContext.h"
#include "state/categories/CategoryRails.h"
#include "state/groups/MediaGroupCells.h"
#include "state/hidden/HiddenContent.h"
#include "state/live/LiveCells.h"
#include "state/live/LiveListSeams.h"
#include "state/live/LiveSignals.h"

#include <QTimer>

namespace tarvo::ui {

namespace {

// An empty selectId stands for all channels, but the guide and show/hide rows pass one too;
// activate() therefore tells those apart by `kind`.
RailEntry fixed(const char* element, const char* node, const char* labelKey, const char* icon, bool selected,
                const QString& selectId, const char* kind = "select") {
    RailEntry e;
    e.elementKey = QString::fromLatin1(element);
    e.nodeKey = QString::fromLatin1(node);
    e.kind = QString::fromLatin1(kind);
    e.label = livesel::tr(QString::fromLatin1(labelKey));
    e.icon = QString::fromLatin1(icon);
    e.selected = selected;
    e.selectId = selectId;
    return e;
}

// A divider has no node key and no selection, so it can be neither restored to nor chosen. Its
// name keeps the element keys of two dividers distinct.
RailEntry divider(const char* name) {
    RailEntry e;
    e.elementKey = QStringLiteral("rail:div:") + QString::fromLatin1(name);
    e.kind = QStringLiteral("divider");
    return e;
}

} // namespace

// The two pin ids have no role, since only moreOptions() reads them, from m_entries. Note that
// elementKey is published as "entryKey".
std::vector<state::RowRole<RailEntry>> RailEntry::roles() {
    return {{"entryKey", &RailEntry::elementKey}, {"nodeKey", &RailEntry::nodeKey},
            {"kind", &RailEntry::kind},           {"label", &RailEntry::label},
            {"icon", &RailEntry::icon},           {"iconColour", &RailEntry::iconColour},
            {"count", &RailEntry::count},         {"selected", &RailEntry::selected},
            {"indented", &RailEntry::indented},   {"selectId", &RailEntry::selectId}};
}

std::vector<RailEntry> railEntries(const RailInputs& in) {
    std::vector<RailEntry> out;
    const auto& sel = in.selection;
    // The fixed rows and their divider appear only without a search; with one, the rail is just
    // the matching pins and categories.
    if (in.query.isEmpty()) {
        out.push_back(fixed("rail:guide", "__guide__", "epg_guide", "grid_view", false, QString(), "guide"));
        out.push_back(fixed("rail:recent", "__recent__", "recently_watched", "history", sel == livesel::kRecent,
                            livesel::kRecent));
        RailEntry fav = fixed("rail:favourites", "__favourites__", "my_favourites", "favorite",
                              sel == livesel::kFavourites, livesel::kFavourites);
        fav.iconColour = QStringLiteral("#E53935");
        // An unknown count becomes -1, which hides it, while a known 0 stays 0.
        fav.count = in.favouritesCount.value_or(-1);
        out.push_back(fav);
        // Groups unfold under favourites while favourites or one of the groups is selected.
        // Without the second test, choosing a group would remove its own row from the rail.
        if (sel && (*sel == livesel::kFavourites || state::isGroupSel(*sel)))
            for (const auto& g : in.groups) {
                RailEntry e;
                e.elementKey = QStringLiteral("rail:g:") + g.id;
                e.nodeKey = state::groupSelId(g.id);
                e.kind = QStringLiteral("select");
                e.label = g.name;
                e.indented = true;
                e.count = g.count.value_or(-1);
                e.selectId = state::groupSelId(g.id);
                e.selected = sel == e.selectId;
                out.push_back(e);
            }
        out.push_back(fixed("rail:catchup", "__catchup__", "catch_up_tv", "history_toggle_off",
                            sel == livesel::kCatchup, livesel::kCatchup));
        // Selected when there is no selection at all, which is how "all channels" is represented.
        RailEntry all = fixed("rail:all", "__all__", "all", "", !sel, QString());
        all.count = in.allCount.value_or(-1);
        out.push_back(all);
        if (!in.categories.isEmpty())
            out.push_back(
                fixed("rail:showhide", "", "show_hide_groups", "visibility_off", false, QString(), "showhide"));
        out.push_back(divider("fixed"));
    }
    bool anyPin = false;
    for (const auto& p : in.pins) {
        // Only the name is lowered here, so the query must already be lower case, as
        // searchTextChanged() makes it. "news" keeps "World News" and drops "Sport".
        if (!in.query.isEmpty() && !p.name.toLower().contains(in.query)) continue;
        RailEntry e;
        // The selection id is made from playlist and category together, so equal category ids in
        // two playlists give separate pins.
        e.selectId = state::pinSelId(p.playlistId, p.categoryId);
        e.elementKey = QStringLiteral("rail:") + e.selectId;
        e.nodeKey = e.selectId;
        e.kind = QStringLiteral("pin");
        e.label = p.name;
        e.icon = QStringLiteral("push_pin");
        e.iconColour = QStringLiteral("#FDD835");
        e.selected = sel == e.selectId;
        e.pinPlaylistId = p.playlistId;
        e.pinCategoryId = p.categoryId;
        out.push_back(e);
        anyPin = true;
    }
    // Added only if a pin survived the search, so that no divider stands above the categories
    // alone.
    if (anyPin) out.push_back(divider("pins"));
    for (const auto& cat : in.categories) {
        if (!in.query.isEmpty() && !cat.name.toLower().contains(in.query)) continue;
        RailEntry e;
        e.elementKey = QStringLiteral("rail:c:") + cat.id;
        e.nodeKey = cat.id;
        e.kind = QStringLiteral("category");
        e.label = cat.name;
        e.count = cat.count.value_or(-1);
        // An empty optional equals no string, so with all channels selected no category is marked.
        e.selected = sel == cat.id;
        e.selectId = cat.id;
        out.push_back(e);
    }
    return out;
}

LiveCategoryRail::LiveCategoryRail(QObject* parent) : LiveCategoryRail(appContainer(), parent) {}

LiveCategoryRail::LiveCategoryRail(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    if (!m_container) return;
    auto& c = *m_container;
    // The pulse is a counter whose current value is the baseline: a bump made before this rail
    // existed must not pull focus to it.
    m_lastRestorePulse = c.read(state::liveRestoreCategoryFocusProvider);
    connect(&c.cell(state::liveRestoreCategoryFocusProvider), &state::CellBase::changed, this, [this] {
        if (!alive()) return;
        const int pulse = m_container->read(state::liveRestoreCategoryFocusProvider);
        if (pulse == m_lastRestorePulse) return;
        m_lastRestorePulse = pulse;
        Q_EMIT focusEntry(restoreKey());
    });
    const QString channel = QStringLiteral("channel");
    // Queued, so the rebuild reads the cells after the current change has been delivered, not in
    // the middle of it.
    for (state::CellBase* cell : std::initializer_list<state::CellBase*>{
             &c.cell(state::liveCategoriesProvider), &c.cell(state::pinnedRailRowsProvider),
             &c.cell(state::mediaGroupsProvider, channel), &c.cell(state::favouriteChannelRowsProvider),
             &c.cell(state::hiddenByPlaylistProvider, state::kHiddenChannels),
             &c.cell(state::hiddenByPlaylistProvider, state::kHiddenLiveCategories),
             &c.cell(state::hiddenLiveCategoriesProvider), &c.cell(state::liveChannelCountsProvider)})
        connect(cell, &state::CellBase::changed, this, &LiveCategoryRail::rebuild, Qt::QueuedConnection);
    // Labels are translated while the entries are built, so a new language needs new entries.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &LiveCategoryRail::rebuild);
    rebuild();
}

void LiveCategoryRail::setSelection(const QString& id) {
    const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    // The early return also ends the round trip when the view writes back the selection it was
    // just told about.
    if (next == m_selection) return;
    m_selection = next;
    rebuild();
    // The zero timer lets the view take in the new rows before it scrolls. Other selections leave
    // the scroll position alone.
    if (!m_selection || m_selection == livesel::kRecent) QTimer::singleShot(0, this, [this] { Q_EMIT scrollToTop(); });
}

void LiveCategoryRail::setScreenState(LiveScreenState* screen) {
    if (screen == m_screen) return;
    m_screen = screen;
    Q_EMIT changed();
}

RailInputs LiveCategoryRail::inputs() const {
    RailInputs in;
    if (!m_container) return in;
    auto& c = *m_container;
    in.selection = m_selection;
    in.query = m_query;
    if (const auto* groups = c.read(state::mediaGroupsProvider, QStringLiteral("channel")).value())
        for (const auto& g : *groups) in.groups.append({g.id, g.name, c.read(state::groupMemberCountProvider, g.id)});
    for (const auto& p : c.read(state::pinnedRailRowsProvider)) in.pins.append({p.playlistId, p.categoryId, p.name});
    const auto& stats = c.read(state::liveChannelCountsProvider);
    if (const auto* cats = c.read(state::liveCategoriesProvider).value())
        for (const Category& cat : *cats) {
            std::optional<int> count;
            // Once the counts are loaded, a category absent from them shows 0; until then it has
            // no count.
            if (stats) count = stats->perCategory.value(cat.categoryId(), 0);
            in.categories.append({cat.categoryId(), cat.categoryName(), count});
        }
    in.favouritesCount = favouritesCount(c.read(state::favouriteChannelRowsProvider),
                                         c.read(state::hiddenByPlaylistProvider, state::kHiddenChannels),
                                         c.read(state::hiddenByPlaylistProvider, state::kHiddenLiveCategories));
    in.allCount = allChannelsCount(stats, c.read(state::hiddenLiveCategoriesProvider).state());
    return in;
}

void LiveCategoryRail::rebuild() {
    if (!alive()) return;
    m_entries = railEntries(inputs());
    m_model.setRows(m_entries);
    Q_EMIT changed();
}

void LiveCategoryRail::searchTextChanged(const QString& text) {
    // Trimmed and lowered here, so that typing only a space or changing case rebuilds nothing.
    const QString next = text.trimmed().toLower();
    if (next == m_query) return;
    m_query = next;
    rebuild();
}

void LiveCategoryRail::activate(int index) {
    if (index < 0 || index >= int(m_entries.size()) || !m_screen) return;
    // A copy, because selecting a category can come back through setSelection() and rebuild
    // m_entries, which would invalidate a reference.
    const RailEntry e = m_entries.at(size_t(index));
    if (e.kind == u"guide") m_screen->selectMode(LiveScreenState::Guide);
    else if (e.kind == u"showhide") Q_EMIT settingsRequested();
    else if (e.kind != u"divider")
        m_screen->selectCategory(e.selectId, e.selectId.isEmpty() ? QStringLiteral("All") : e.label);
}

void LiveCategoryRail::moreOptions(int index) {
    if (index < 0 || index >= int(m_entries.size()) || !alive()) return;
    const RailEntry e = m_entries.at(size_t(index));
    if (e.kind == u"pin") {
        m_container->read(state::pinnedLiveCategoriesProvider).unpin(e.pinPlaylistId, e.pinCategoryId);
        // Rebuilds at once, without waiting for a queued cell change.
        rebuild();
    } else if (e.kind == u"category") {
        Q_EMIT categorySheetRequested(e.selectId, e.label);
    }
}

bool LiveCategoryRail::right() {
    if (!alive()) return false;
    // Reminders take focus through a signal of their own; for other selections the bumped pulse
    // makes LiveChannelColumn run restoreFocus().
    if (m_selection == livesel::kReminders) {
        Q_EMIT remindersFocusRequested();
        return true;
    }
    m_container->bump(state::liveRestoreChannelFocusProvider);
    return true;
}

// The index is good only until the next rebuild, so callers should look it up when they need it.
int LiveCategoryRail::indexOfNode(const QString& nodeKey) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].nodeKey == nodeKey) return int(i);
    return -1;
}

// Groups, pins and categories use their selection id as node key, so the selection can be returned
// as it is.
QString LiveCategoryRail::restoreKey() const { return m_selection.value_or(QStringLiteral("__all__")); }

} // namespace tarvo::ui
