#pragma once

// What a title's detail page opens that other features provide: the other copies of the title
// in the playlist, the add-to-group sheet and the trailer player. Until a feature installs one,
// its button is absent (other versions) or opens nothing.

#include "data/domain/TitleVersions.h"
#include "state/cells/Cell.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::state {

// The title whose other copies are looked for.
struct OtherVersionsQuery {
    std::optional<QString> playlistId;
    QString titleId;
    QString name;
    std::optional<QString> year;
    bool isSeries{false};
};

class OtherVersionsSeam {
public:
    virtual ~OtherVersionsSeam() = default;
    // Whether the playlist holds other copies (the page offers the action only then).
    virtual QCoro::Task<bool> available(OtherVersionsQuery query) {
        (void)query;
        co_return false;
    }
    // Opens the sheet of the other copies; completes when it closes.
    virtual QCoro::Task<> open(OtherVersionsQuery query) {
        (void)query;
        co_return;
    }
    // The sheet over copies found already; completes with the chosen one, none when dismissed
    // (the caller opens it).
    virtual QCoro::Task<std::optional<TitleVersion>> choose(QList<TitleVersion> versions) {
        (void)versions;
        co_return std::nullopt;
    }
};
[[nodiscard]] inline OtherVersionsSeam* noOtherVersions() {
    static OtherVersionsSeam none;
    return &none;
}
extern const Provider<OtherVersionsSeam*> openOtherVersionsProvider;

// One channel or title for the add-to-group sheet.
struct GroupItemRef {
    QString contentType; // "channel", "movie", "series"
    QString contentId;
    std::optional<QString> playlistId;
    QString name;
    std::optional<QString> poster;
    std::optional<QString> year;
    std::optional<QString> containerExtension;
    std::optional<QString> categoryId;
    bool isAdult{false};
};
using OpenAddToGroup = std::function<QCoro::Task<>(GroupItemRef item)>;
extern const Provider<OpenAddToGroup> openAddToGroupProvider;

// Plays a title's trailer reference (a YouTube id or address); completes when the trailer was
// closed or handed to the browser, at once for a reference without a video id.
using OpenTrailer = std::function<QCoro::Task<>(QString reference)>;
extern const Provider<OpenTrailer> trailerOpenerProvider;

} // namespace tarvo::state
