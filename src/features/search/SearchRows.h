#pragma once

// What the search screen shows for a state of the results cell: the four tab chips with their
// counts, and for the shown tab either the sections (a header per kind, then its hits) or the
// panel that stands in for them.

#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"
#include "state/search/GlobalSearch.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarvo::ui {

// One chip of the tab row. Roles: "tab" (int), "label" ("Live 200+"), "selected" (bool).
struct SearchTabChip {
    int tab{0};
    QString label;
    bool selected{false};
    bool operator==(const SearchTabChip&) const = default;
    [[nodiscard]] int key() const { return tab; }
    static std::vector<state::RowRole<SearchTabChip>> roles() {
        return {{"tab", &SearchTabChip::tab}, {"label", &SearchTabChip::label}, {"selected", &SearchTabChip::selected}};
    }
};

// One line of the results list: a section header or a hit. Roles: "rowKey", "header" (bool),
// "kind" (int: 0 channel, 1 film, 2 series), "title" (for a header the kind and its count),
// "meta", "image", "first" (the very first hit, which Up leaves for the chips).
struct SearchRow {
    QString rowKey;
    bool header{false};
    int kind{0};
    QString title;
    QString meta;
    QString image;
    bool first{false};
    bool operator==(const SearchRow&) const = default;
    [[nodiscard]] const QString& key() const { return rowKey; }
    static std::vector<state::RowRole<SearchRow>> roles() {
        return {{"rowKey", &SearchRow::rowKey}, {"header", &SearchRow::header}, {"kind", &SearchRow::kind},
                {"title", &SearchRow::title},   {"meta", &SearchRow::meta},     {"image", &SearchRow::image},
                {"first", &SearchRow::first}};
    }
};

// A panel in place of the rows: an icon name, a title and a message.
struct SearchPanel {
    QString icon;
    QString title;
    QString message;
    bool operator==(const SearchPanel&) const = default;
};

// The chips' labels: the tab's name, a space and its count ("—" on failure, "+" when capped).
// `latest` is the newest results that exist (none at first: every count reads 0).
[[nodiscard]] std::vector<SearchTabChip> searchTabChips(const state::SearchResults* latest, bool inError, int shownTab);

// The line under a hit's title: its type, its year and its rating ("★ 7.5"), joined by " · ".
[[nodiscard]] QString searchMetaLine(const state::SearchResult& hit);
// The title as a row shows it: films and series with a leading brand tag spelt out.
[[nodiscard]] QString searchRowTitle(const state::SearchResult& hit);

// The results area for a loaded result: rows (with the hit behind each) or a panel.
struct SearchBody {
    std::vector<SearchRow> rows;
    std::vector<std::optional<state::SearchResult>> hits;
    std::optional<SearchPanel> panel;
};

[[nodiscard]] SearchBody searchBodyOf(const state::SearchResults& results, const QString& query, int shownTab);
// The panel of a results cell in error.
[[nodiscard]] SearchPanel searchFailedPanel();

} // namespace tarvo::ui
