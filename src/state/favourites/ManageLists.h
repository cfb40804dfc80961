#pragma once

// What the favourites and group editors show of a list: the entries the viewer can see now (the
// seen map, keyed like the hub's items), how many members of a group the viewer can see, and the
// count texts of the manage pages. The stored rows themselves are read by the editors.

#include "state/cells/Cell.h"

#include <QHash>
#include <QString>

#include <optional>
#include <tuple>

namespace tarvo::state {

// The hub's key of an item: the playlist id (empty when there is none), "|", the content id.
[[nodiscard]] inline QString hubKey(const QString& playlistId, const QString& contentId) {
    return playlistId + u'|' + contentId;
}

struct SeenEntry {
    std::optional<QString> image;
    QString title;
    std::optional<QString> year;
    bool operator==(const SeenEntry&) const = default;
};
using SeenMap = QHash<QString, SeenEntry>;

struct SeenListKey {
    QString kind;    // "channel", "movie", "series"
    QString groupId; // empty: the favourites of the kind
    // The manage list asks that the group still exists among the kind's groups (an empty map
    // when it is gone); the reorder screen reads the group's members directly.
    bool groupMustExist{true};
    friend bool operator<(const SeenListKey& a, const SeenListKey& b) {
        return std::tie(a.kind, a.groupId, a.groupMustExist) < std::tie(b.kind, b.groupId, b.groupMustExist);
    }
    friend bool operator==(const SeenListKey&, const SeenListKey&) = default;
};

// None while the list the entries come from has no value yet.
extern const Family<SeenListKey, Provider<std::optional<SeenMap>>> seenListProvider;

// How many of a group's members the viewer can see (the hub's rule), none while they load.
[[nodiscard]] std::optional<int> visibleGroupItemCount(Container& container, const QString& kind,
                                                       const QString& groupId);

// "1 channel", "{n} movies", … by kind ("movie", "series", any other: channels).
[[nodiscard]] QString groupCountLabel(const QString& kind, int n);

// A favourite's shown title: films and series through displayTitle, channels as they are.
[[nodiscard]] QString favouriteTitle(const QString& kind, const QString& title);

} // namespace tarvo::state
