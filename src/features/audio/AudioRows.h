#pragma once

// The rows the audio screens' lists show, and how a list's cell reads as a screen status.

#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QString>

namespace tarvo::features::audio {

// A chip of a strip (genres, letters, topics). Roles: "label", "selected".
struct AudioChipRow {
    QString id;
    QString label;
    bool selected{false};
    bool operator==(const AudioChipRow&) const = default;
    [[nodiscard]] QString key() const { return id; }
    static std::vector<state::RowRole<AudioChipRow>> roles();
};

// A tile of a result grid or a row of a list. Roles: "title", "line" (the second line, may be
// empty), "image" (an http(s) picture or empty), "number" (from 1, for chapters).
struct AudioItemRow {
    QString id;
    QString title;
    QString line;
    QString image;
    int number{0};
    bool operator==(const AudioItemRow&) const = default;
    [[nodiscard]] QString key() const { return id; }
    static std::vector<state::RowRole<AudioItemRow>> roles();
};

// "loading" (nothing yet), "error" (the answer did not come), "empty" or "ready".
template <typename T>
[[nodiscard]] QString listStatusOf(const state::AsyncValue<QList<T>>& value) {
    if (const auto* list = value.value()) return list->isEmpty() ? QStringLiteral("empty") : QStringLiteral("ready");
    if (value.hasError()) return QStringLiteral("error");
    return QStringLiteral("loading");
}

} // namespace tarvo::features::audio
