#pragma once

#include "state/lists/RowListModel.h"

#include <QString>

#include <vector>

namespace tarvo::test {

// A row of the kit's list widgets in tests: an id that stays with the item and a title that may
// change.
struct TileRow {
    QString id;
    QString title;
    bool operator==(const TileRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    // Roles, in order: "tileId" (string), "title" (string).
    static std::vector<state::RowRole<TileRow>> roles() {
        return {{"tileId", &TileRow::id}, {"title", &TileRow::title}};
    }
};

using TileModel = state::RowListModel<TileRow>;

// Rows "t0" … "t<n-1>" titled "Item 0" … "Item <n-1>" (or another word than "Item").
inline std::vector<TileRow> tileRows(int n, const QString& word = QStringLiteral("Item")) {
    std::vector<TileRow> rows;
    rows.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        rows.push_back({QStringLiteral("t%1").arg(i), QStringLiteral("%1 %2").arg(word).arg(i)});
    return rows;
}

} // namespace tarvo::test
